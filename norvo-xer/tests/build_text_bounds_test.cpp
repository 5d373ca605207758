// Text no P6 export carries, bounded as the builder copies it: control characters removed, texts far past
// P6's lengths cut, each noted by table, row and field.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/text_bounds.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/table.hpp"
#include "support/crafted_texts.hpp"
#include "support/xer_text.hpp"

namespace norvo {
namespace {

using testing::build_tables;
using testing::kNuls;
using testing::printable;
using testing::TableText;

// The rows built below give their values by position, so a change in the order of these names has
// to be made in each row as well.
const std::vector<std::string> kTaskFields = {"task_id", "proj_id", "wbs_id", "task_code", "task_name", "guid"};
const std::vector<std::string> kWbsFields = {"wbs_id",   "proj_id",        "parent_wbs_id", "wbs_short_name",
                                             "wbs_name", "proj_node_flag", "seq_num"};

// A small project: two WBS nodes, three activities and a broken link, with the given texts in place.
std::vector<TableText> crafted(const std::string& wbs_name, const std::string& task_name,
                               const std::string& task_guid) {
  // Two faults are built in besides the given texts: the link type PR_XX is unknown, so the link
  // is skipped, and TASK has no clndr_id column, so all three activities lack a calendar. Both
  // show up in the expected warnings.
  return {
      {"PROJECT", {"proj_id", "proj_short_name"}, {{"1", "P"}}},
      {"PROJWBS", kWbsFields, {{"10", "1", "", "P", "Project", "Y", "1"}, {"11", "1", "10", "A", wbs_name, "N", "2"}}},
      {"TASK",
       kTaskFields,
       {{"100", "1", "11", "A100", "Start", "{G0}"},
        {"101", "1", "11", "A101", task_name, task_guid},
        {"102", "1", "11", "A102", "Finish", "{G2}"}}},
      {"TASKPRED", {"task_pred_id", "task_id", "pred_task_id", "pred_type"}, {{"1", "101", "100", "PR_XX"}}},
  };
}

TEST(TextBounds, CraftedNamesAreBoundedWithAWarningNamingTableRowAndField) {
  // The three texts cover a cut, a removal from the middle and a removal at both ends. The length
  // 6 is the two control bytes plus the four characters of {G1}.
  const Schedule s =
      build_tables(crafted(printable(std::size_t{1} << 20), "Pump " + kNuls + "house", std::string("\x01{G1}\x02", 6)));
  ASSERT_EQ(s.wbs.size(), 2u);
  ASSERT_EQ(s.activities.size(), 3u);
  // A cut keeps the start of the text, so the result must equal the first kNameBytes of the input.
  EXPECT_EQ(s.wbs[1].name, printable(std::size_t{1} << 20).substr(0, kNameBytes));
  // Removal closes the gap, and the space before the control characters remains. What is left is
  // ten bytes long, so the text is not also cut, although it was over a megabyte when it came in.
  EXPECT_EQ(s.activities[1].name, "Pump house");
  EXPECT_EQ(s.activities[1].guid, "{G1}");
  EXPECT_EQ(s.activities[0].name, "Start");
  // Rows are counted from 1 within their own table, and the clean rows beside them have no line.
  // The notes on bounding come before the totals for links and calendars.
  EXPECT_EQ(s.warnings, (std::vector<std::string>{
                            "decoded as utf-8",
                            "PROJWBS row 2, wbs_name: cut from 1048576 to 4096 bytes",
                            "TASK row 2, task_name: 1048576 control characters removed",
                            "TASK row 2, guid: 2 control characters removed",
                            "1 TASKPRED rows skipped (missing ids or unknown relationship type)",
                            "3 activities reference a calendar that is not in the file",
                        }));
}

TEST(TextBounds, EveryTextTheScheduleKeepsIsBounded) {
  // The length has to be given, since a string made from "\0" alone would end at the zero byte and
  // be empty.
  const std::string nul("\0", 1);
  const std::string marked = "x" + nul;
  // An activity with a control character in each text field it keeps, and the other tables likewise.
  const Schedule s = build_tables({
      {"PROJECT",
       {"proj_id", "proj_short_name", "critical_path_type", "guid"},
       {{"1", "P" + nul, "CT" + nul, "G" + nul}}},
      {"SCHEDOPTIONS", {"proj_id", "sched_float_type", "level" + nul}, {{"1", "FT" + nul, "L" + nul}}},
      {"CALENDAR", {"clndr_id", "clndr_name", "clndr_type"}, {{"5", "Cal" + nul, "CA" + nul}}},
      {"TASK",
       {"task_id", "proj_id", "task_code", "task_name", "duration_type", "complete_pct_type", "priority_type",
        "cstr_type", "cstr_type2", "guid"},
       {{"100", "1", "A" + nul, "N" + nul, "D" + nul, "C" + nul, "P" + nul, "CS_MSO" + nul, "CS" + nul, "G" + nul}}},
      {"RSRC", {"rsrc_id", "rsrc_short_name", "rsrc_name", "rsrc_type"}, {{"7", "R" + nul, "Rn" + nul, "RT" + nul}}},
      {"TASKRSRC", {"taskrsrc_id", "task_id", "rsrc_type"}, {{"8", "100", "RT" + nul}}},
      {"ACTVTYPE", {"actv_code_type_id", "actv_code_type", "actv_code_type_scope"}, {{"3", "T" + nul, "S" + nul}}},
      {"ACTVCODE",
       {"actv_code_id", "actv_code_type_id", "short_name", "actv_code_name"},
       {{"4", "3", "V" + nul, "D" + nul}}},
      {"UDFTYPE",
       {"udf_type_id", "table_name", "udf_type_label", "logical_data_type"},
       {{"6", "TASK" + nul, "L" + nul, "FT" + nul}}},
      {"UDFVALUE", {"udf_type_id", "fk_id", "udf_text"}, {{"6", "100", "U" + nul}}},
      {"PROJCOST", {"cost_item_id", "task_id", "cost_name"}, {{"9", "100", "E" + nul}}},
  });
  // Searching the whole payload for the escaped zero character also catches fields that have no
  // check of their own here.
  const std::string json = write_schedule_json(s);
  EXPECT_EQ(json.find("\\u0000"), std::string::npos) << json;
  // The constraint code is cleaned before it is looked up. With its zero byte still in place,
  // CS_MSO would not match a known code.
  EXPECT_EQ(s.activities.at(0).primary_constraint->kind, ConstraintKind::StartOn);
  // The column name held a zero byte as well. It is cleaned before it becomes a key, so the plain
  // name finds the entry.
  EXPECT_EQ(s.schedule_options.at(0).raw.at("level"), "L");
  // One warning per text, in file order: table by table, row by row, field by field.
  const std::vector<std::string> expected = {
      "PROJECT row 1, proj_short_name: 1 control characters removed",
      "PROJECT row 1, critical_path_type: 1 control characters removed",
      "PROJECT row 1, guid: 1 control characters removed",
      "SCHEDOPTIONS field 3 name: 1 control characters removed",
      "SCHEDOPTIONS row 1, sched_float_type: 1 control characters removed",
      "SCHEDOPTIONS row 1, level: 1 control characters removed",
      "CALENDAR row 1, clndr_name: 1 control characters removed",
      "CALENDAR row 1, clndr_type: 1 control characters removed",
      "TASK row 1, task_code: 1 control characters removed",
      "TASK row 1, task_name: 1 control characters removed",
      "TASK row 1, duration_type: 1 control characters removed",
      "TASK row 1, complete_pct_type: 1 control characters removed",
      "TASK row 1, priority_type: 1 control characters removed",
      "TASK row 1, cstr_type: 1 control characters removed",
      "TASK row 1, cstr_type2: 1 control characters removed",
      "TASK row 1, guid: 1 control characters removed",
      "RSRC row 1, rsrc_short_name: 1 control characters removed",
      "RSRC row 1, rsrc_name: 1 control characters removed",
      "RSRC row 1, rsrc_type: 1 control characters removed",
      "TASKRSRC row 1, rsrc_type: 1 control characters removed",
      "ACTVTYPE row 1, actv_code_type: 1 control characters removed",
      "ACTVTYPE row 1, actv_code_type_scope: 1 control characters removed",
      "ACTVCODE row 1, short_name: 1 control characters removed",
      "ACTVCODE row 1, actv_code_name: 1 control characters removed",
      "UDFTYPE row 1, table_name: 1 control characters removed",
      "UDFTYPE row 1, udf_type_label: 1 control characters removed",
      "UDFTYPE row 1, logical_data_type: 1 control characters removed",
      "UDFVALUE row 1, udf_text: 1 control characters removed",
      "PROJCOST row 1, cost_name: 1 control characters removed",
  };
  // The extra one is the encoding note at the front. This must be an ASSERT, because the range
  // taken below would run past the end of a shorter list.
  ASSERT_GE(s.warnings.size(), expected.size() + 1);
  // Warnings after the expected ones are not compared, so notes on missing references may follow.
  EXPECT_EQ(std::vector<std::string>(s.warnings.begin() + 1, s.warnings.begin() + 1 + expected.size()), expected);
}

TEST(TextBounds, HeaderTableNamesAndTheCountOfMany) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({std::to_string(i + 1), "1", "A", std::string("n\x01", 2)});
  // Explicit lengths keep the control bytes in the strings: "n" with one such byte is 2 long, and
  // NOTE with one is 5.
  std::string text = testing::xer_text(
      {{"TASK", {"task_id", "proj_id", "task_code", "task_name"}, rows}, {std::string("NOTE\x02", 5), {"x"}, {{"1"}}}});
  // The first "admin" in the text is the user name in the header. Replacing it in the finished
  // text puts a control byte into a value that the table rows cannot reach.
  text.replace(text.find("admin"), 5, std::string("ad\x03min", 6));
  const Schedule s = testing::build_text(text);
  // All sixty names must be clean, although not all of them are listed: the limit applies to the
  // warnings, never to the bounding.
  for (const Activity& a : s.activities) EXPECT_EQ(a.name, "n");
  EXPECT_EQ(s.source.export_user, "admin");
  EXPECT_EQ(s.tables.at(1).name, "NOTE");
  // The header, 60 activity names and a table name: the first 50 in file order, then a count of the rest.
  ASSERT_GE(s.warnings.size(), 1u + kListedBoundedTexts + 1u);
  EXPECT_EQ(s.warnings[1], "ERMHDR value 4: 1 control characters removed");
  EXPECT_EQ(s.warnings[2], "TASK row 1, task_name: 1 control characters removed");
  // The header takes the first of the fifty places, so the last one goes to activity row 49.
  EXPECT_EQ(s.warnings[50], "TASK row 49, task_name: 1 control characters removed");
  // There are 62 bounded texts: one header value, sixty names and one table name. Fifty are
  // listed, which leaves rows 50 to 60 and the table name, twelve in all.
  EXPECT_EQ(s.warnings[51],
            "12 more texts held control characters or were far longer than P6 allows, and were bounded alike");
}

// The warnings other than the decoding and the references to what the file lacks.
std::vector<std::string> bound_warnings(const Schedule& s) {
  std::vector<std::string> out;
  // The loop starts at 1 to pass over the encoding note. The activities in these tests have no
  // calendar or WBS node, so the lines with " reference a " would otherwise turn up in every case.
  for (std::size_t i = 1; i < s.warnings.size(); ++i)
    if (s.warnings[i].find(" reference a ") == std::string::npos) out.push_back(s.warnings[i]);
  return out;
}

TEST(TextBounds, ActivityIdsThatBoundingMakesEqualInOneProjectAreNamedTogether) {
  // This text is exactly as long as the limit, so it is kept whole, and one more character brings
  // it to 1025 bytes and gets it cut. The cases below build on that.
  const std::string a = std::string(kCodeBytes, 'A');  // the part of a long Activity ID that is kept
  const std::string nul("\0", 1);
  const std::string cut_a = "TASK row 1, task_code: cut from 1025 to 1024 bytes";
  const std::string cut_b = "TASK row 2, task_code: cut from 1025 to 1024 bytes";
  // The message names its two rows, so this text fits only cases in which rows 1 and 2 clash.
  const std::string made_equal =
      "TASK row 1, task_code and TASK row 2, task_code: two Activity IDs of one project "
      "became equal when bounded";
  struct Case {
    std::string what;
    std::vector<std::vector<std::string>> rows;  // task_id, proj_id, task_code
    std::vector<std::string> warnings;
  };
  // A pair is reported only if its ids differed in the file, are equal after bounding and belong
  // to one project. In "cut to another's whole ID" the first id is at the limit and has no cut of
  // its own. In "cut apart" 1023 letters are followed by "xy" or "yx", so the byte at the limit
  // still tells the two apart.
  const Case cases[] = {
      {"cut alike", {{"1", "7", a + "x"}, {"2", "7", a + "y"}}, {cut_a, cut_b, made_equal}},
      {"cut to another's whole ID", {{"1", "7", a}, {"2", "7", a + "y"}}, {cut_b, made_equal}},
      {"control character removed",
       {{"1", "7", "A1"}, {"2", "7", "A" + nul + "1"}},
       {"TASK row 2, task_code: 1 control characters removed", made_equal}},
      {"in two projects", {{"1", "7", a + "x"}, {"2", "8", a + "y"}}, {cut_a, cut_b}},
      // The file wrote them equal: the cut did not make them so.
      {"written equal", {{"1", "7", a + "x"}, {"2", "7", a + "x"}}, {cut_a, cut_b}},
      {"cut apart", {{"1", "7", a.substr(1) + "xy"}, {"2", "7", a.substr(1) + "yx"}}, {cut_a, cut_b}},
      // A row that gives no activity is neither bounded nor compared.
      {"no activity", {{"1", "7", a + "x"}, {"", "7", a + "y"}}, {cut_a}},
      // Each row is named with the first of its ID.
      {"three",
       {{"1", "7", a + "x"}, {"2", "7", a + "y"}, {"3", "7", a + "z"}},
       {cut_a, cut_b, "TASK row 3, task_code: cut from 1025 to 1024 bytes", made_equal,
        "TASK row 1, task_code and TASK row 3, task_code: two Activity IDs of one project became equal when bounded"}},
  };
  for (const Case& c : cases) {
    const Schedule s = build_tables({{"TASK", {"task_id", "proj_id", "task_code"}, c.rows}});
    // The whole filtered list is compared, so a case that expects no clash also fails if one is
    // reported. The name of the case is printed because they all share this line.
    EXPECT_EQ(bound_warnings(s), c.warnings) << c.what;
  }

  // Many: the first fifty pairs, then a count.
  std::vector<std::vector<std::string>> rows;
  // Each id is the full limit plus a number, so all sixty differ in the file and become the same
  // text once cut.
  for (int i = 0; i < 60; ++i) rows.push_back({std::to_string(i + 1), "7", a + std::to_string(i)});
  const std::vector<std::string> w =
      bound_warnings(build_tables({{"TASK", {"task_id", "proj_id", "task_code"}, rows}}));
  // There are two blocks, each with fifty lines and one count: first the cut texts, then the
  // pairs. That makes 2 * 51 = 102 lines.
  ASSERT_EQ(w.size(), 2 * (kListedBoundedTexts + 1));
  // Sixty texts were cut and fifty are listed, which leaves ten for the count.
  EXPECT_EQ(w[kListedBoundedTexts],
            "10 more texts held control characters or were far longer than P6 allows, and were bounded alike");
  EXPECT_EQ(
      w[kListedBoundedTexts + 1],
      "TASK row 1, task_code and TASK row 2, task_code: two Activity IDs of one project became equal when bounded");
  // This is the fiftieth pair. Each clash is reported against row 1, so the fiftieth names row 51.
  EXPECT_EQ(w[2 * kListedBoundedTexts],
            "TASK row 1, task_code and TASK row 51, task_code: two Activity IDs of one project became equal when "
            "bounded");
  // Sixty equal ids give 59 pairs, since row 1 has no earlier row to clash with. Fifty are listed
  // and nine remain.
  EXPECT_EQ(w.back(), "9 more pairs of Activity IDs of one project became equal when bounded");
}

// Nothing a real export carries is changed: no text of the exports is bounded.
TEST(TextBounds, RealExportsAreLeftAsTheyAre) {
  const std::filesystem::path dir(NORVO_FIXTURES_DIR);
  // One of the three files stands for the whole set. Without it the test is skipped, not failed,
  // so a machine that lacks the exports can still run the suite.
  if (!std::filesystem::exists(dir / "wk2.xer")) {
    GTEST_SKIP() << "the P6 fixtures are not here: " << dir;
  }
  for (const char* name : {"takt.xer", "wk2.xer", "rates.xer"}) {
    const Schedule s = testing::build_text(test_support::read_file_bytes(dir / name));
    for (const std::string& w : s.warnings) {
      // These two searches rely on the wording of the bounding notes: the first finds a removal,
      // the second the end of a line such as "cut from 1025 to 1024 bytes". If that wording
      // changes, the searches must change with it, or they will no longer find anything.
      EXPECT_EQ(w.find("control characters removed"), std::string::npos) << name << ": " << w;
      EXPECT_EQ(w.find(" bytes"), std::string::npos) << name << ": " << w;
    }
  }
}

}  // namespace
}  // namespace norvo
