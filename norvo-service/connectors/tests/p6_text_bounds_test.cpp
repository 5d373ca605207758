// Text no P6 source carries is bounded on its way from the P6 objects into the schedule, as for XER files:
// control characters the JSON of EPPM or the Integration API can hold are removed, a name far past P6's
// lengths is cut, each with a warning naming table, row and field; what P6 text does carry stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mapper_support.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/test_support/file_bytes.hpp"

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
  EXPECT_EQ(s->warnings[1], "TASK row 2, task_name: 1048576 control characters removed");
  for (std::size_t i = 2; i < s->warnings.size(); ++i)
    EXPECT_EQ(s->warnings[i].find("TASK row"), std::string::npos) << s->warnings[i];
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
  EXPECT_NE(
      std::find(s->warnings.begin(), s->warnings.end(), "PROJWBS row 2, wbs_name: cut from 1048576 to 4096 bytes"),
      s->warnings.end())
      << ::testing::PrintToString(s->warnings);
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
