// progress_forecast through the command entry: the baseline reference, the other loaded updates of
// the project, and the errors.
#include <filesystem>

#include "command_support.hpp"
#include "xer_copy.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

class ProgressCommandTest : public CommandTest {
 protected:
  Json import(const fs::path& path) { return ok("import_xer_path", {{"path", path.string()}}); }
  static Json args(const Json& imported, const std::string& ref) {
    return {{"datasetId", imported["datasetId"]}, {"projectId", imported["projects"][0]["id"]}, {"baselineRef", ref}};
  }
  static std::string ref_of(const Json& imported) {
    return "ds:" + std::to_string(imported["datasetId"].get<int64_t>()) + ":" +
           std::to_string(imported["projects"][0]["id"].get<int64_t>());
  }
};

TEST_F(ProgressCommandTest, TaktAgainstItselfThenWithALaterUpdate) {
  const fs::path file = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!fs::exists(file)) GTEST_SKIP() << "the P6 fixtures are not here: " << file;
  const Json first = import(file);
  Json r = ok("progress_forecast", args(first, ref_of(first)));
  EXPECT_EQ(r.size(), 20u);
  EXPECT_EQ(r["current"].size(), 19u);
  EXPECT_EQ(r["measure"], "hours");  // takt carries no costs
  ASSERT_EQ(r["updates"].size(), 1u);
  ASSERT_EQ(r["notes"].size(), 2u);
  EXPECT_EQ(r["matched"], 25);
  EXPECT_EQ(r["unmatchedCurrent"], 0);
  EXPECT_EQ(r["months"].size(), r["baselineCurve"].size());
  EXPECT_TRUE(r["cv"].is_null());

  // A later update of the same project: a copy with a later data date and one more activity.
  testing::XerCopy copy(core::testing::read_file_bytes(file));
  ASSERT_TRUE(copy.set("PROJECT", "368", "last_recalc_date", "2021-12-15 00:00"));
  ASSERT_TRUE(copy.duplicate("TASK", "37920", {{"task_id", "37999"}, {"task_code", "A1260"}, {"guid", "NorvoAdded"}}));
  const Json later = import(write_file("takt-later.xer", copy.text()));
  r = ok("progress_forecast", args(later, ref_of(first)));
  ASSERT_EQ(r["updates"].size(), 2u);
  EXPECT_EQ(r["updates"][1]["isCurrent"], true);  // the later data date sorts last
  EXPECT_EQ(r["updates"][0]["isCurrent"], false);
  EXPECT_EQ(r["unmatchedCurrent"], 1);
  EXPECT_EQ(r["notes"].size(), 1u);
  EXPECT_EQ(r["current"]["dataDate"], "2021-12-15T00:00:00");
  // Asked again from the first import: the later one is found through the remembered keys.
  r = ok("progress_forecast", args(first, ref_of(first)));
  EXPECT_EQ(r["updates"].size(), 2u);
}

TEST_F(ProgressCommandTest, Errors) {
  const fs::path file = fs::path(NORVO_FIXTURES_DIR) / "takt.xer";
  if (!fs::exists(file)) GTEST_SKIP() << "the P6 fixtures are not here: " << file;
  const Json first = import(file);
  EXPECT_EQ(fails("progress_forecast", args(first, "nonsense")), "invalid version reference 'nonsense'");
  Json missing = args(first, ref_of(first));
  missing.erase("baselineRef");
  EXPECT_EQ(fails("progress_forecast", missing), "missing argument 'baselineRef'");
}

}  // namespace
}  // namespace norvo::commands
