#pragma once
// The schedule model: one dataset's schedule with every record the analyses read.
// Records name one another only by their 64-bit P6 ids; every list keeps its source order.
#include <string>
#include <vector>

#include "norvo/model/activity.hpp"
#include "norvo/model/calendar.hpp"
#include "norvo/model/code.hpp"
#include "norvo/model/relationship.hpp"
#include "norvo/model/resource.hpp"
#include "norvo/model/source.hpp"
#include "norvo/model/wbs.hpp"
#include "norvo/model/work_period.hpp"

namespace norvo {

// Fields in the order of the payload's keys.
struct Schedule {
  SourceInfo source;
  std::vector<Project> projects;
  std::vector<ScheduleOptions> schedule_options;
  std::vector<Calendar> calendars;
  std::vector<WbsNode> wbs;
  std::vector<Activity> activities;
  std::vector<Relationship> relationships;
  std::vector<Resource> resources;
  std::vector<ResourceRate> resource_rates;
  std::vector<ResourceAssignment> assignments;
  std::vector<ActivityCodeType> code_types;
  std::vector<ActivityCode> codes;
  std::vector<ActivityCodeAssignment> code_assignments;
  std::vector<UdfType> udf_types;
  std::vector<UdfValue> udf_values;
  std::vector<Expense> expenses;
  std::vector<TableSummary> tables;
  std::vector<std::string> warnings;  // raised while reading the source and building, in order
  bool operator==(const Schedule&) const = default;
};

}  // namespace norvo
