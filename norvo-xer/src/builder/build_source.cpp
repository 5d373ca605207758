// Steps 1 to 4: the source record, the table summaries, the projects and their scheduling options.
#include <array>
#include <vector>

#include "builder/steps.hpp"
#include "builder/table_access.hpp"
#include "norvo/builder/value_conversions.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::builder {
namespace {

// A named scheduling option, trimmed and bounded like every option of its row, which notes the cell.
std::optional<std::string> option_text(std::string_view value) {
  // A text that is already plain and within the limit is returned unchanged; only others go
  // through bound_text. No TextBounds is passed, because build_schedule_options bounds the same
  // cell again for the raw options and a second note would count it twice.
  std::optional<std::string> t = xer_trimmed_text(value);
  if (!t || plain_text(*t, kTextBytes)) return t;
  std::string bounded = bound_text(*t, kTextBytes, true).text;
  // A text of which bounding leaves nothing is reported as an option not given, not as an empty
  // one.
  if (bounded.empty()) return std::nullopt;
  return bounded;
}

// A header field that is not there gives no value and leaves no note. The place records the
// field's position, so that a note about the text can say where it stood.
std::optional<std::string> header_text(const XerFile& file, std::size_t n, TextBounds& bounds) {
  const auto v = file.header_value(n);
  if (!v) return std::nullopt;
  TextPlace place;
  place.part = TextPlace::Part::Header;
  place.field = n;
  return bounds.bounded(*v, kTextBytes, place);
}

// Tables named here are flagged as modelled in the summaries, so a new builder step needs its
// table added and the size raised. A size larger than the list would leave empty names, which
// would match a table with an empty name.
constexpr std::array<std::string_view, 15> kModelledTables = {
    "PROJECT",  "PROJWBS",  "CALENDAR", "TASK",    "TASKPRED", "RSRC",     "RSRCRATE",    "TASKRSRC",
    "ACTVTYPE", "ACTVCODE", "TASKACTV", "UDFTYPE", "UDFVALUE", "PROJCOST", "SCHEDOPTIONS"};

// The comparison is exact, including upper and lower case.
bool is_modelled(std::string_view name) {
  for (auto t : kModelledTables)
    if (t == name) return true;
  return false;
}

}  // namespace

void build_source(const XerFile& file, std::optional<std::string_view> file_name, Schedule& s, TextBounds& bounds) {
  SourceInfo& src = s.source;
  src.kind = "xer";
  if (file_name) src.file_name = std::string(*file_name);
  src.p6_version = header_text(file, 1, bounds);
  src.export_date = header_text(file, 2, bounds);
  src.export_user = header_text(file, 4, bounds);
  src.database_name = header_text(file, 6, bounds);
  src.currency = header_text(file, 8, bounds);
  // No hash is computed in this step; the field is explicitly left unset.
  src.sha256.reset();

  // The 8 extra places only save a reallocation when later steps add warnings; they are no limit.
  s.warnings.reserve(file.warnings.size() + 8);
  // The encoding line comes first, then the reader's warnings, then whatever later steps append.
  s.warnings.push_back("decoded as " + file.encoding);
  s.warnings.insert(s.warnings.end(), file.warnings.begin(), file.warnings.end());
}

void summarize_tables(const XerFile& file, Schedule& s, TextBounds& bounds) {
  s.tables.reserve(file.tables.size());
  for (const auto& t : file.tables) {
    TextPlace place;
    place.part = TextPlace::Part::TableName;
    place.table = bounds.table_place(t);
    // The row count is that of the table as read, including rows the builders skip, so it can
    // exceed the number of objects built from it. The modelled flag is tested on the original
    // name, not the bounded one.
    s.tables.push_back(
        TableSummary{bounds.bounded(t.name, kCodeBytes, place), t.row_count(), t.fields().size(), is_modelled(t.name)});
  }
}

// The project's name is not set here: name_projects fills it in once the WBS nodes exist.
void build_projects(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "PROJECT");
  if (!t) return;
  const Column proj_id(*t, "proj_id"), clndr_id(*t, "clndr_id"), last_recalc(*t, "last_recalc_date"),
      plan_start(*t, "plan_start_date"), plan_end(*t, "plan_end_date"), scd_end(*t, "scd_end_date"),
      base_proj(*t, "sum_base_proj_id"), crit_drtn(*t, "critical_drtn_hr_cnt");
  const TextColumn short_name(*t, "proj_short_name", kCodeBytes, bounds),
      cp_type(*t, "critical_path_type", kCodeBytes, bounds), guid(*t, "guid", kCodeBytes, bounds);
  s.projects.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(proj_id.value(row));
    if (!id) continue;
    Project& p = s.projects.emplace_back();
    p.id = *id;
    p.short_name = short_name.text(row);
    p.default_calendar_id = parse_xer_id(clndr_id.value(row));
    p.data_date = parse_xer_datetime(last_recalc.value(row));
    p.plan_start = parse_xer_datetime(plan_start.value(row));
    p.plan_end = parse_xer_datetime(plan_end.value(row));
    p.scheduled_end = parse_xer_datetime(scd_end.value(row));
    // The must-finish-by date is the planned end, so this line has to stay below the one that
    // parses plan_end.
    p.must_finish_by = p.plan_end;
    p.baseline_project_id = parse_xer_id(base_proj.value(row));
    p.critical_path_type = cp_type.trimmed(row);
    p.critical_float_hrs = xer_number(crit_drtn.value(row));
    p.guid = guid.trimmed(row);
  }
}

void build_schedule_options(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "SCHEDOPTIONS");
  if (!t) return;
  const Column proj_id(*t, "proj_id"), retained(*t, "sched_retained_logic"),
      progress_override(*t, "sched_progress_override"), lag_cal(*t, "sched_calendar_on_relationship_lag"),
      float_type(*t, "sched_float_type"), open_critical(*t, "sched_open_critical_flag"),
      outer(*t, "sched_outer_depend_type"), expect_end(*t, "sched_use_expect_end_flag"),
      longest(*t, "enable_multiple_longest_path_calc");
  // The field names are the keys of every row's options: bounded once.
  TextPlace place;
  place.table = bounds.table_place(*t);
  place.table_name = t->name;
  std::vector<std::string> names;
  names.reserve(t->fields().size());
  for (const std::string& name : t->fields()) {
    place.part = TextPlace::Part::FieldName;
    // names.size() is the index of the field about to be added, so it must be read before the
    // push_back. Every field gets an entry, which keeps names[i] in step with row[i].
    place.field = names.size();
    names.push_back(bounds.bounded(name, kCodeBytes, place));
  }
  s.schedule_options.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(proj_id.value(row));
    if (!id) continue;
    ScheduleOptions& o = s.schedule_options.emplace_back();
    o.project_id = *id;
    o.retained_logic = xer_p6_flag(retained.value(row));
    o.progress_override = xer_p6_flag(progress_override.value(row));
    o.lag_calendar = option_text(lag_cal.value(row));
    o.float_type = option_text(float_type.value(row));
    o.open_critical = xer_p6_flag(open_critical.value(row));
    o.outer_depend_type = option_text(outer.value(row));
    o.use_expected_end = xer_p6_flag(expect_end.value(row));
    o.multiple_longest_paths = xer_p6_flag(longest.value(row));
    // The filled fields of the row in field order; of two with one name the later stays.
    const std::size_t n = std::min(names.size(), row.size());
    // The same place object served for the field names above, so its part has to be switched to
    // Value before any cell is bounded.
    place.part = TextPlace::Part::Value;
    place.row = row.index();
    // A row may be shorter or longer than the field list. With five fields and three cells, three
    // are copied; cells beyond the last field have no key and are left out.
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view v = row[i];
      // A key absent from raw thus means an empty or missing cell. It also means that an empty
      // later duplicate does not wipe out a filled earlier one.
      if (v.empty()) continue;
      place.field = i;
      // The note gets the field's original name, while the map key is the bounded one.
      place.field_name = t->fields()[i];
      o.raw.insert_or_assign(names[i], bounds.bounded(v, kTextBytes, place));
    }
  }
}

}  // namespace norvo::builder
