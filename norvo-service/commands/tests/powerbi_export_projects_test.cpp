// powerbi_export with publishing and the generator bound as the program binds them: the generated
// models read the CSV copies that publishing wrote, column for column, and every value parses as its
// M type.
#include <gtest/gtest.h>

#include "bi_test_support.hpp"
#include "command_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/catalogue.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/pbip/model_tables.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "tmdl_checker.hpp"

namespace norvo::commands::testing {
namespace {

namespace fs = std::filesystem;

// The rows of a CSV copy: fields split at commas outside quotes, quotes undone, rows ended by CR LF.
std::vector<std::vector<std::string>> read_csv(const std::string& text, std::string& problem) {
  // The scan holds one open field and one open row, and the quoted flag decides whether a comma or
  // line end is data or a separator. For example, the line a,"b ""c"", d" gives two fields: a, and
  // b "c", d.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote has to be tested before a single one, or the first of the pair would close
      // the field. The extra step of i skips the second quote.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty()) {
      // A quote opens a quoted field only while the field is still empty; later in an unquoted
      // field it is kept as an ordinary character.
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      // Steps over the LF, which would otherwise be reported as a stray line end on the next pass.
      ++i;
    } else if (c == '\n' || c == '\r') {
      // The scan goes on after a problem, and a later problem replaces this text.
      problem = "a line end that is not CR LF";
    } else {
      field.push_back(c);
    }
  }
  // After a final CR LF both are empty. For the text a,b without a line end, row holds a, field
  // holds b, and neither reaches rows.
  if (!field.empty() || !row.empty()) problem = "the last row has no CR LF";
  return rows;
}

// Whether a CSV value reads as the M type of its column.
bool parses_as(bi::BiColumnType type, const std::string& v) {
  // An empty value passes for every type, before the type is looked at.
  if (v.empty()) return true;  // null
  switch (type) {
    case bi::BiColumnType::Integer:
      return parse_decimal_int(v).has_value();
    case bi::BiColumnType::Real:
      // The letters rule out exponents as well as inf and nan before the number parser sees them,
      // so 1.5e3 fails and 1500 goes on to the parser.
      return v.find_first_of("eEinIN") == std::string::npos && parse_decimal_number(v).has_value();
    case bi::BiColumnType::Boolean:
      return v == "true" || v == "false";
    case bi::BiColumnType::Date: {
      // "2024-03-05 08:00:00": what the en-US culture reads as a date-time.
      if (v.size() != 19 || v[4] != '-' || v[7] != '-' || v[10] != ' ' || v[13] != ':' || v[16] != ':') return false;
      // These are the 14 positions left of the 19 once the five separators are checked.
      for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (v[i] < '0' || v[i] > '9') return false;
      return true;
    }
    case bi::BiColumnType::Text:
      return true;
  }
  return false;
}

// Real publishing functions are bound, so the CSV copies come from the same path the program uses,
// and the default root points into the test's own folder. The shared check walks the table
// catalogue and ties each model table to its copy by name, header and values.
class PowerBiExportProjectsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    service_->ports.bi_published_list = bi::bi_published_port;
    service_->ports.bi_publish_project = bi::bi_publish_project;
    service_->ports.bi_unpublish_project = bi::bi_unpublish_project;
    service_->ports.bi_publish_all = bi::bi_publish_all;
    service_->ports.bi_project_label = bi::bi_project_label;
    // The root is worked out when the port is called, and it keeps the generated projects inside
    // the test folder.
    service_->ports.pbi_default_root = [this] { return dir_.path() / "pbi"; };
  }

  // Every table file of the model against its CSV copy in the data folder the model names.
  void check_model_reads_copies(const fs::path& model, const fs::path& data, bool master, size_t& values) {
    // Problems in the model are added as non-fatal failures, so all of them are listed and the
    // table checks still run.
    const auto checked = pbip::testing::tmdl_check_model(model / "definition");
    for (const std::string& p : checked.problems) ADD_FAILURE() << p;
    for (const bi::BiTableDef& table : bi::bi_catalogue()) {
      SCOPED_TRACE(std::string(table.name));
      // Tables are looked up by label but their files by name; a catalogue table that the model
      // lacks makes at() throw.
      const auto& t = checked.tables.at(std::string(table.label));
      EXPECT_EQ(t.csv_file, "\\" + std::string(table.name) + ".csv");
      std::string problem;
      const auto rows = read_csv(core::testing::read_file_bytes(data / (std::string(table.name) + ".csv")), problem);
      EXPECT_EQ(problem, "");
      // The header is read next, so an empty copy must stop here. A fatal assertion leaves only
      // this helper, not the test that called it.
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0], t.m_names);  // the header is the query's column list
      std::vector<bi::BiColumnType> types;
      // Only the all-projects copies carry pk. Leaving it out for a single project keeps the types
      // in step with the CSV columns.
      for (const auto& c : table.columns)
        if (master || c.name != "pk") types.push_back(c.type);
      for (size_t r = 1; r < rows.size(); ++r) {
        // Equal widths are required before the loop below indexes the row by column type.
        ASSERT_EQ(rows[r].size(), types.size()) << "row " << r;
        for (size_t c = 0; c < types.size(); ++c) {
          EXPECT_TRUE(parses_as(types[c], rows[r][c])) << rows[0][c] << " = '" << rows[r][c] << "'";
          // The count runs on across calls, so the caller can tell that real values were checked
          // and not just headers.
          ++values;
        }
      }
    }
  }
};

TEST_F(PowerBiExportProjectsTest, ModelsReadTheCopiesColumnForColumn) {
  const fs::path fixtures = NORVO_FIXTURES_DIR;
  const bool have_fixture = fs::exists(fixtures / "takt.xer");
  int64_t ds = 0, project = 0;
  if (have_fixture) {
    Json takt = ok("import_xer_path", {{"path", (fixtures / "takt.xer").string()}});
    ds = takt["datasetId"];
    project = takt["projects"][0]["id"];
    // The run is recorded before the export so that the Monte Carlo tables can have rows to check.
    ok("mc_run", {{"datasetId", ds}, {"projectId", project}, {"config", {{"iterations", 30}, {"seed", 3}}}});
  } else {
    ds = import_two_projects();  // headers only for most tables
    project = 1;
  }
  Json module = ok("powerbi_export", {{"datasetId", ds}, {"projectId", project}, {"module", "schedule-health"}});
  EXPECT_EQ(module["created"], true);
  EXPECT_EQ(module["pages"], Json::array({"Schedule Health"}));
  // The call above does not mention open, so one opened folder shows that opening is the default.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].string(), module["folder"].get<std::string>());
  const fs::path folder = module["folder"].get<std::string>();
  EXPECT_TRUE(fs::is_regular_file(module["pbip"].get<std::string>()));
  // The file name without its extension is also the start of the model folder's name.
  const std::string name = fs::path(module["pbip"].get<std::string>()).stem().string();
  size_t values = 0;
  check_model_reads_copies(folder / (name + ".SemanticModel"),
                           service_->data_dir / "powerbi" / "data" / bi::bi_project_key(ds, project), false, values);

  Json master =
      ok("powerbi_export", {{"datasetId", ds}, {"projectId", project}, {"allProjects", true}, {"open", false}});
  EXPECT_EQ(master["folder"], (dir_.path() / "pbi" / "All Projects" / "Norvo Master").string());
  EXPECT_EQ(master["pages"].size(), 13u);
  EXPECT_TRUE(master["defaultProject"].is_string());
  check_model_reads_copies(
      dir_.path() / "pbi" / "All Projects" / "Norvo Master" / "All Projects - Norvo Master.SemanticModel",
      service_->data_dir / "powerbi" / "data" / "_all", true, values);
  if (have_fixture) {
    // Guards against a pass on copies that hold little more than headers; the total covers the
    // module and the master together.
    EXPECT_GT(values, 1000u);
  }

  // A second export keeps the project; the same folder comes back.
  Json again =
      ok("powerbi_export", {{"datasetId", ds}, {"projectId", project}, {"module", "schedule-health"}, {"open", false}});
  EXPECT_EQ(again["created"], false);
  EXPECT_EQ(again["folder"], module["folder"]);
  // The skip comes last so that the header and folder checks have already run without the fixture.
  if (!have_fixture) GTEST_SKIP() << "values checked on headers only: P6 fixtures not found at " << fixtures.string();
}

}  // namespace
}  // namespace norvo::commands::testing
