#pragma once
// The positions one activity's detail looks its records up by: the activities by id, each activity's links,
// assignments, code assignments and field values grouped by its position, and the lists they name by id.
#include <cstdint>

#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/health_support.hpp"
#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/cpm/network.hpp"
#include "position_groups.hpp"

namespace norvo::analytics {

struct ActivityDetailIndex {
  // The focused activity is the first record of its id, and its position files its lists below.
  FirstPositionIndex first_activity;
  // The activities at the other ends of links are the later of equal ids, as are resources, code types,
  // codes, field types and WBS nodes.
  cpm::PositionIndex last_activity;
  // Indexes into the schedule's lists, in list order, by the position of the activity they name.
  PositionGroups<uint32_t> into;    // relationships by successor
  PositionGroups<uint32_t> out_of;  // relationships by predecessor
  PositionGroups<uint32_t> assignments;
  PositionGroups<uint32_t> code_assignments;
  PositionGroups<uint32_t> udf_values;  // every value whose foreign id is an activity's, of any table
  cpm::PositionIndex resources, code_types, codes, udf_types, wbs;
  FirstPositionIndex calendars;  // the first calendar of an id names it
  HoursPerDayTable hours;
};

}  // namespace norvo::analytics
