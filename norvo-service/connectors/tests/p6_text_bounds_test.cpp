// Text no P6 source carries is bounded on its way from the P6 objects into the schedule, as for XER files:
// control characters the JSON of EPPM or the Integration API can hold are removed, a name far past P6's
// lengths is cut, each with a warning naming the P6 object and its field as the source gives them (never
// the XER table the mapper wrote); what P6 text does carry stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mapper_support.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/text/text_bounds.hpp"

namespace norvo::connectors {
namespace {

using testing::row;

// Letters and digits, which XML text holds as they are.
std::string printable(std::size_t n) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s.push_back(kChars[i * 7 % 62]);
  return s;
}

TEST(P6TextBounds, ObjectsFromTheApisAreBoundedLikeXerTables) {
  P6ObjectSet set = testing::one_project();
  const std::string nuls(std::size_t{1} << 20, '\0');
  set.activities.push_back(row({{"ObjectId", "100"}, {"ProjectObjectId", "7"}, {"Id", "A100"}, {"Name", "Pour"}}));
  set.activities.push_back(
      row({{"ObjectId", "101"}, {"ProjectObjectId", "7"}, {"Id", "A101"}, {"Name", "Pump " + nuls + "house"}}));
  // Tab, line feed and carriage return are text P6 holds.
  set.activities.push_back(
      row({{"ObjectId", "102"}, {"ProjectObjectId", "7"}, {"Id", "A102"}, {"Name", "Line 1\r\nLine\t2"}}));
  auto s = p6_objects_to_schedule(set, P6SourceText{"eppm", std::nullopt, "P6 EPPM REST API"});
  ASSERT_TRUE(s.ok()) << s.error().text();
  ASSERT_EQ(s->activities.size(), 3u);
  EXPECT_EQ(s->activities[0].name, "Pour");
  EXPECT_EQ(s->activities[1].name, "Pump house");
  EXPECT_EQ(s->activities[2].name, "Line 1\r\nLine\t2");
  ASSERT_GE(s->warnings.size(), 2u);
  EXPECT_EQ(s->warnings[0], "read from P6 EPPM REST API");
  EXPECT_EQ(s->warnings[1], "Activity 2, Name: 1048576 control characters removed");
  for (std::size_t i = 2; i < s->warnings.size(); ++i)
    EXPECT_EQ(s->warnings[i].find("Activity "), std::string::npos) << s->warnings[i];
}

TEST(P6TextBounds, AP6XmlNameFarPastP6sLengthIsCut) {
  const std::string name = printable(std::size_t{1} << 20);
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<APIBusinessObjects><Project><ObjectId>7</ObjectId>"
      "<Id>P-1</Id><Name>Plant</Name><WBSObjectId>70</WBSObjectId>"
      "<WBS><ObjectId>71</ObjectId><ProjectObjectId>7</ProjectObjectId><Code>W</Code><Name>" +
      name +
      "</Name></WBS>"
      "<Activity><ObjectId>100</ObjectId><ProjectObjectId>7</ProjectObjectId><WBSObjectId>71</WBSObjectId>"
      "<Id>A100</Id><Name>Pour</Name></Activity></Project></APIBusinessObjects>";
  auto s = read_p6xml_schedule(xml, "plan.xml");
  ASSERT_TRUE(s.ok()) << s.error().text();
  const WbsNode* node = nullptr;
  for (const WbsNode& n : s->wbs)
    if (n.id == 71) node = &n;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name.size(), 4096u);
  EXPECT_EQ(node->name, name.substr(0, 4096));
  EXPECT_NE(std::find(s->warnings.begin(), s->warnings.end(), "WBS 1, Name: cut from 1048576 to 4096 bytes"),
            s->warnings.end())
      << ::testing::PrintToString(s->warnings);
}

// The warnings of the texts bounded in a P6 XML file: those that are neither the reader's first note nor
// the reference checks'.
std::vector<std::string> xml_bound_warnings(const std::string& objects) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<APIBusinessObjects>"
      "<Calendar><ObjectId>1</ObjectId><Name>Standard</Name><Type>Global</Type></Calendar>" +
      objects + "</APIBusinessObjects>";
  auto s = read_p6xml_schedule(xml, "plan.xml");
  EXPECT_TRUE(s.ok()) << s.error().text();
  std::vector<std::string> out;
  if (!s.ok()) return out;
  for (const std::string& w : s->warnings)
    if (w.find(" bounded") != std::string::npos || w.find("removed") != std::string::npos ||
        w.find(" bytes") != std::string::npos)
      out.push_back(w);
  return out;
}

std::string project(const std::string& id, const std::string& name, const std::string& inside) {
  return "<Project><ObjectId>7</ObjectId><Id>" + id + "</Id><Name>" + name + "</Name>" + inside + "</Project>";
}

std::string activity(int object_id, const std::string& id, const std::string& name) {
  return "<Activity><ObjectId>" + std::to_string(object_id) + "</ObjectId><ProjectObjectId>7</ProjectObjectId><Id>" +
         id + "</Id><Name>" + name + "</Name></Activity>";
}

TEST(P6TextBounds, TheWarningsOfAP6XmlFileNameItsElementsAndFields) {
  const std::string id = printable(kCodeBytes);  // the part of a long Activity ID that is kept
  const std::string nel = "\xC2\x85";            // U+0085, a C1 control XML 1.0 lets a text hold
  struct Case {
    std::string what;
    std::string objects;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"activity name",
       project("P", "Plant", activity(100, "A1", "Pour") + activity(101, "A2", "Pump" + nel + "house")),
       {"Activity 2, Name: 1 control characters removed"}},
      {"activity id",
       project("P", "Plant", activity(100, id + "x", "Pour")),
       {"Activity 1, Id: cut from 1025 to 1024 bytes"}},
      // The project's Id and Name also name its own element of the WBS tree.
      {"project",
       project("P" + nel + "1", "Pl" + nel + "ant", ""),
       {"Project 1, Id: 1 control characters removed", "Project 1, Name: 1 control characters removed"}},
      {"wbs, resource, code and expense",
       // A NEL at either end is white space, which the mapper trims; inside a text it is removed.
       "<Resource><ObjectId>9</ObjectId><Id>R" + nel + "1</Id><Name>Cr" + nel + "ew</Name></Resource>" +
           "<ActivityCodeType><ObjectId>5</ObjectId><Name>Ph" + nel + "ase</Name><Scope>Global</Scope>" +
           "<ActivityCode><ObjectId>50</ObjectId><CodeTypeObjectId>5</CodeTypeObjectId><CodeValue>F" + nel +
           "1</CodeValue><Description>Fi" + nel + "rst</Description></ActivityCode></ActivityCodeType>" +
           project("P", "Plant",
                   "<WBS><ObjectId>71</ObjectId><ProjectObjectId>7</ProjectObjectId><Code>W" + nel +
                       "1</Code><Name>Works</Name></WBS>" + activity(100, "A1", "Pour") +
                       "<ActivityExpense><ObjectId>600</ObjectId><ActivityObjectId>100</ActivityObjectId>" +
                       "<ExpenseItem>Hi" + nel + "re</ExpenseItem></ActivityExpense>"),
       {"WBS 1, Code: 1 control characters removed", "Resource 1, Id: 1 control characters removed",
        "Resource 1, Name: 1 control characters removed", "ActivityCodeType 1, Name: 1 control characters removed",
        "ActivityCode 1, CodeValue: 1 control characters removed",
        "ActivityCode 1, Description: 1 control characters removed",
        "ActivityExpense 1, ExpenseItem: 1 control characters removed"}},
      // Two Activity IDs the cut makes equal are named together, as the file names them.
      {"activity ids made equal",
       project("P", "Plant",
               activity(100, "A1", "Pour") + activity(101, id + "x", "Cure") + activity(102, id + "y", "Strip")),
       {"Activity 2, Id: cut from 1025 to 1024 bytes", "Activity 3, Id: cut from 1025 to 1024 bytes",
        "Activity 2, Id and Activity 3, Id: two Activity IDs of one project became equal when bounded"}},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_bound_warnings(c.objects), c.warnings) << c.what;
}

TEST(P6TextBounds, TheRealP6XmlExportIsLeftAsItIs) {
  const std::filesystem::path path = std::filesystem::path(NORVO_FIXTURES_DIR) / "rates.xml";
  if (!std::filesystem::exists(path)) {
    GTEST_SKIP() << "the P6 fixtures are not here: " << path;
  }
  auto s = read_p6xml_schedule(test_support::read_file_bytes(path), "rates.xml");
  ASSERT_TRUE(s.ok()) << s.error().text();
  for (const std::string& w : s->warnings) {
    EXPECT_EQ(w.find("control characters removed"), std::string::npos) << w;
    EXPECT_EQ(w.find(" bytes"), std::string::npos) << w;
  }
}

}  // namespace
}  // namespace norvo::connectors
