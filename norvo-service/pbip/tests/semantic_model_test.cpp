// The semantic model: fixed files byte for byte, the worked table and relationship examples, the
// measure list against the catalogue, the two relationship lists, and whole models through the
// structural checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "norvo/bi/catalogue.hpp"
#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/measures.hpp"
#include "norvo/pbip/model_tables.hpp"
#include "norvo/pbip/relationships.hpp"
#include "norvo/pbip/semantic_model.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "tmdl_checker.hpp"

namespace fs = std::filesystem;
using namespace norvo::pbip;
using norvo::test_support::read_file_bytes;
namespace checker = norvo::pbip::testing;

namespace {

const norvo::bi::BiTableDef& table_named(std::string_view name) {
  const norvo::bi::BiTableDef* t = norvo::bi::bi_find_table(name);
  EXPECT_NE(t, nullptr) << name;
  return *t;
}

// Paths are relative with forward slashes, so lists from two roots can be compared. Sorting is
// needed because directory iteration has no defined order.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(PbipSemanticModel, FixedFilesByteForByte) {
  EXPECT_EQ(tmdl_database_text(), "database\n\tcompatibilityLevel: 1600\n\n");
  EXPECT_EQ(tmdl_culture_text(), "cultureInfo en-US\n\n");
  // The lineage tag is computed with the same function as the writer uses; the text around it,
  // tabs and blank lines included, is fixed by the literal.
  EXPECT_EQ(tmdl_expressions_text("/home/u/.local/share/norvo/powerbi/data/3-7"),
            "/// Folder of CSV files Norvo keeps up to date (no driver needed)\n"
            "expression NorvoDataFolder = \"/home/u/.local/share/norvo/powerbi/data/3-7\" meta "
            "[IsParameterQuery=true, Type=\"Text\", IsParameterQueryRequired=true]\n"
            "\tlineageTag: " +
                pbi_lineage_tag("expr/NorvoDataFolder") +
                "\n\n"
                "\tannotation PBI_ResultType = Text\n\n");
  // Backslashes stay single; a double quote is doubled.
  EXPECT_NE(tmdl_expressions_text("C:\\Users\\a\"b\\data\\_all").find("= \"C:\\Users\\a\"\"b\\data\\_all\" meta"),
            std::string::npos);

  const std::string model = tmdl_model_text();
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with this block.
  EXPECT_EQ(model.rfind("model Model\n\tculture: en-US\n\tdefaultPowerBIDataSourceVersion: powerBI_V3\n"
                        "\tsourceQueryCulture: en-US\n\tdataAccessOptions\n\t\tlegacyRedirects\n"
                        "\t\treturnErrorValuesAsNull\n\nannotation __PBI_TimeIntelligenceEnabled = 0\n\n"
                        "annotation PBI_QueryOrder = [\"NorvoDataFolder\",\"Project\",\"WBS\",\"Activity\",",
                        0),
            0u);
  // The query order list uses plain names in JSON quotes, while the ref lines follow TMDL quoting:
  // WBS stands bare, and 'Resource Assignment' needs quotes for its space.
  EXPECT_NE(model.find(",\"Progress S-Curve\",\"Upcoming Milestone\",\"Risk Indicator\",\"WBS Breakdown\"]\n\n"
                       "annotation PBI_ProTooling = [\"NorvoProjectSimulator\"]\n\nref table Project\n"
                       "ref table WBS\nref table Activity\nref table Relationship\nref table Resource\n"
                       "ref table 'Resource Assignment'\n"),
            std::string::npos);
  EXPECT_TRUE(model.ends_with("ref table 'Risk Indicator'\nref table 'WBS Breakdown'\n\n"));
  size_t refs = 0;
  // The pattern starts with a newline, so it counts lines that begin with "ref table". The
  // increment moves past the last hit; without it the search would find the same place for ever.
  for (size_t pos = 0; (pos = model.find("\nref table ", pos)) != std::string::npos; ++pos) ++refs;
  EXPECT_EQ(refs, 32u);
}

TEST(PbipSemanticModel, WorkedFloatDistributionTable) {
  const auto measures = pbip_model_measures();
  // Tags come from path-like keys built on the catalogue's table name and the CSV column name, not
  // on the label. 'Bin Order' has the key col/float_bins/sort, so a new label for that column
  // leaves its tag unchanged.
  const std::string tag_m = pbi_lineage_tag("measure/float_bins/Bin Colour");
  auto col = [](const char* c) { return pbi_lineage_tag(std::string("col/float_bins/") + c); };
  // The whole text of one table, in the order the writer keeps: heading, measures, columns,
  // partition, annotation. In the partition, columns are selected and typed under their CSV names
  // and renamed last, so the steps before Named must use the CSV names. Empty cells become null
  // before the types are set, and the en-US culture makes number and date parsing independent of
  // the reader's regional settings.
  const std::string expected =
      "/// Total float distribution of incomplete activities (working days)\n"
      "table 'Float Distribution'\n"
      "\tlineageTag: " +
      pbi_lineage_tag("table/float_bins") +
      "\n"
      "\n"
      "\tmeasure 'Bin Colour' = SELECTEDVALUE('Float Distribution'[Bin Color], \"#1D4ED8\")\n"
      "\t\tlineageTag: " +
      tag_m +
      "\n"
      "\n"
      "\tcolumn 'Bin Order'\n"
      "\t\tdataType: int64\n"
      "\t\tformatString: 0\n"
      "\t\tlineageTag: " +
      col("sort") +
      "\n"
      "\t\tsummarizeBy: sum\n"
      "\t\tsourceColumn: Bin Order\n"
      "\n"
      "\t\tannotation SummarizationSetBy = Automatic\n"
      "\n"
      "\tcolumn 'Float Bin'\n"
      "\t\tdataType: string\n"
      "\t\tsortByColumn: 'Bin Order'\n"
      "\t\tlineageTag: " +
      col("bin") +
      "\n"
      "\t\tsummarizeBy: none\n"
      "\t\tsourceColumn: Float Bin\n"
      "\n"
      "\t\tannotation SummarizationSetBy = Automatic\n"
      "\n"
      "\tcolumn 'Activities in Bin'\n"
      "\t\tdataType: int64\n"
      "\t\tformatString: 0\n"
      "\t\tlineageTag: " +
      col("activities") +
      "\n"
      "\t\tsummarizeBy: sum\n"
      "\t\tsourceColumn: Activities in Bin\n"
      "\n"
      "\t\tannotation SummarizationSetBy = Automatic\n"
      "\n"
      "\tcolumn 'Bin Color'\n"
      "\t\tdataType: string\n"
      "\t\tlineageTag: " +
      col("color") +
      "\n"
      "\t\tsummarizeBy: none\n"
      "\t\tsourceColumn: Bin Color\n"
      "\n"
      "\t\tannotation SummarizationSetBy = Automatic\n"
      "\n"
      "\tpartition 'Float Distribution' = m\n"
      "\t\tmode: import\n"
      "\t\tsource =\n"
      "\t\t\t\tlet\n"
      "\t\t\t\t    Source = Csv.Document(File.Contents(NorvoDataFolder & \"\\float_bins.csv\"), [Delimiter = \",\", "
      "Columns = 4, Encoding = 65001, QuoteStyle = QuoteStyle.Csv]),\n"
      "\t\t\t\t    Headers = Table.PromoteHeaders(Source, [PromoteAllScalars = true]),\n"
      "\t\t\t\t    Selected = Table.SelectColumns(Headers, {\"sort\", \"bin\", \"activities\", \"color\"}),\n"
      "\t\t\t\t    Blanks = Table.ReplaceValue(Selected, \"\", null, Replacer.ReplaceValue, {\"sort\", \"bin\", "
      "\"activities\", \"color\"}),\n"
      "\t\t\t\t    Typed = Table.TransformColumnTypes(Blanks, {{\"sort\", Int64.Type}, {\"bin\", type text}, "
      "{\"activities\", Int64.Type}, {\"color\", type text}}, \"en-US\"),\n"
      "\t\t\t\t    Named = Table.RenameColumns(Typed, {{\"sort\", \"Bin Order\"}, {\"bin\", \"Float Bin\"}, "
      "{\"activities\", \"Activities in Bin\"}, {\"color\", \"Bin Color\"}})\n"
      "\t\t\t\tin\n"
      "\t\t\t\t    Named\n"
      "\n"
      "\tannotation PBI_ResultType = Table\n"
      "\n";
  // False selects the module form, which has no project key column.
  EXPECT_EQ(tmdl_table_text(table_named("float_bins"), false, measures), expected);

  // The master form starts its columns with the hidden project key and reads five columns, pk first.
  const std::string master = tmdl_table_text(table_named("float_bins"), true, measures);
  EXPECT_NE(master.find("\tcolumn 'Project Key'\n\t\tdataType: string\n\t\tisHidden\n\t\tlineageTag: " + col("pk") +
                        "\n\t\tsummarizeBy: none\n\t\tsourceColumn: Project Key\n\n"
                        "\t\tannotation SummarizationSetBy = Automatic\n\n\tcolumn 'Bin Order'\n"),
            std::string::npos);
  // The four columns of the module form plus pk. The count, the selected names and the column
  // blocks have to agree, so a new column changes all three.
  EXPECT_NE(master.find("Columns = 5,"), std::string::npos);
  EXPECT_NE(master.find("Table.SelectColumns(Headers, {\"pk\", \"sort\","), std::string::npos);
}

TEST(PbipSemanticModel, ColumnFormsByTypeAndName) {
  const auto measures = pbip_model_measures();
  const std::string health = tmdl_table_text(table_named("health_checks"), false, measures);
  // Cuts out one column's block, from its heading to the next column heading. The label must be
  // passed as TMDL writes it, quotes included.
  auto block = [](const std::string& text, const std::string& label) {
    const size_t start = text.find("\tcolumn " + label + "\n");
    EXPECT_NE(start, std::string::npos) << label;
    // The failure is already recorded; returning an empty text keeps substr from throwing on npos.
    if (start == std::string::npos) return std::string();
    // For the last column no next heading exists, and substr then runs to the end of the text,
    // partition included.
    return text.substr(start, text.find("\tcolumn ", start + 1) - start);
  };
  // "DCMA #" ends with "#": not summed; its neighbours are.
  EXPECT_NE(block(health, "'DCMA #'").find("summarizeBy: none"), std::string::npos);
  // A text column without the key flag is not hidden.
  EXPECT_EQ(block(health, "'Check Key'").find("isHidden"), std::string::npos);

  const std::string activity = tmdl_table_text(table_named("activities"), false, measures);
  const std::string key = block(activity, "'Activity Key'");
  // The lines are matched as one run, which also fixes their order: data type, hidden flag,
  // format.
  EXPECT_NE(key.find("\t\tdataType: int64\n\t\tisHidden\n\t\tformatString: 0\n"), std::string::npos);
  // Keys are integers, but a sum over them means nothing, so they are kept out of automatic
  // summing.
  EXPECT_NE(key.find("summarizeBy: none"), std::string::npos);
  const std::string real = block(activity, "'Total Float (d)'");
  EXPECT_NE(real.find("dataType: double\n\t\tformatString: #,0.00\n"), std::string::npos);
  EXPECT_NE(real.find("summarizeBy: sum"), std::string::npos);
  const std::string date = block(activity, "Start");
  EXPECT_NE(date.find("dataType: dateTime\n\t\tformatString: dd-mmm-yy\n"), std::string::npos);
  // The block ends just before the next column, so this also proves that the date annotation comes
  // last.
  EXPECT_TRUE(date.ends_with("\t\tannotation UnderlyingDateTimeDataType = DateTime\n\n"));
  const std::string flag = block(activity, "'Is Critical'");
  // The lineage tag directly after the data type shows that a boolean column has no format string.
  EXPECT_NE(flag.find("dataType: boolean\n\t\tlineageTag"), std::string::npos);
  EXPECT_EQ(flag.find("UnderlyingDateTimeDataType"), std::string::npos);
  // The M types per catalogue type: logical for booleans, datetime for dates, number for reals.
  EXPECT_NE(activity.find("{\"is_critical\", type logical}"), std::string::npos);
  EXPECT_NE(activity.find("{\"start\", type datetime}"), std::string::npos);
  EXPECT_NE(activity.find("{\"orig_dur_d\", type number}"), std::string::npos);
  EXPECT_NE(activity.find("\tcolumn 'Physical % Complete'\n"), std::string::npos);
  EXPECT_NE(activity.find("\t\tsourceColumn: Physical % Complete\n"), std::string::npos);

  // A made-up table: quotes doubled in TMDL names and M texts, an integer with "Key" in its label.
  const norvo::bi::BiColumnDef columns[] = {
      {"pk", "Project Key", norvo::bi::BiColumnType::Text, true},
      {"we\"ird", "Crew's \"Key\" count", norvo::bi::BiColumnType::Integer, false},
      {"n", "", norvo::bi::BiColumnType::Integer, false},
  };
  // Four values go with the columns: name, label, description and section. The table is not in the
  // catalogue, which shows that the text is built from the definition passed in.
  const norvo::bi::BiTableDef odd{"odd", "Crew's Plan", columns, "Made up", norvo::bi::BiSection::Schedule};
  const std::string text = tmdl_table_text(odd, false, measures);
  EXPECT_NE(text.find("table 'Crew''s Plan'\n"), std::string::npos);
  // The format string directly after the data type shows that this column is not hidden; a label
  // containing "Key" does not hide it.
  EXPECT_NE(text.find("\tcolumn 'Crew''s \"Key\" count'\n\t\tdataType: int64\n\t\tformatString: 0\n"),
            std::string::npos);
  // The word "Key" in the label is enough to switch summing off. In sourceColumn the label is
  // written without quoting or doubling.
  EXPECT_NE(text.find("summarizeBy: none\n\t\tsourceColumn: Crew's \"Key\" count\n"), std::string::npos);
  // An empty label is still quoted, so the line keeps a name token.
  EXPECT_NE(text.find("\tcolumn ''\n"), std::string::npos);
  // Inside M texts the double quote is doubled and the apostrophe is left alone, the reverse of
  // the TMDL name above.
  EXPECT_NE(text.find("{\"we\"\"ird\", \"Crew's \"\"Key\"\" count\"}"), std::string::npos);
  // Three columns are defined, but the project key is left out of the module form, which leaves
  // two to read.
  EXPECT_NE(text.find("Columns = 2,"), std::string::npos);
  // No measure in the list belongs to this table, so no measure block is written.
  EXPECT_EQ(text.find("measure "), std::string::npos);
  EXPECT_EQ(text.find("\"pk\""), std::string::npos);
}

TEST(PbipSemanticModel, MeasureListAgainstTheCatalogue) {
  const auto measures = pbip_model_measures();
  // Fatal, since the checks below use fixed positions up to 57. Inserting a measure in the middle
  // shifts those positions.
  ASSERT_EQ(measures.size(), 58u);
  // C2 B7 is the UTF-8 form of the middle dot that separates the project's id and name.
  EXPECT_EQ(measures[0].expression,
            "SELECTEDVALUE('Project'[Project ID]) & \" \xC2\xB7 \" & SELECTEDVALUE('Project'[Project Name])");
  // COUNTROWS gives a blank when nothing matches; adding 0 turns that into a visible 0.
  EXPECT_EQ(measures[10].expression, "CALCULATE(COUNTROWS('Activity'), 'Activity'[Is Critical] = TRUE()) + 0");
  // The selected run is stored in a variable first, so it is worked out in the outer context and
  // not again inside the filter that uses it.
  EXPECT_EQ(measures[34].expression,
            "VAR r = [Selected MC Run] RETURN CALCULATE(MAX('Monte Carlo Run'[Deterministic Confidence %]), "
            "'Monte Carlo Run'[Run Key] = r) / 100");
  // The column holds percentages as whole numbers and the format multiplies by 100, hence the
  // division in the expression: 80 becomes 0.8 and shows as 80%.
  EXPECT_EQ(measures[34].format_string, "0%");
  EXPECT_EQ(measures[43].expression,
            "VAR r = [Selected MC Run] RETURN CALCULATE(SUM('MC Finish Histogram'[Iterations in Bin]), "
            "'MC Finish Histogram'[Run Key] = r)");
  EXPECT_EQ(measures[26].expression, "COUNTROWS('Scenario')");
  EXPECT_EQ(measures[57].name, "Runs");
  EXPECT_EQ(measures[3].format_string, "dd mmm yyyy hh:nn");
  EXPECT_TRUE(measures[4].format_string.empty());
  std::set<std::string> names;
  for (const PbipMeasure& m : measures) {
    // insert reports false for a name already present. Measure names must be unique in the whole
    // model, not just within their table.
    EXPECT_TRUE(names.insert(m.name).second) << m.name;
    bool found = false;
    // A measure is attached by the table's label, so relabelling a table in the catalogue without
    // its measures is caught here.
    for (const auto& t : norvo::bi::bi_catalogue()) found = found || t.label == m.table;
    EXPECT_TRUE(found) << m.table;
  }
  // An apostrophe is doubled in the table name, and a closing bracket in the column name. "Cost
  // [k]" therefore ends in three brackets, two for its own and one that closes the reference; the
  // opening bracket stays single.
  EXPECT_EQ(dax_column_ref("Crew's Plan", "Cost [k]"), "'Crew''s Plan'[Cost [k]]]");
  EXPECT_EQ(dax_table_ref("Activity"), "'Activity'");
}

TEST(PbipSemanticModel, RelationshipLists) {
  const auto base = norvo::bi::pbi_model_relationships();
  ASSERT_EQ(base.size(), 20u);
  // One relationship picked out of the list by position; its id is a literal, so a change in how
  // ids are derived is noticed.
  EXPECT_EQ(tmdl_relationships_text(base.subspan(1, 1)),
            "relationship 4deb7cbc-a119-47fd-aa16-0e367d1dc21f\n"
            "\tfromColumn: Relationship.'Successor Key'\n"
            "\ttoColumn: Activity.'Activity Key'\n\n");
  const std::string module_text = tmdl_relationships_text(base);
  const auto module_lines = checker::tmdl_lines(module_text);
  // Four lines per relationship, 20 * 4 = 80: the heading, the two column lines and a blank. The
  // next check counts the lines with text, 20 * 3 = 60.
  EXPECT_EQ(module_lines.size(), 80u);
  EXPECT_EQ(std::count_if(module_lines.begin(), module_lines.end(), [](const auto& l) { return !l.empty(); }), 60);
  EXPECT_EQ(tmdl_relationships_text({}), "");

  const auto master = pbi_master_relationships();
  // One relationship for each of the 32 tables except Project. The module list has 20 and serves a
  // model without project keys.
  ASSERT_EQ(master.size(), 31u);
  const std::vector<std::string> expected_from = {"Relationship",
                                                  "Resource Assignment",
                                                  "Activity Code",
                                                  "Health Flag",
                                                  "Baseline Activity",
                                                  "Scenario Activity",
                                                  "MC Activity",
                                                  "MC Percentile",
                                                  "MC Finish Histogram",
                                                  "MC Milestone",
                                                  "MC Risk",
                                                  "MC Cost Histogram",
                                                  "MC Joint Sample",
                                                  "Resource Loading",
                                                  "WBS",
                                                  "Activity",
                                                  "Resource",
                                                  "Health Check",
                                                  "Baseline",
                                                  "Scenario",
                                                  "Simulation Run",
                                                  "Monte Carlo Run",
                                                  "Risk",
                                                  "Progress Update",
                                                  "Progress Curve",
                                                  "KPI",
                                                  "Float Distribution",
                                                  "Progress S-Curve",
                                                  "Upcoming Milestone",
                                                  "Risk Indicator",
                                                  "WBS Breakdown"};
  for (size_t i = 0; i < master.size(); ++i) {
    EXPECT_EQ(master[i].from_table, expected_from[i]) << i;
    // The first 14 are checked here by source table alone; the 17 from index 14 on must also join
    // Project Key to Project Key.
    if (i >= 14) {
      EXPECT_EQ(master[i].from_column, "Project Key");
      EXPECT_EQ(master[i].to_table, "Project");
      EXPECT_EQ(master[i].to_column, "Project Key");
    }
  }
  EXPECT_EQ(master[1].from_column, "Resource Key");
  EXPECT_TRUE(tmdl_relationships_text(master).ends_with(
      "\tfromColumn: 'WBS Breakdown'.'Project Key'\n\ttoColumn: Project.'Project Key'\n\n"));
  // Every table but Project reaches Project along exactly one chain.
  for (const auto& table : norvo::bi::bi_catalogue()) {
    if (table.label == "Project") continue;
    std::string_view at = table.label;
    int steps = 0;
    // The step limit ends the walk if relationships form a circle; the check after the loop then
    // fails, because the walk is not at Project.
    while (at != "Project" && steps < 10) {
      int out = 0;
      std::string_view next;
      for (const auto& r : master)
        if (r.from_table == at) {
          ++out;
          next = r.to_table;
        }
      // Zero would leave the table cut off from the project filter, and two or more would open
      // several paths to Project, which makes filtering ambiguous.
      ASSERT_EQ(out, 1) << at;
      at = next;
      ++steps;
    }
    EXPECT_EQ(at, "Project") << table.label;
  }
}

TEST(PbipSemanticModel, WholeModelsPassTheCheckerAndDifferOnlyWhereTheyShould) {
  const norvo::test_support::TempDir scratch;
  const fs::path& dir = scratch.path();
  // The same catalogue written in both forms, so the two folders can be compared file by file.
  const fs::path master = dir / "M.SemanticModel", module = dir / "P.SemanticModel";
  ASSERT_TRUE(pbip_write_semantic_model(master, "/data/powerbi/data/_all", true));
  ASSERT_TRUE(pbip_write_semantic_model(module, "/data/powerbi/data/1-2", false));

  const auto files = files_under(module);
  // 32 files for the tables and 6 others, among them definition.pbism, relationships.tmdl and
  // expressions.tmdl. A new table in the catalogue changes this count and the other places that
  // expect 32.
  ASSERT_EQ(files.size(), 32u + 6u);
  EXPECT_EQ(files, files_under(master));
  // Compared whole, so the two-space indent, the key order and the absence of a final newline are
  // fixed too.
  EXPECT_EQ(read_file_bytes(module / "definition.pbism"),
            "{\n  \"$schema\": \"https://developer.microsoft.com/json-schemas/fabric/item/semanticModel/"
            "definitionProperties/1.0.0/schema.json\",\n  \"settings\": {},\n  \"version\": \"4.0\"\n}");
  for (const fs::path& m : {master, module}) {
    const auto checked = checker::tmdl_check_model(m / "definition");
    EXPECT_EQ(checked.tables.size(), 32u);
    // Reports each problem on its own and goes on, so one run shows the full list for both models.
    for (const std::string& p : checked.problems) ADD_FAILURE() << m.filename() << ": " << p;
  }
  const auto checked = checker::tmdl_check_model(module / "definition");
  // The project key separates the two forms: the module model covers one project and has no such
  // column, while the master needs it to join its tables to Project.
  EXPECT_FALSE(checked.tables.at("Activity").columns.count("Project Key"));
  EXPECT_TRUE(checker::tmdl_check_model(master / "definition").tables.at("Activity").columns.count("Project Key"));

  for (const std::string& f : files) {
    const bool same = read_file_bytes(master / f) == read_file_bytes(module / f);
    // Table files differ by the project key, relationships by the list used, and expressions by
    // the data folder. These files are allowed to differ but not required to, so a table without a
    // difference does not fail.
    const bool may_differ = f.starts_with("definition/tables/") || f == "definition/relationships.tmdl" ||
                            f == "definition/expressions.tmdl";
    if (!may_differ) {
      EXPECT_TRUE(same) << f;
    }
  }
  EXPECT_EQ(read_file_bytes(master / "definition" / "expressions.tmdl"),
            tmdl_expressions_text("/data/powerbi/data/_all"));
  EXPECT_EQ(read_file_bytes(module / "definition" / "expressions.tmdl"),
            tmdl_expressions_text("/data/powerbi/data/1-2"));
  EXPECT_EQ(read_file_bytes(module / "definition" / "relationships.tmdl"),
            tmdl_relationships_text(norvo::bi::pbi_model_relationships()));

  // A second run gives byte-identical files; stale definition files go, files beside it stay.
  std::map<std::string, std::string> before;
  // Snapshot of the first run, compared byte by byte after the second.
  for (const std::string& f : files) before[f] = read_file_bytes(module / f);
  // One stray file inside the definition folder and one beside it: the rewrite clears the former
  // and must leave the latter, since files outside the definition may belong to the user.
  ASSERT_TRUE(norvo::pbip::pbip_write_file(module / "definition" / "tables" / "Stale.tmdl", "x"));
  ASSERT_TRUE(norvo::pbip::pbip_write_file(module / "beside.txt", "keep"));
  ASSERT_TRUE(pbip_write_semantic_model(module, "/data/powerbi/data/1-2", false));
  EXPECT_FALSE(fs::exists(module / "definition" / "tables" / "Stale.tmdl"));
  EXPECT_EQ(read_file_bytes(module / "beside.txt"), "keep");
  for (const std::string& f : files) EXPECT_EQ(read_file_bytes(module / f), before[f]) << f;
}

TEST(PbipSemanticModel, AModelFolderThatCannotBeMadeFails) {
  const norvo::test_support::TempDir scratch;
  const fs::path& dir = scratch.path();
  // A regular file stands where a parent folder is needed, so creating the model folder fails
  // whatever the permissions are.
  ASSERT_TRUE(norvo::pbip::pbip_write_file(dir / "file", "x"));
  auto st = pbip_write_semantic_model(dir / "file" / "X.SemanticModel", "/d", false);
  ASSERT_FALSE(st);
  // The error text is the system's own message for a path that runs through a file.
  EXPECT_EQ(st.error().text(), "Not a directory");
}
