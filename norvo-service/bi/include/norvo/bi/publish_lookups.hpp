#pragma once
// The lookups one publish builds once, before its first section.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "norvo/model/schedule.hpp"

namespace norvo::bi {

struct PublishLookups {
  // Every calendar of the schedule: its hours per day when above 0, else 8.
  std::unordered_map<int64_t, double> hours_per_day;
  // The project's activities: id to Activity ID and back (a later duplicate replaces an earlier one).
  std::unordered_map<int64_t, std::string> code_of_activity;
  std::unordered_map<std::string, int64_t> activity_of_code;

  // Hours per day of a calendar; 8 for none or an unknown one.
  double hours_for(const std::optional<int64_t>& calendar_id) const;
  // Hours to days on a calendar, rounded to two decimals.
  double days(double hours, const std::optional<int64_t>& calendar_id) const;
};

PublishLookups build_publish_lookups(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::bi
