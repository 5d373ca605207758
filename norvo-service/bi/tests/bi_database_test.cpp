// The BI database's layout comes from the catalogue: created whole, older files brought up to it.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <fstream>
#include <set>

#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/catalogue.hpp"
#include "test_support.hpp"

namespace norvo::bi {
namespace {

using core::testing::TempDir;

// One column as SQLite itself reports it, to be held against the catalogue's description.
struct FileColumn {
  std::string name;
  std::string type;
  bool not_null = false;
  bool primary = false;
};

std::vector<FileColumn> file_columns(base::Db& db, std::string_view table) {
  auto st = db.prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
  EXPECT_TRUE(st.ok());
  EXPECT_TRUE(st->bind(1, table).ok());
  std::vector<FileColumn> out;
  while (*st->step()) out.push_back({*st->get_text(0), *st->get_text(1), *st->get_int(2) != 0, *st->get_int(3) != 0});
  return out;
}

// Names of the given type, "table" or "index". SQLite's internal objects, whose names start with
// sqlite_, are left out, so the result can be compared with the names the catalogue leads to.
std::set<std::string> names_of(base::Db& db, const char* type) {
  auto st = db.prepare("SELECT name FROM sqlite_master WHERE type=?1 AND name NOT LIKE 'sqlite_%'");
  EXPECT_TRUE(st->bind(1, type).ok());
  std::set<std::string> out;
  while (*st->step()) out.insert(*st->get_text(0));
  return out;
}

// Pins the catalogue's size and its naming rules. Adding or removing a table or column means
// changing the totals below as well. Column names need to be unique only within their table, which
// is why the set of them starts afresh for each one.
TEST(BiCatalogue, HoldsThirtyTwoTablesOfThreeHundredTwentyOneColumnsEachStartingWithTheProjectKey) {
  size_t columns = 0;
  std::set<std::string_view> names;
  int last_section = 0;
  for (const auto& table : bi_catalogue()) {
    // Stops the test here on an empty table, since the next lines read its first column.
    ASSERT_FALSE(table.columns.empty());
    EXPECT_EQ(table.columns[0].name, "pk");
    EXPECT_EQ(table.columns[0].label, "Project Key");
    EXPECT_TRUE(table.columns[0].key);
    EXPECT_GE(bi_section_number(table.section), last_section) << table.name;  // sections run in catalogue order
    last_section = bi_section_number(table.section);
    EXPECT_TRUE(names.insert(table.name).second) << table.name;
    std::set<std::string_view> cols;
    for (const auto& c : table.columns) EXPECT_TRUE(cols.insert(c.name).second) << table.name << "." << c.name;
    columns += table.columns.size();
  }
  EXPECT_EQ(bi_catalogue().size(), 32u);
  EXPECT_EQ(columns, 321u);
  ASSERT_NE(bi_find_table("progress_curve"), nullptr);
  EXPECT_EQ(bi_find_table("nope"), nullptr);
  EXPECT_EQ(bi_catalogue().back().name, "wbs_breakdown");
}

// The key is the dataset number, a hyphen and the project number. A negative dataset keeps its
// sign, so -1 and 0 give "-1-0".
TEST(BiDatabase, PathsAndProjectKey) {
  EXPECT_EQ(bi_project_key(12, 4711), "12-4711");
  EXPECT_EQ(bi_project_key(-1, 0), "-1-0");
  EXPECT_EQ(bi_db_path("/d"), std::filesystem::path("/d/powerbi/norvo-bi.db"));
  EXPECT_EQ(bi_data_path("/d", "_all"), std::filesystem::path("/d/powerbi/data/_all"));
}

TEST(BiDatabase, AFreshFileHasExactlyTheCatalogueLayoutColumnByColumn) {
  TempDir dir;
  auto db = bi_open_at(dir.path());
  ASSERT_TRUE(db.ok()) << db.error().text();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "powerbi" / "norvo-bi.db"));

  // Starts with the two names that the loop does not derive: the registry table and the extra
  // index on activities. Each catalogue table then adds itself and an index named ix_, table name,
  // _pk. Comparing whole sets also catches a table or index too many.
  std::set<std::string> tables{"bi_published"}, indexes{"ix_activities_pk_activity"};
  for (const auto& table : bi_catalogue()) {
    tables.insert(std::string(table.name));
    indexes.insert("ix_" + std::string(table.name) + "_pk");
    auto cols = file_columns(*db, table.name);
    ASSERT_EQ(cols.size(), table.columns.size()) << table.name;
    for (size_t i = 0; i < cols.size(); ++i) {
      EXPECT_EQ(cols[i].name, table.columns[i].name) << table.name;
      EXPECT_EQ(cols[i].type, bi_declared_type(table.columns[i].type)) << table.name << "." << cols[i].name;
      // No catalogue column is NOT NULL or part of a primary key, so the file itself accepts null
      // cells and repeated project keys.
      EXPECT_FALSE(cols[i].not_null);
      EXPECT_FALSE(cols[i].primary);
    }
  }
  EXPECT_EQ(names_of(*db, "table"), tables);
  std::set<std::string> file_indexes = names_of(*db, "index");
  file_indexes.erase("sqlite_autoindex_bi_published_1");
  EXPECT_EQ(file_indexes, indexes);

  auto published = file_columns(*db, "bi_published");
  ASSERT_EQ(published.size(), 6u);
  EXPECT_TRUE(published[0].primary);
  EXPECT_TRUE(published[1].not_null);
  EXPECT_EQ(file_columns(*db, "progress_curve")[3].type, "REAL");
}

TEST(BiDatabase, AnOlderFileGainsItsMissingColumnsUntypedAndKeepsItsRowsAndExtraColumns) {
  TempDir dir;
  const auto path = bi_db_path(dir.path());
  std::filesystem::create_directories(path.parent_path());
  {
    // Opened through base::Db and not bi_open_database, which would bring the layout up to date
    // before the old table exists. The block ends the connection before the file is opened again.
    auto db = base::Db::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db->exec("CREATE TABLE projects (pk TEXT, dataset_id INTEGER, project_code TEXT, legacy TEXT);"
                         "INSERT INTO projects VALUES ('1-2', 1, 'P1', 'old');")
                    .ok());
  }
  {
    auto db = bi_open_database(path);
    ASSERT_TRUE(db.ok()) << db.error().text();
    auto cols = file_columns(*db, "projects");
    // Four columns were there and ten are added. SQLite appends an added column at the end, so
    // legacy keeps index 3 and project_label comes last.
    ASSERT_EQ(cols.size(), 4u + 10u);
    EXPECT_EQ(cols[3].name, "legacy");
    EXPECT_EQ(cols.back().name, "project_label");
    // An added column has no declared type, unlike in a fresh file, so SQLite gives it no type
    // affinity and keeps a value in the type it was bound with.
    EXPECT_EQ(cols.back().type, "");
    auto row = db->prepare("SELECT project_code, legacy, project_label FROM projects");
    ASSERT_TRUE(*row->step());
    EXPECT_EQ(*row->get_text(0), "P1");
    EXPECT_EQ(*row->get_text(1), "old");
    // The old row is not filled in afterwards: its cell in an added column reads NULL.
    EXPECT_EQ(row->column_type(2), base::CellType::Null);
  }
  // A second opening finds nothing to add.
  auto db = bi_open_database(path);
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(file_columns(*db, "projects").size(), 14u);
}

TEST(BiDatabase, AFolderInTheWayIsTheOpeningsError) {
  TempDir dir;
  // A plain file takes the name of the folder that the database needs, so the folder cannot be
  // created. The failure has to come back as a result; an exception would fail the test.
  std::ofstream(dir.path() / "powerbi") << "a file, not a folder";
  auto db = bi_open_at(dir.path());
  EXPECT_FALSE(db.ok());
}

}  // namespace
}  // namespace norvo::bi
