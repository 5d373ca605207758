// The standalone P6 database reader on databases built for real.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/connectors/p6db.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "norvo/text/ascii.hpp"
#include "p6db_fixture.hpp"

namespace norvo::connectors {
namespace {

namespace fs = std::filesystem;
using test_support::read_file_bytes;
using testing::make_db;

// Two EPS levels, two projects (one with a deleted twin and a baseline copy), a base-type table.
constexpr const char* kTreeScript = R"sql(
CREATE TABLE PROJECT (proj_id INTEGER, proj_short_name TEXT, project_flag TEXT, orig_proj_id INTEGER,
  sum_base_proj_id INTEGER, base_type_id INTEGER, last_recalc_date TEXT, plan_start_date TEXT, scd_end_date TEXT,
  strgy_priority_num, DELETE_SESSION_ID INTEGER);
CREATE TABLE PROJWBS (wbs_id INTEGER, parent_wbs_id INTEGER, proj_id INTEGER, proj_node_flag TEXT,
  wbs_short_name TEXT, wbs_name, seq_num INTEGER, status_code TEXT);
CREATE TABLE TASK (task_id INTEGER, proj_id INTEGER, delete_session_id INTEGER);
CREATE TABLE BASETYPE (base_type_id INTEGER, base_type TEXT);
INSERT INTO BASETYPE VALUES (1, 'Initial Plan');
INSERT INTO PROJECT VALUES (100, 'ENT', 'N', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJECT VALUES (101, 'EPS-A', 'y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJECT VALUES (1, 'ALPHA', 'Y', NULL, 3, NULL, '2024-01-08 08:00', '2024-01-01 08:00', '2024-06-01 17:00', '12', NULL);
INSERT INTO PROJECT VALUES (2, 'BETA', 'Y', NULL, NULL, NULL, NULL, NULL, NULL, 12.9, NULL);
INSERT INTO PROJECT VALUES (3, 'ALPHA-BL1', 'Y', 1, NULL, 1, '2023-12-01 08:00', NULL, '2024-05-01 17:00', NULL, NULL);
INSERT INTO PROJECT VALUES (4, 'ALPHA-BL0', 'Y', 1, NULL, 7, NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJECT VALUES (5, 'GONE', 'Y', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 99);
INSERT INTO PROJECT VALUES (6, 'NONODE', 'Y', NULL, NULL, NULL, NULL, NULL, NULL, '12.5', NULL);
INSERT INTO PROJWBS VALUES (1000, NULL, 100, 'Y', 'ENT', 'Enterprise', 1, NULL);
INSERT INTO PROJWBS VALUES (1010, 1000, 101, 'Y', 'A', 'Division A', NULL, NULL);
INSERT INTO PROJWBS VALUES (11, 1010, 1, 'Y', 'ALPHA', 'Alpha project', 2, 'WS_Open');
INSERT INTO PROJWBS VALUES (12, 11, 1, 'N', 'ALPHA.1', 'Phase', 1, NULL);
INSERT INTO PROJWBS VALUES (21, 1000, 2, 'Y', 'BETA', X'FF41', 3, NULL);
INSERT INTO PROJWBS VALUES (31, NULL, 3, 'Y', 'ALPHA-BL1', 'Alpha baseline', 0, NULL);
INSERT INTO PROJWBS VALUES (41, NULL, 4, 'Y', 'ALPHA-BL0', NULL, 0, NULL);
INSERT INTO PROJWBS VALUES (51, 1000, 5, 'Y', 'GONE', 'Deleted', 0, NULL);
INSERT INTO TASK VALUES (1, 1, NULL);
INSERT INTO TASK VALUES (2, 1, NULL);
INSERT INTO TASK VALUES (3, 1, 7);
INSERT INTO TASK VALUES (4, 3, NULL);
)sql";

// Gives a test its own temporary directory and builds SQLite files in it from SQL text. GoogleTest
// makes a new fixture object for each test; within one test, a second database needs a name of its
// own.
class P6Db : public ::testing::Test {
 protected:
  fs::path db_path(const char* name = "p6.db") { return dir_.path() / name; }
  // Returns the path even when the script fails: ASSERT macros need a void function, so EXPECT
  // marks the test failed and the caller goes on.
  std::string build(const std::string& script, const char* name = "p6.db") {
    const fs::path p = db_path(name);
    auto s = make_db(p, script);
    EXPECT_TRUE(s.ok()) << s.error().text();
    return p.string();
  }
  test_support::TempDir dir_;
};

TEST_F(P6Db, CellsAsText) {
  auto db = base::Db::open(":memory:", SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(db.ok());
  // NULL reads as empty text, 2.0 loses its fraction, -0.0 keeps its sign, and 1e21, beyond a
  // 64-bit integer, is written out in full digits. The byte FF of the two blobs is not UTF-8 and
  // becomes U+FFFD, while the 41 beside it stays the letter A.
  auto st = db->prepare("SELECT NULL, -5, 2.0, 0.1, X'FF41', 1e21, -0.0, 'é', 42, -2.7, X'41FF'");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(*st->step());
  // The replacement character and the A are separate literals in the fifth entry because A is a
  // hex digit: written as one, the last escape would take it in.
  const std::vector<std::string> want{"",
                                      "-5",
                                      "2",
                                      "0.1",
                                      "\xEF\xBF\xBD"
                                      "A",
                                      "1000000000000000000000",
                                      "-0",
                                      "é",
                                      "42",
                                      "-2.7",
                                      "A\xEF\xBF\xBD"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(sql_value_text(*st, i), want[static_cast<std::size_t>(i)]) << i;
}

TEST_F(P6Db, ProjectListTreeAndBaselines) {
  const std::string path = build(kTreeScript);
  // Taken after the build and before the first read, so the comparison at the end covers the three
  // reading calls together.
  struct stat before {};
  ::stat(path.c_str(), &before);
  const std::string bytes = read_file_bytes(path);

  auto projects = p6db_list_projects(path);
  ASSERT_TRUE(projects.ok()) << projects.error().text();
  // Ordered by short name, not by id, which puts 4 ahead of 3. ENT with the flag N and EPS-A with
  // a lower-case y are no projects here, and GONE has a delete session; the baseline copies do
  // count. The name is absent where the node row has NULL (4), where it holds a blob (2) and where
  // there is no node row (6).
  const std::vector<P6DbProject> want_projects{{1, "ALPHA", "Alpha project"},
                                               {4, "ALPHA-BL0", std::nullopt},
                                               {3, "ALPHA-BL1", "Alpha baseline"},
                                               {2, "BETA", std::nullopt},
                                               {6, "NONODE", std::nullopt}};
  EXPECT_EQ(*projects, want_projects);

  auto tree = p6db_project_tree(path);
  ASSERT_TRUE(tree.ok()) << tree.error().text();
  // Keyed by WBS id, so the order of the nodes is not checked. Indexing a std::map adds an empty
  // node for an unknown key, so the size has to be compared before the lookups below.
  std::map<int64_t, P6DbTreeNode> by_wbs;
  for (const auto& n : *tree) by_wbs[n.wbs_id] = n;
  // The four are 1000, 1010, 11 and 21. Row 12 is out as well, since its proj_node_flag is N.
  EXPECT_EQ(by_wbs.size(), 4u);  // the baselines, the deleted project and the one without its node row are out
  EXPECT_EQ(by_wbs[1010].kind, "eps");
  EXPECT_EQ(by_wbs[1010].seq, 0);
  // One 2 is the seq_num, the other the task count: project 1 has three TASK rows, and the one
  // with delete session 7 is not counted. The closing 12 comes from the text '12', which SQLite
  // keeps as text because strgy_priority_num has no declared type.
  const P6DbTreeNode alpha{11,
                           1010,
                           "project",
                           1,
                           "ALPHA",
                           "Alpha project",
                           2,
                           2,
                           "2024-01-08 08:00",
                           "2024-01-01 08:00",
                           "2024-06-01 17:00",
                           "WS_Open",
                           12};
  EXPECT_EQ(by_wbs[11], alpha);
  // The same blob that leaves the name absent in the project list is decoded here.
  EXPECT_EQ(by_wbs[21].name,
            "\xEF\xBF\xBD"
            "A");
  // The stored 12.9 is cut to 12, not rounded to 13.
  EXPECT_EQ(by_wbs[21].strategic_priority, 12);
  EXPECT_FALSE(by_wbs[1000].parent_wbs_id);

  auto baselines = p6db_list_baselines(path, 1);
  ASSERT_TRUE(baselines.ok()) << baselines.error().text();
  ASSERT_EQ(baselines->size(), 2u);
  // Base type 7 has no row in BASETYPE, so the type is absent rather than an error. No TASK row
  // belongs to project 4, hence the 0.
  EXPECT_EQ((*baselines)[0],
            (P6DbBaseline{4, "ALPHA-BL0", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, false}));
  // The 1 counts TASK row 4, and the flag is true because ALPHA's sum_base_proj_id names project
  // 3.
  EXPECT_EQ((*baselines)[1], (P6DbBaseline{3, "ALPHA-BL1", "Alpha baseline", "Initial Plan", "2023-12-01 08:00",
                                           "2024-05-01 17:00", 1, true}));
  EXPECT_TRUE(p6db_list_baselines(path, 2)->empty());
  EXPECT_TRUE(p6db_list_baselines(path, 777)->empty());

  // Nothing of the file changed.
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(read_file_bytes(path), bytes);
}

TEST_F(P6Db, FailuresAndOddShapes) {
  EXPECT_EQ(p6db_list_projects("/no/such/p6.db").error().text(), "P6 database file not found: /no/such/p6.db");
  // An empty selection is refused before the path is looked at: the file is missing here too, yet
  // the error is about the selection.
  EXPECT_EQ(p6db_load_projects("/no/such/p6.db", {}).error().text(), "no projects selected");
  EXPECT_EQ(p6db_load_projects("/no/such/p6.db", {1}).error().text(), "P6 database file not found: /no/such/p6.db");
  // A NULL short name fails the list; no PROJWBS fails it too; no BASETYPE leaves the type absent.
  const std::string nulls = build(
      "CREATE TABLE PROJECT (proj_id, proj_short_name, project_flag);"
      "CREATE TABLE PROJWBS (proj_id, wbs_name, proj_node_flag);"
      "INSERT INTO PROJECT VALUES (1, NULL, 'Y');",
      "nulls.db");
  EXPECT_FALSE(p6db_list_projects(nulls).ok());
  const std::string bare = build("CREATE TABLE PROJECT (proj_id, proj_short_name, project_flag);", "bare.db");
  EXPECT_FALSE(p6db_list_projects(bare).ok());
  EXPECT_FALSE(p6db_project_tree(bare).ok());
  const std::string tree = build(std::string(kTreeScript) + "DROP TABLE BASETYPE;", "nobase.db");
  auto b = p6db_list_baselines(tree, 1);
  ASSERT_TRUE(b.ok()) << b.error().text();
  // Entry 1 is ALPHA-BL1, whose type is Initial Plan when the table is there. Entry 0 has no type
  // in either case and would prove nothing.
  EXPECT_FALSE((*b)[1].baseline_type);
}

TEST_F(P6Db, ReadsWhileP6HoldsAWriteTransaction) {
  const std::string path = build(kTreeScript);
  auto writer = base::Db::open(path, SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(writer.ok());
  // BEGIN IMMEDIATE takes SQLite's write lock at once, which keeps out other writers but not
  // readers. The transaction stays open across the read below, so the reader has to work beside
  // it.
  ASSERT_TRUE(writer->exec("BEGIN IMMEDIATE; INSERT INTO TASK VALUES (9, 2, NULL);").ok());
  auto projects = p6db_list_projects(path);
  ASSERT_TRUE(projects.ok()) << projects.error().text();
  EXPECT_EQ(projects->size(), 5u);
  ASSERT_TRUE(writer->exec("ROLLBACK").ok());
}

TEST_F(P6Db, LoadFollowsThePlan) {
  const std::string path = build(R"sql(
CREATE TABLE project (proj_id INTEGER, proj_short_name TEXT, last_recalc_date TEXT, Delete_Session_Id INTEGER);
CREATE TABLE TASK (TASK_ID INTEGER, PROJ_ID INTEGER, TASK_CODE TEXT, TASK_NAME TEXT, delete_session_id INTEGER);
CREATE TABLE TASKPRED (task_pred_id INTEGER, task_id INTEGER, pred_task_id INTEGER, proj_id INTEGER,
  pred_proj_id INTEGER, pred_type TEXT);
CREATE TABLE RSRC (rsrc_name TEXT);
CREATE TABLE PROJPROP (proj_id INTEGER, prop_name TEXT, prop_value TEXT);
INSERT INTO project VALUES (1, 'ONE', '2024-01-08 08:00', NULL);
INSERT INTO project VALUES (2, 'TWO', NULL, NULL);
INSERT INTO project VALUES (3, 'DEL', NULL, 5);
INSERT INTO TASK VALUES (10, 1, 'A10', 'first', NULL);
INSERT INTO TASK VALUES (11, 1, 'A11', 'deleted', 4);
INSERT INTO TASK VALUES (20, 2, 'B20', 'other', NULL);
INSERT INTO TASKPRED VALUES (1, 20, 10, 2, 1, 'PR_FS');
INSERT INTO TASKPRED VALUES (2, 20, 20, 2, 2, 'PR_FS');
INSERT INTO PROJPROP VALUES (1, 'Scheduling', '(0||(Sched_Float_Type|FT_SF|sched_retained_logic| Y |SCHED_FLOAT_TYPE|x|odd))');
)sql");
  auto s = p6db_load_projects(path, {1, 1});
  ASSERT_TRUE(s.ok()) << s.error().text();
  EXPECT_EQ(s->source.kind, "p6-sqlite");
  EXPECT_EQ(s->source.database_name, path);
  EXPECT_EQ(s->source.file_name, "p6.db");
  ASSERT_EQ(s->projects.size(), 1u);
  // Of the three tasks, A11 carries a delete session and B20 belongs to project 2, so A10 is left.
  EXPECT_EQ(s->activities.size(), 1u);
  EXPECT_EQ(s->activities.at(0).code, "A10");
  ASSERT_FALSE(s->warnings.empty());
  EXPECT_EQ(s->warnings.front(), "decoded as sqlite");
  EXPECT_EQ(s->warnings.back(), "Loaded read-only from a P6 Professional Standalone database (experimental connector)");
  for (const char* missing : {"CALENDAR", "PROJWBS", "RSRCRATE", "TASKRSRC", "ACTVTYPE", "ACTVCODE", "TASKACTV",
                              "UDFTYPE", "UDFVALUE", "PROJCOST"})
    EXPECT_NE(
        std::find(s->warnings.begin(), s->warnings.end(), std::string("table ") + missing + " not present in database"),
        s->warnings.end())
        << missing;
  // SCHEDOPTIONS is missing too but gets no warning: the project's settings stand in PROJPROP, and
  // one options entry comes out without that table.
  for (const auto& w : s->warnings) EXPECT_EQ(w.find("SCHEDOPTIONS"), std::string::npos) << w;
  // Link 2 lies wholly in project 2 and is left out.
  EXPECT_EQ(s->relationships.size(), 1u);  // the predecessor in project 1 brings the link along
  ASSERT_TRUE(s->schedule_options.size() == 1u);

  auto db = open_p6_standalone_db(path);
  ASSERT_TRUE(db.ok());
  auto t = p6db_read_table(*db, "task", "");
  ASSERT_TRUE(t.ok() && *t);
  EXPECT_EQ((*t)->name, "task");
  EXPECT_EQ((*t)->fields().front(), "task_id");
  // Tasks 10 and 20 remain, from both projects; the deleted 11 is left out even with the empty
  // third argument.
  EXPECT_EQ((*t)->row_count(), 2u);
  auto none = p6db_read_table(*db, "NOPE", "");
  // A table that is not there is a successful result holding nothing, which keeps it apart from a
  // failed read.
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(*none);
}

// Takes a copy, so the caller's schedule keeps its contents. Source, warnings and raw tables
// depend on the route a schedule came by; with them cleared, the JSON of the two routes can be
// compared as text.
std::string without_source(Schedule s) {
  s.source = {};
  s.warnings.clear();
  s.tables.clear();
  return write_schedule_json(s);
}

// The strong check: a project loaded from the database is the schedule the XER file gives.
TEST_F(P6Db, LoadEqualsTheXerImport) {
  for (const char* name : {"takt.xer", "wk2.xer"}) {
    const fs::path xer = fs::path(NORVO_FIXTURES_DIR) / name;
    // GTEST_SKIP returns from the test, so when the first file is missing the second is not tried
    // either.
    if (!fs::exists(xer)) GTEST_SKIP() << "the P6 fixtures are not here: " << NORVO_FIXTURES_DIR;
    const std::string bytes = read_file_bytes(xer);
    auto file = read_xer_tables(bytes);
    ASSERT_TRUE(file.ok());
    // A database's column names are read in lower case; the XER file writes one field in mixed case
    // (SCHEDOPTIONS' LevelPriorityList), which only shows among the raw options.
    for (auto& t : file->tables) {
      std::vector<std::string> lower;
      for (const auto& f : t.fields()) lower.push_back(ascii_lower(f));
      set_fields(t, std::move(lower));
    }
    const Schedule from_xer = build_schedule(*file, std::string(name));
    const fs::path db = db_path(name);
    auto written = testing::write_xer_as_sqlite(bytes, db);
    ASSERT_TRUE(written.ok()) << written.error().text();
    std::vector<int64_t> ids;
    for (const auto& p : from_xer.projects) ids.push_back(p.id);
    auto loaded = p6db_load_projects(db.string(), ids);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    const std::string a = without_source(*loaded), b = without_source(from_xer);
    // Finds the first differing character so the message can show the text around it. At 500 it
    // prints 400 characters from 300 on; at 200 or less it starts from 0.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    EXPECT_EQ(a, b) << name << " differs at " << at << ": " << a.substr(at > 200 ? at - 200 : 0, 400) << "\n vs \n"
                    << b.substr(at > 200 ? at - 200 : 0, 400);
    // Two empty schedules would be equal as well; this shows that there was something to compare.
    EXPECT_GT(loaded->activities.size(), 20u);
  }
}

}  // namespace
}  // namespace norvo::connectors
