// A crafted export with a name no P6 export holds is imported and shown within its size: the import
// bounds the name and says where it was, and the schedule view that follows is smaller than the file.
#include <random>

#include "command_support.hpp"

namespace norvo::commands {
namespace {

using testing::CommandTest;

// A small export: one project, two WBS nodes, three activities, with the texts given in place.
std::string crafted_xer(const std::string& wbs_name, const std::string& task_name) {
  std::string s = "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n";
  s += "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tP\n";
  s += "%T\tPROJWBS\n%F\twbs_id\tproj_id\tparent_wbs_id\twbs_short_name\twbs_name\tproj_node_flag\n";
  s += "%R\t10\t1\t\tP\tPlant\tY\n%R\t11\t1\t10\tA\t" + wbs_name + "\tN\n";
  s += "%T\tTASK\n%F\ttask_id\tproj_id\twbs_id\ttask_code\ttask_name\n";
  s += "%R\t100\t1\t11\tA100\tStart\n%R\t101\t1\t11\tA101\t" + task_name + "\n%R\t102\t1\t11\tA102\tFinish\n";
  s += "%E\n";
  return s;
}

class CraftedTextTest : public CommandTest {
 protected:
  // Imports the text; the import's reply.
  Json import(const std::string& bytes) {
    file_bytes_ = bytes.size();
    return ok("import_xer_path", {{"path", write_file("crafted.xer", bytes).string()}});
  }
  // The schedule view's reply text.
  std::string view_text(const Json& imported) {
    auto reply = service_reply(*service_, shell_, "schedule_view",
                               {{"datasetId", imported["datasetId"]}, {"projectId", imported["projects"][0]["id"]}});
    EXPECT_TRUE(reply.ok()) << (reply ? "" : reply.error().text());
    return reply ? std::move(*reply).text() : std::string();
  }

  std::size_t file_bytes_ = 0;
};

TEST_F(CraftedTextTest, ANameOfNulsIsImportedAndShownWithoutThem) {
  const Json imported = import(crafted_xer("Area", "Pump " + std::string(std::size_t{1} << 20, '\0') + "house"));
  const Json& warnings = imported["warnings"];
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "TASK row 2, task_name: 1048576 control characters removed"),
            warnings.end())
      << warnings.dump();
  const std::string text = view_text(imported);
  EXPECT_LT(text.size(), file_bytes_);
  EXPECT_EQ(text.find("\\u0000"), std::string::npos);
  const Json view = Json::parse(text);
  EXPECT_EQ(view["activities"][1]["name"], "Pump house");
}

TEST_F(CraftedTextTest, ALongPrintableNameIsCutAndTheViewStaysSmall) {
  std::mt19937_64 rng(7);
  std::string name;
  while (name.size() < (std::size_t{1} << 20)) name.push_back(static_cast<char>(' ' + rng() % 95));
  const Json imported = import(crafted_xer(name, "Pump"));
  const Json& warnings = imported["warnings"];
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), "PROJWBS row 2, wbs_name: cut from 1048576 to 4096 bytes"),
            warnings.end())
      << warnings.dump();
  const std::string text = view_text(imported);
  // The bounded name, escaped, is the bulk of the view: far below the file.
  EXPECT_LT(text.size(), file_bytes_ / 64);
  const Json view = Json::parse(text);
  EXPECT_EQ(view["wbs"][1]["name"], name.substr(0, 4096));
}

}  // namespace
}  // namespace norvo::commands
