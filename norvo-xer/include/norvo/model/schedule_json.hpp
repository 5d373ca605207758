#pragma once
// The dataset payload: the compact JSON text of one Schedule, and reading it back.
#include <string>
#include <string_view>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo {

// The payload text of a schedule: its object form, compact, keys in declaration order. Cannot fail.
std::string write_schedule_json(const Schedule& schedule);

// Reads a whole payload text: the schedule in object or array form with a nesting limit of 128,
// then only white space. Errors end with " at line {} column {}".
Result<Schedule> schedule_from_json(std::string_view text);

}  // namespace norvo
