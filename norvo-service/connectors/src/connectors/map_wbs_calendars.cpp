// The WBS and calendar stages: PROJWBS element rows and the CALENDAR table with its calendar data.
#include <array>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

void map_wbs(Run& run) {
  for (const P6Row& w : run.objects.wbs) run.wbs_ids.insert(std::string(field(w, "ObjectId")));
  for (const P6Row& w : run.objects.wbs) {
    const std::string_view pid = field(w, "ProjectObjectId");
    const auto root = run.project_roots.find(std::string(pid));
    if (root == run.project_roots.end()) continue;
    const std::string_view parent = field(w, "ParentObjectId");
    const bool own_parent = !parent.empty() && parent != pid && run.wbs_ids.contains(std::string(parent));
    const std::array<std::string, 8> row = {
        std::string(field(w, "ObjectId")),
        std::string(pid),
        own_parent ? std::string(parent) : root->second,
        std::string(field(w, "Code")),
        std::string(field(w, "Name")),
        std::string(field(w, "SequenceNumber")),
        "N",
        xer_guid(field(w, "GUID")),
    };
    run.projwbs.append(row);
  }
}

void map_calendars(Run& run) {
  std::size_t weekless = 0;
  for (const P6CalendarObject& c : run.objects.calendars) {
    const P6Row& f = c.fields;
    if (!c.work_week && field(f, "BaseCalendarObjectId").empty()) ++weekless;
    const std::array<std::string, 9> row = {
        std::string(field(f, "ObjectId")),
        std::string(field(f, "Name")),
        xer_code(field(f, "Type"), kCalendarTypes),
        std::string(field(f, "ProjectObjectId")),
        std::string(field(f, "BaseCalendarObjectId")),
        std::string(xer_flag(field(f, "IsDefault"))),
        std::string(field(f, "HoursPerDay")),
        std::string(field(f, "HoursPerWeek")),
        clndr_data_text(c),
    };
    run.calendar.append(row);
  }
  if (weekless > 0) {
    run.notes.push_back(uint_text(weekless) +
                        " calendar(s) came without a work week; Mon\u2013Fri at the calendar's hours/day was assumed");
  }
}

}  // namespace norvo::connectors::mapping
