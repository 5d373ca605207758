#pragma once
// Version comparison: one project in two schedule versions, paired activity by activity.
#include <cstdint>
#include <string>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/compare_result.hpp"

namespace norvo::analytics {

// Pairs A's activities with B's (by GUID, then by Activity ID), builds one row per pair and per
// unpaired activity, records the field and relationship changes and rates them. Reads both schedules
// only and never fails; the two may be the same object and the project ids may differ. One project of one
// schedule object compared with itself is indexed once, and when each of its GUIDs and Activity IDs is
// given once its fields and links are not compared (they cannot differ): the same result, sooner.
CompareResult compare_schedules(const std::string& label_a, const Schedule& a, int64_t project_a,
                                const std::string& label_b, const Schedule& b, int64_t project_b);

// The header of one version: the project's short name, data date, finish (its scheduled end, else the
// latest P6 finish of its activities) and activity count.
CompareSide build_compare_side(const std::string& label, const Schedule& schedule, int64_t project_id);

// Variance of `later` against `earlier` in calendar days: whole minutes (cut toward zero) / 1440.
std::optional<double> variance_days(const std::optional<LocalDateTime>& later,
                                    const std::optional<LocalDateTime>& earlier);

}  // namespace norvo::analytics
