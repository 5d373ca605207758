// The read-only connection to a P6 Professional standalone database and its three listings.
#include "norvo/connectors/p6db.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace {

// Opens a P6 SQLite file read-only and lists its projects, its tree of project nodes, or the
// baselines of one project. Each listing opens its own connection, asks p6db_undeleted_filter for
// the condition that leaves out deleted rows, and puts it into the query through fill. Rows are
// read by column position, so a change to a SELECT list must be matched in the row reader below
// it. Ids and activity counts must be integers or the reader returns an error, while cells read
// through opt_text become none when NULL or empty.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text because the replacement may hold the searched text:
  // "delete_session_id" becomes "p.delete_session_id", which would otherwise be found again
  // without end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Each "{}" takes the next value in order. A place without a value becomes empty, surplus values
// are dropped, and inserted text is not scanned again.
std::string fill(std::string_view pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
      out += next < values.size() ? values[next] : std::string();
      ++next;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::optional<std::string> opt_text(const base::Statement& st, int column) {
  std::string t = sql_value_text(st, column);
  if (t.empty()) return std::nullopt;
  return t;
}

Error conversion_error(const base::Statement& st, int column, const char* wanted) {
  return Error("column " + st.column_name(column) + " holds " + cell_type_name(st.column_type(column)) + ", not " +
               wanted);
}

Result<int64_t> required_int(const base::Statement& st, int column) {
  if (st.column_type(column) != base::CellType::Integer) return conversion_error(st, column, "an integer");
  return st.raw_int(column);
}

std::optional<int64_t> priority_value(const base::Statement& st, int column) {
  switch (st.column_type(column)) {
    case base::CellType::Integer:
      return st.raw_int(column);
    case base::CellType::Real: {
      const double v = st.raw_real(column);
      if (std::isnan(v)) return 0;
      // The limit is 2 to the power 63. Casting a double outside the range of int64_t is
      // undefined, so both ends are clamped before the cast; within them 2.9 becomes 2 and -2.9
      // becomes -2.
      if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
      if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(std::trunc(v));
    }
    case base::CellType::Text:
      return parse_decimal_int(st.raw_bytes(column));
    default:
      return std::nullopt;
  }
}

}  // namespace

Result<base::Db> open_p6_standalone_db(const std::string& path) {
  struct stat st {};
  // stat reads a C string that ends at the first NUL, so a path holding one is refused before it
  // can stand for a different file.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
    return Error("P6 database file not found: " + path);
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
  // once.
  auto db = base::Db::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!db) return db.take_error();
  // A user's file is outside input: no extension, no trust in its schema's functions, no writes through
  // crafted schema entries.
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (auto s = db->set_busy_timeout(5000); !s) return s.take_error();
  return db;
}

// The condition begins with " AND", so the query must already have a WHERE condition before it. It
// is empty when the table lacks the column or the statement cannot be prepared. The statement is
// never stepped; only its column names are wanted.
std::string p6db_undeleted_filter(base::Db& db, std::string_view table) {
  auto st = db.prepare("SELECT * FROM \"" + std::string(table) + "\" LIMIT 0");
  if (!st) return {};
  for (int i = 0; i < st->column_count(); ++i)
    if (ascii_iequals(st->column_name(i), "delete_session_id")) return " AND delete_session_id IS NULL";
  return {};
}

// NULL gives empty text, so callers that must tell it from an empty string have to check the cell
// type themselves. Blobs are decoded as text.
std::string sql_value_text(const base::Statement& st, int column) {
  switch (st.column_type(column)) {
    case base::CellType::Null:
      return {};
    case base::CellType::Integer:
      return int_text(st.raw_int(column));
    case base::CellType::Real: {
      std::string out;
      append_fixed_number(out, st.raw_real(column));
      return out;
    }
    case base::CellType::Text:
    case base::CellType::Blob:
      break;
  }
  return decode_utf8_lossy(st.raw_bytes(column));
}

Result<std::vector<P6DbProject>> p6db_list_projects(const std::string& path) {
  auto db = open_p6_standalone_db(path);
  if (!db) return db.take_error();
  const std::string filter = p6db_undeleted_filter(*db, "PROJECT");
  auto st = db->prepare(
      fill("SELECT p.proj_id, p.proj_short_name, (SELECT w.wbs_name FROM PROJWBS w WHERE w.proj_id=p.proj_id AND "
           "w.proj_node_flag='Y' LIMIT 1) FROM PROJECT p WHERE p.project_flag='Y'{} ORDER BY p.proj_short_name",
           {filter}));
  if (!st) return st.take_error();
  return st->collect_rows([](const base::Statement& s) -> Result<P6DbProject> {
    P6DbProject p;
    auto id = required_int(s, 0);
    if (!id) return id.take_error();
    p.id = *id;
    if (s.column_type(1) != base::CellType::Text) return conversion_error(s, 1, "text");
    p.short_name = decode_utf8_lossy(s.raw_bytes(1));
    // Unlike the required short name, a WBS name that is not text or not valid UTF-8 is passed
    // over without an error.
    if (s.column_type(2) == base::CellType::Text && is_valid_utf8(s.raw_bytes(2))) p.name = std::string(s.raw_bytes(2));
    return p;
  });
}

Result<std::vector<P6DbTreeNode>> p6db_project_tree(const std::string& path) {
  auto db = open_p6_standalone_db(path);
  if (!db) return db.take_error();
  const std::string task = p6db_undeleted_filter(*db, "TASK");
  // The query joins PROJECT and PROJWBS, where a bare column name found in both would be
  // ambiguous, so each condition gets its alias. The TASK condition stays bare because it sits in
  // a subquery, where the name resolves to TASK first.
  const std::string project =
      replace_all(p6db_undeleted_filter(*db, "PROJECT"), "delete_session_id", "p.delete_session_id");
  const std::string wbs =
      replace_all(p6db_undeleted_filter(*db, "PROJWBS"), "delete_session_id", "w.delete_session_id");
  // The conditions must be given in the order of their places: task count, project, WBS. A row
  // with an orig_proj_id is listed only when its project_flag is 'N'. There is no ORDER BY, so the
  // order of the nodes is not fixed.
  auto st = db->prepare(fill(
      "SELECT w.wbs_id, w.parent_wbs_id, p.project_flag, p.proj_id, w.wbs_short_name, w.wbs_name, w.seq_num,\n"
      "                (SELECT count(*) FROM TASK t WHERE t.proj_id = p.proj_id{}),\n"
      "                p.last_recalc_date, p.plan_start_date, p.scd_end_date, w.status_code, p.strgy_priority_num\n"
      "         FROM PROJECT p JOIN PROJWBS w ON w.proj_id = p.proj_id AND w.proj_node_flag = 'Y'\n"
      "         WHERE (p.orig_proj_id IS NULL OR p.project_flag = 'N'){}{}",
      {task, project, wbs}));
  if (!st) return st.take_error();
  return st->collect_rows([](const base::Statement& s) -> Result<P6DbTreeNode> {
    P6DbTreeNode n;
    auto wbs_id = required_int(s, 0);
    if (!wbs_id) return wbs_id.take_error();
    n.wbs_id = *wbs_id;
    if (s.column_type(1) == base::CellType::Integer) {
      n.parent_wbs_id = s.raw_int(1);
    } else if (s.column_type(1) != base::CellType::Null) {
      return conversion_error(s, 1, "an integer");
    }
    const auto flag = s.column_type(2);
    if (flag == base::CellType::Integer || flag == base::CellType::Real) return conversion_error(s, 2, "text");
    // Only the text "Y" makes a project. Other text, NULL and blobs make an "eps" node; numbers
    // were refused just above.
    n.kind = flag == base::CellType::Text && s.raw_bytes(2) == "Y" ? "project" : "eps";
    auto pid = required_int(s, 3);
    if (!pid) return pid.take_error();
    n.project_id = *pid;
    n.code = opt_text(s, 4);
    n.name = opt_text(s, 5);
    if (s.column_type(6) == base::CellType::Integer) {
      n.seq = s.raw_int(6);
    } else if (s.column_type(6) != base::CellType::Null) {
      return conversion_error(s, 6, "an integer");
    }
    auto count = required_int(s, 7);
    if (!count) return count.take_error();
    n.activities = *count;
    n.data_date = opt_text(s, 8);
    n.start = opt_text(s, 9);
    n.finish = opt_text(s, 10);
    n.status = opt_text(s, 11);
    n.strategic_priority = priority_value(s, 12);
    return n;
  });
}

Result<std::vector<P6DbBaseline>> p6db_list_baselines(const std::string& path, int64_t project_id) {
  auto db = open_p6_standalone_db(path);
  if (!db) return db.take_error();
  const std::string filter =
      replace_all(p6db_undeleted_filter(*db, "PROJECT"), "delete_session_id", "p.delete_session_id");
  // A query that names a missing table cannot be prepared, so BASETYPE is looked up first. Without
  // it, NULL holds the column's place and the later column positions stay right.
  std::string base_type = "NULL";
  if (auto probe = db->prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND upper(name)='BASETYPE'")) {
    auto row = probe->step();
    if (row && *row && probe->raw_int(0) > 0)
      base_type = "(SELECT bt.base_type FROM BASETYPE bt WHERE bt.base_type_id = p.base_type_id)";
  }
  // Picks the projects whose orig_proj_id is the given id, and the one that project's
  // sum_base_proj_id names, leaving out the project itself.
  auto st = db->prepare(fill(
      "SELECT p.proj_id, p.proj_short_name, (SELECT w.wbs_name FROM PROJWBS w WHERE w.proj_id=p.proj_id AND "
      "w.proj_node_flag='Y' LIMIT 1), {},\n"
      "                p.last_recalc_date, p.scd_end_date, (SELECT count(*) FROM TASK t WHERE t.proj_id=p.proj_id),\n"
      "                p.proj_id = (SELECT sum_base_proj_id FROM PROJECT x WHERE x.proj_id = ?1)\n"
      "         FROM PROJECT p WHERE (p.orig_proj_id = ?1 OR p.proj_id = (SELECT sum_base_proj_id FROM PROJECT x "
      "WHERE x.proj_id = ?1)) AND p.proj_id <> ?1{}\n"
      "         ORDER BY p.last_recalc_date",
      {base_type, filter}));
  if (!st) return st.take_error();
  if (auto b = st->bind(1, project_id); !b) return b.take_error();
  return st->collect_rows([](const base::Statement& s) -> Result<P6DbBaseline> {
    P6DbBaseline b;
    auto id = required_int(s, 0);
    if (!id) return id.take_error();
    b.project_id = *id;
    b.short_name = sql_value_text(s, 1);
    b.name = opt_text(s, 2);
    b.baseline_type = opt_text(s, 3);
    b.data_date = opt_text(s, 4);
    b.finish = opt_text(s, 5);
    auto count = required_int(s, 6);
    if (!count) return count.take_error();
    b.activities = *count;
    // If project 10 has 12 as its sum_base_proj_id, row 12 yields 1 and the others 0. When that id
    // is NULL the comparison is NULL too, which counts as false.
    b.is_project_baseline = s.column_type(7) == base::CellType::Integer && s.raw_int(7) != 0;
    return b;
  });
}

}  // namespace norvo::connectors
