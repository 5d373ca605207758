#pragma once
// One project of a schedule as a schedule of its own.
#include <cstdint>

#include "norvo/model/schedule.hpp"

namespace norvo {

// Keeps the project, its options, WBS and activities, the relationships that touch those
// activities, their assignments with the resources and rates these use, their code
// assignments, UDF values and expenses; every calendar, code type, code, UDF type and table;
// no warnings. Lists keep their order.
Schedule extract_project_schedule(const Schedule& schedule, int64_t project_id);

}  // namespace norvo
