// Loading chosen projects from a P6 Professional standalone database: one query per P6 table,
// restricted to the projects, handed to the schedule builder as XER-named tables.
#include <algorithm>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/connectors/p6db.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::connectors {

namespace {

// Loads the chosen projects by reading one table at a time in the order of kPlan, collecting the
// results in an XerFile and handing that to build_schedule. For each plan row, with_ids puts the
// id list into the filter and p6db_read_table runs the query. A table that is absent or unreadable
// does not stop the load; it gives at most a warning. When SCHEDOPTIONS was not read, the options
// are rebuilt from PROJPROP, so the connection must stay open until then.
struct PlanRow {
  const char* table;
  const char* filter;  // "{}" stands for the id list
};

// Filters with "proj_id IS NULL" also keep rows that belong to no project, and an empty filter
// adds no limit by project. TASKPRED takes links with either end in a chosen project, so the other
// end may lie outside the selection.
constexpr PlanRow kPlan[] = {
    {"PROJECT", " AND proj_id IN ({})"},
    {"SCHEDOPTIONS", " AND proj_id IN ({})"},
    {"CALENDAR", " AND (proj_id IS NULL OR proj_id IN ({}))"},
    {"PROJWBS", " AND proj_id IN ({})"},
    {"TASK", " AND proj_id IN ({})"},
    {"TASKPRED", " AND (proj_id IN ({}) OR pred_proj_id IN ({}))"},
    {"RSRC", ""},
    {"RSRCRATE", ""},
    {"TASKRSRC", " AND proj_id IN ({})"},
    {"ACTVTYPE", " AND (proj_id IS NULL OR proj_id IN ({}))"},
    {"ACTVCODE", ""},
    {"TASKACTV", " AND proj_id IN ({})"},
    {"UDFTYPE", ""},
    {"UDFVALUE", " AND (proj_id IS NULL OR proj_id IN ({}))"},
    {"PROJCOST", " AND proj_id IN ({})"},
};

constexpr const char* kLoadedNote =
    "Loaded read-only from a P6 Professional Standalone database (experimental connector)";

// Every "{}" gets the whole list: with ids "7,9", " AND proj_id IN ({})" becomes " AND proj_id IN
// (7,9)", and both places of TASKPRED are filled alike.
std::string with_ids(std::string_view pattern, const std::string& ids) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 2) == "{}") {
      out += ids;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The scheduling options kept in PROJPROP's 'scheduling' rows: "(0||(key|value|key|value))".
std::optional<XerTable> options_from_properties(base::Db& db, const std::string& ids) {
  auto read = p6db_read_table(db, "PROJPROP", " AND proj_id IN (" + ids + ") AND lower(prop_name) = 'scheduling'");
  // A failed read and a missing PROJPROP table both end as none, without a warning.
  if (!read || !*read) return std::nullopt;
  const XerTable& props = **read;
  std::vector<std::string> columns{"proj_id"};
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> kept;
  for (const auto& row : props.rows()) {
    std::string_view value = trim_white_space(xer_row_field(row, "prop_value"));
    while (value.substr(0, 5) == "(0||(") value.remove_prefix(5);
    while (!value.empty() && value.back() == ')') value.remove_suffix(1);
    // By now "(0||(a|1|b|2))" has been cut down to "a|1|b|2", which splits into four pieces and
    // gives the pairs a=1 and b=2.
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
      const std::size_t bar = value.find('|', start);
      pieces.push_back(value.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // A last key with no value after it is left out.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
      std::string key = ascii_lower(trim_white_space(pieces[i]));
      // The columns become the union of all projects' keys in the order first seen, so the rows
      // can be laid out only after every property row has been read.
      if (std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
      pairs.emplace_back(std::move(key), std::string(trim_white_space(pieces[i + 1])));
    }
    kept.emplace_back(std::string(xer_row_field(row, "proj_id")), std::move(pairs));
  }
  std::vector<std::vector<std::string>> rows;
  for (const auto& [proj_id, pairs] : kept) {
    std::vector<std::string> out{proj_id};
    // Column 0 is proj_id and is already in place. A project without a key gets an empty cell, and
    // of a repeated key the first value counts.
    for (std::size_t c = 1; c < columns.size(); ++c) {
      std::string v;
      for (const auto& [k, val] : pairs)
        if (k == columns[c]) {
          v = val;
          break;
        }
      out.push_back(std::move(v));
    }
    rows.push_back(std::move(out));
  }
  return xer_table_from_rows("SCHEDOPTIONS", columns, rows);
}

}  // namespace

// Gives an error, none when no table has this name in any letter case, or the table with
// lower-case field names. `filter` is joined to the query as SQL, so it must be empty or begin
// with " AND".
Result<std::optional<XerTable>> p6db_read_table(base::Db& db, std::string_view table, const std::string& filter) {
  auto probe = db.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND upper(name)=upper(?1)");
  if (!probe) return probe.take_error();
  if (auto b = probe->bind(1, table); !b) return b.take_error();
  auto row = probe->step();
  if (!row) return row.take_error();
  if (!*row || probe->raw_int(0) <= 0) return std::optional<XerTable>();
  const std::string undeleted = p6db_undeleted_filter(db, table);
  auto st = db.prepare("SELECT * FROM \"" + std::string(table) + "\" WHERE 1=1" + undeleted + filter);
  if (!st) return st.take_error();
  std::vector<std::string> fields;
  for (int i = 0; i < st->column_count(); ++i) fields.push_back(ascii_lower(st->column_name(i)));
  std::vector<std::vector<std::string>> rows;
  for (;;) {
    auto next = st->step();
    if (!next) return next.take_error();
    if (!*next) break;
    std::vector<std::string> cells;
    cells.reserve(fields.size());
    for (int i = 0; i < st->column_count(); ++i) cells.push_back(sql_value_text(*st, i));
    rows.push_back(std::move(cells));
  }
  return std::optional<XerTable>(xer_table_from_rows(std::string(table), std::move(fields), rows));
}

Result<Schedule> p6db_load_projects(const std::string& path, const std::vector<int64_t>& project_ids) {
  if (project_ids.empty()) return Error("no projects selected");
  auto db = open_p6_standalone_db(path);
  if (!db) return db.take_error();
  std::string ids;
  for (std::size_t i = 0; i < project_ids.size(); ++i) {
    if (i) ids += ',';
    ids += int_text(project_ids[i]);
  }
  XerFile file;
  file.encoding = "sqlite";
  bool have_options = false;
  for (const auto& plan : kPlan) {
    const std::string table = plan.table;
    auto read = p6db_read_table(*db, table, with_ids(plan.filter, ids));
    if (!read) {
      file.warnings.push_back("table " + table + " could not be read: " + read.error().message);
    } else if (!*read) {
      // A missing SCHEDOPTIONS table is not reported, since PROJPROP may supply the options below.
      if (table != "SCHEDOPTIONS") file.warnings.push_back("table " + table + " not present in database");
    } else {
      have_options = have_options || table == "SCHEDOPTIONS";
      file.tables.push_back(std::move(**read));
    }
  }
  if (!have_options) {
    if (auto options = options_from_properties(*db, ids)) {
      file.tables.push_back(std::move(*options));
      // A warning about a failed read of SCHEDOPTIONS no longer applies once the options came from
      // PROJPROP.
      std::erase_if(file.warnings, [](const std::string& w) { return w.find("SCHEDOPTIONS") != std::string::npos; });
    }
  }
  std::optional<std::string> file_name;
  const std::size_t cut = path.find_last_of("\\/");
  // Both kinds of slash count as separators. A path that ends in one leaves nothing here, and the
  // file name stays none.
  const std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
  if (!last.empty()) file_name = last;
  Schedule schedule = build_schedule(file, file_name);
  db->close();
  // These fields are set after build_schedule so that they replace whatever it put there; the ones
  // reset below end as none.
  schedule.source.kind = "p6-sqlite";
  schedule.source.database_name = path;
  schedule.source.file_name = file_name;
  schedule.source.p6_version.reset();
  schedule.source.export_date.reset();
  schedule.source.export_user.reset();
  schedule.source.currency.reset();
  schedule.source.sha256.reset();
  schedule.warnings.push_back(kLoadedNote);
  return schedule;
}

}  // namespace norvo::connectors
