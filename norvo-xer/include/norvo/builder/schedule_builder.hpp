#pragma once
// Turns one set of XER-named tables into a Schedule. Never fails: what is amiss becomes an absent
// value, a default, a skipped row or a warning in the schedule's warnings.
#include <optional>
#include <string_view>

#include "norvo/model/schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo {

// The schedule of an XER file (or of XER-named tables a P6 connector made), with the given file name.
// Pure: keeps no state and may run on several threads at once.
Schedule build_schedule(const XerFile& file, std::optional<std::string_view> file_name = std::nullopt);

}  // namespace norvo
