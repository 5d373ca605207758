#pragma once
// The steps of build_schedule, in the order it runs them. Each reads the XerFile and the parts of the
// schedule that earlier steps made. The steps that copy texts bound them through `bounds`.
#include <cstddef>
#include <optional>
#include <string_view>

#include "builder/text_bounds.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::builder {

// 1. The source record, and the warnings begun with "decoded as {}" and the reader's own warnings.
void build_source(const XerFile& file, std::optional<std::string_view> file_name, Schedule& s, TextBounds& bounds);
// 2. One summary per table of the file.
void summarize_tables(const XerFile& file, Schedule& s, TextBounds& bounds);
// 3. PROJECT.
void build_projects(const XerFile& file, Schedule& s, TextBounds& bounds);
// 4. SCHEDOPTIONS.
void build_schedule_options(const XerFile& file, Schedule& s, TextBounds& bounds);
// 5. CALENDAR, with every calendar's week settled and global holidays inherited.
void build_calendars(const XerFile& file, Schedule& s, TextBounds& bounds);
// 6. PROJWBS.
void build_wbs_nodes(const XerFile& file, Schedule& s, TextBounds& bounds);
// 7. Each project's name from its first project node.
void name_projects(Schedule& s);
// 8. TASK.
void build_activities(const XerFile& file, Schedule& s, TextBounds& bounds);
// 9. TASKPRED, with the warning for skipped rows.
void build_relationships(const XerFile& file, Schedule& s);
// 10. RSRC, RSRCRATE, TASKRSRC, ACTVTYPE, ACTVCODE, TASKACTV, UDFTYPE, UDFVALUE, PROJCOST.
void build_resources(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_resource_rates(const XerFile& file, Schedule& s);
void build_assignments(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_code_types(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_codes(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_code_assignments(const XerFile& file, Schedule& s);
void build_udf_types(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_udf_values(const XerFile& file, Schedule& s, TextBounds& bounds);
void build_expenses(const XerFile& file, Schedule& s, TextBounds& bounds);
// 11. Warnings for logic, calendars and WBS nodes that the file does not hold.
void check_references(Schedule& s);
// 12. The first three parse warnings of each calendar, into the schedule's warnings: the first
// kListedCalendarWarnings of them, then one more that counts the rest, so that a file of many broken
// calendars does not make the warnings long. Each calendar keeps all of its own.
inline constexpr std::size_t kCalendarWarningsEach = 3;
inline constexpr std::size_t kListedCalendarWarnings = 50;
void collect_calendar_warnings(Schedule& s);

}  // namespace norvo::builder
