// The WBS and calendar stages: PROJWBS element rows and the CALENDAR table with its calendar data.
#include <array>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

void map_wbs(Run& run) {
  // All ids are collected before any row is written, so a child listed ahead of its parent still
  // finds it. The activities stage uses the same set to check its WBS ids.
  for (const P6Row& w : run.objects.wbs) run.wbs_ids.insert(field(w, "ObjectId"));
  RowWriter out(run.projwbs);
  for (std::size_t i = 0; i < run.objects.wbs.size(); ++i) {
    const P6Row& w = run.objects.wbs[i];
    const std::string_view pid = field(w, "ProjectObjectId");
    const auto root = run.project_roots.find(pid);
    if (root == run.project_roots.end()) continue;
    const std::string_view parent = field(w, "ParentObjectId");
    // The same rule as for activities: a parent that is empty, the project itself or not in the
    // set gives way to the project's root, so the element still hangs in the tree.
    const bool own_parent = !parent.empty() && parent != pid && run.wbs_ids.contains(parent);
    out.text(field(w, "ObjectId"))
        .text(pid)
        .text(own_parent ? parent : std::string_view(root->second))
        .text(field(w, "Code"))
        .text(field(w, "Name"))
        .text(field(w, "SequenceNumber"))
        .text("N")
        .guid(field(w, "GUID"))
        .end_row(i);
  }
}

void map_calendars(Run& run) {
  std::size_t weekless = 0;
  RowWriter out(run.calendar);
  for (std::size_t i = 0; i < run.objects.calendars.size(); ++i) {
    const P6CalendarObject& c = run.objects.calendars[i];
    const P6Row& f = c.fields;
    // Only counted here; the calendar still gets its row. One that names a base calendar is left
    // out of the count even without a week of its own.
    if (!c.work_week && field(f, "BaseCalendarObjectId").empty()) ++weekless;
    out.text(field(f, "ObjectId"))
        .text(field(f, "Name"))
        .code(field(f, "Type"), kCalendarTypes)
        .text(field(f, "ProjectObjectId"))
        .text(field(f, "BaseCalendarObjectId"))
        .flag(field(f, "IsDefault"))
        .text(field(f, "HoursPerDay"))
        .text(field(f, "HoursPerWeek"))
        .text(clndr_data_text(c))
        .end_row(i);
  }
  // A single note carries the total, rather than one for each calendar.
  if (weekless > 0) {
    run.notes.push_back(uint_text(weekless) +
                        " calendar(s) came without a work week; Mon\u2013Fri at the calendar's hours/day was assumed");
  }
}

}  // namespace norvo::connectors::mapping
