// Steps 1 to 4: the source record, the table summaries, the projects and their scheduling options.
#include <array>

#include "build/steps.hpp"
#include "build/table_access.hpp"
#include "norvo/build/value_conversions.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::build {
namespace {

// Copies a header value into a string of its own; an absent value stays none instead of becoming
// an empty string.
std::optional<std::string> header_text(const XerFile& file, std::size_t n) {
  if (auto v = file.header_value(n)) return std::string(*v);
  return std::nullopt;
}

// Only is_modelled reads this list, to mark table summaries; a name added here builds nothing by
// itself. The size must follow the names: with too few names the last entries would be empty and
// match a table without a name.
constexpr std::array<std::string_view, 15> kModelledTables = {
    "PROJECT",  "PROJWBS",  "CALENDAR", "TASK",    "TASKPRED", "RSRC",     "RSRCRATE",    "TASKRSRC",
    "ACTVTYPE", "ACTVCODE", "TASKACTV", "UDFTYPE", "UDFVALUE", "PROJCOST", "SCHEDOPTIONS"};

bool is_modelled(std::string_view name) {
  for (auto t : kModelledTables)
    if (t == name) return true;
  return false;
}

}  // namespace

// build_schedule runs this step first, so the decoding note and the reader's warnings stand ahead
// of those the later steps append.
void build_source(const XerFile& file, std::optional<std::string_view> file_name, Schedule& s) {
  SourceInfo& src = s.source;
  src.kind = "xer";
  if (file_name) src.file_name = std::string(*file_name);
  // Header values are picked by fixed position, and a position without a value leaves its field
  // none.
  src.p6_version = header_text(file, 1);
  src.export_date = header_text(file, 2);
  src.export_user = header_text(file, 4);
  src.database_name = header_text(file, 6);
  src.currency = header_text(file, 8);
  // No digest is worked out here, so the field is left empty.
  src.sha256.reset();

  s.warnings.reserve(file.warnings.size() + 8);
  s.warnings.push_back("decoded as " + file.encoding);
  s.warnings.insert(s.warnings.end(), file.warnings.begin(), file.warnings.end());
}

void summarize_tables(const XerFile& file, Schedule& s) {
  s.tables.reserve(file.tables.size());
  for (const auto& t : file.tables) {
    // The count is of the rows in the file, so it can exceed the records built from them, as rows
    // without ids are dropped. Tables that are not modelled are listed too.
    s.tables.push_back(TableSummary{t.name, t.row_count(), t.fields().size(), is_modelled(t.name)});
  }
}

void build_projects(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "PROJECT");
  if (!t) return;
  const Column proj_id(*t, "proj_id"), short_name(*t, "proj_short_name"), clndr_id(*t, "clndr_id"),
      last_recalc(*t, "last_recalc_date"), plan_start(*t, "plan_start_date"), plan_end(*t, "plan_end_date"),
      scd_end(*t, "scd_end_date"), base_proj(*t, "sum_base_proj_id"), cp_type(*t, "critical_path_type"),
      crit_drtn(*t, "critical_drtn_hr_cnt"), guid(*t, "guid");
  s.projects.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(proj_id.value(row));
    // The id is checked before emplace_back, so a row without one leaves no empty project behind.
    if (!id) continue;
    Project& p = s.projects.emplace_back();
    p.id = *id;
    p.short_name = std::string(short_name.value(row));
    p.default_calendar_id = parse_xer_id(clndr_id.value(row));
    p.data_date = parse_xer_datetime(last_recalc.value(row));
    p.plan_start = parse_xer_datetime(plan_start.value(row));
    p.plan_end = parse_xer_datetime(plan_end.value(row));
    p.scheduled_end = parse_xer_datetime(scd_end.value(row));
    // Copied from the plan end parsed above, so it must come after it; both hold the same date or
    // none.
    p.must_finish_by = p.plan_end;
    p.baseline_project_id = parse_xer_id(base_proj.value(row));
    p.critical_path_type = xer_trimmed_text(cp_type.value(row));
    p.critical_float_hrs = xer_number(crit_drtn.value(row));
    p.guid = xer_trimmed_text(guid.value(row));
  }
}

void build_schedule_options(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "SCHEDOPTIONS");
  if (!t) return;
  const Column proj_id(*t, "proj_id"), retained(*t, "sched_retained_logic"),
      progress_override(*t, "sched_progress_override"), lag_cal(*t, "sched_calendar_on_relationship_lag"),
      float_type(*t, "sched_float_type"), open_critical(*t, "sched_open_critical_flag"),
      outer(*t, "sched_outer_depend_type"), expect_end(*t, "sched_use_expect_end_flag"),
      longest(*t, "enable_multiple_longest_path_calc");
  const auto& names = t->fields();
  s.schedule_options.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(proj_id.value(row));
    if (!id) continue;
    ScheduleOptions& o = s.schedule_options.emplace_back();
    o.project_id = *id;
    // These flags have three states: Y is true, N is false and anything else is none, so an option
    // left blank is not mistaken for one turned off.
    o.retained_logic = xer_p6_flag(retained.value(row));
    o.progress_override = xer_p6_flag(progress_override.value(row));
    o.lag_calendar = xer_trimmed_text(lag_cal.value(row));
    o.float_type = xer_trimmed_text(float_type.value(row));
    o.open_critical = xer_p6_flag(open_critical.value(row));
    o.outer_depend_type = xer_trimmed_text(outer.value(row));
    o.use_expected_end = xer_p6_flag(expect_end.value(row));
    o.multiple_longest_paths = xer_p6_flag(longest.value(row));
    // The filled fields of the row in field order; of two with one name the later stays.
    const std::size_t n = std::min(names.size(), row.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view v = row[i];
      // Values go in as written, the fields already read above included, so text that gave no flag
      // can still be looked up here. A value of blanks alone is not empty and is kept.
      if (!v.empty()) o.raw.insert_or_assign(names[i], std::string(v));
    }
  }
}

}  // namespace norvo::build
