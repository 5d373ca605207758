/*
 * Runs pbip_preselect_project over report folders written to a temporary directory and compares
 * the visual files before and after. A file qualifies when its visual carries the project sync
 * group and has a usable shape; its general object is then replaced and the file rewritten. The
 * remaining files must keep their exact bytes, and the returned count covers rewritten files only.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/report/preselect.hpp"
#include "report_test_support.hpp"
#include "test_support.hpp"

namespace norvo::pbip {
namespace {

namespace fs = std::filesystem;
using core::testing::TempDir;
using nlohmann::json;
using test_support::read_file_bytes;
using testing::write_text;

fs::path visual_file(const fs::path& report, const char* page, const char* visual) {
  return report / "definition" / "pages" / page / "visuals" / visual / "visual.json";
}

// objects is the inside of the JSON object, without its braces, so a case can replace the default
// selection with other members.
std::string selector(const char* group, const char* objects = R"("selection":[{"properties":{"x":1}}])") {
  return std::string(R"({"name":"s","visual":{"objects":{)") + objects + R"(},"syncGroup":{"groupName":")" + group +
         R"(","fieldChanges":true},"visualType":"slicer"}})";
}

// Each at() throws when a step is missing, so a file of the wrong shape fails the test instead of
// yielding an empty text.
std::string literal_of(const json& doc) {
  return doc.at("visual")
      .at("objects")
      .at("general")
      .at(0)
      .at("properties")
      .at("filter")
      .at("filter")
      .at("Where")
      .at(0)
      .at("Condition")
      .at("In")
      .at("Values")
      .at(0)
      .at(0)
      .at("Literal")
      .at("Value")
      .get<std::string>();
}

TEST(PbipPreselect, RewritesOnlyTheProjectSelectors) {
  TempDir dir;
  const fs::path report = dir.path() / "M.Report";
  // The group name must match in case and spacing, so p1/b and p1/c stay as they are. In p2/c the
  // existing general entry is replaced whole, in p2/d the missing objects member is created, and
  // p2/e is well-formed JSON that holds only nested arrays.
  const struct {
    const char* page;
    const char* visual;
    std::string text;
    bool changed;
  } files[] = {
      {"p1", "a", selector("norvo-project"), true},
      {"p1", "b", selector("Norvo-Project"), false},
      {"p1", "c", selector(" norvo-project"), false},
      {"p1", "d", R"({"visual":{"visualType":"card"}})", false},
      {"p2", "a", selector("norvo-project") + "\n\t x", false},  // text after the document
      {"p2", "b", "{not json", false},
      {"p2", "c", selector("norvo-project", R"("general":[{"properties":{"filter":{},"other":1}}])"), true},
      {"p2", "d", R"({"visual":{"syncGroup":{"groupName":"norvo-project"}}})", true},
      {"p2", "e", std::string(200, '[') + std::string(200, ']'), false},
      // "objects" that is not an object is never written by this program: left as it is.
      {"p2", "f", R"({"visual":{"objects":[1],"syncGroup":{"groupName":"norvo-project"}}})", false},
  };
  for (const auto& f : files) write_text(visual_file(report, f.page, f.visual), f.text);
  fs::create_directories(report / "definition" / "pages" / "p3");    // a page without visuals
  write_text(report / "definition" / "pages" / "pages.json", "{}");  // an entry that is not a folder

  const Result<size_t> count = pbip_preselect_project(report, "River's Edge");
  ASSERT_TRUE(count) << count.error().text();
  // The three are p1/a, p2/c and p2/d. Files that do not parse are skipped and do not turn the
  // result into an error.
  EXPECT_EQ(*count, 3u);
  for (const auto& f : files) {
    const std::string now = read_file_bytes(visual_file(report, f.page, f.visual));
    if (!f.changed) {
      EXPECT_EQ(now, f.text) << f.page << "/" << f.visual;
      continue;
    }
    const json doc = json::parse(now);
    EXPECT_EQ(literal_of(doc), "'River''s Edge'") << f.page << "/" << f.visual;
    // A single entry shows that general was replaced, not added to, which matters for p2/c because
    // it already had one.
    EXPECT_EQ(doc.at("visual").at("objects").at("general").size(), 1u);
    EXPECT_FALSE(doc.at("visual").at("objects").at("general").at(0).at("properties").contains("other"));
    EXPECT_EQ(now, *pbip_json_text(doc));  // written back in the project's JSON form
  }
  const json first = json::parse(read_file_bytes(visual_file(report, "p1", "a")));
  // Members beside general survive the rewrite, as does the rest of the sync group.
  EXPECT_EQ(first.at("visual").at("objects").at("selection").dump(), R"([{"properties":{"x":1}}])");
  EXPECT_EQ(first.at("visual").at("syncGroup").at("fieldChanges"), true);

  // Preselecting the same project again still rewrites the selectors.
  EXPECT_EQ(*pbip_preselect_project(report, "River's Edge"), 3u);
  EXPECT_EQ(literal_of(json::parse(read_file_bytes(visual_file(report, "p1", "a")))), "'River''s Edge'");
}

TEST(PbipPreselect, ReportWithoutPagesChangesNothing) {
  TempDir dir;
  // A missing report folder is a success with a count of 0, not an error. The same holds for a
  // definition folder without pages, even when the project name is empty.
  const Result<size_t> none = pbip_preselect_project(dir.path() / "Missing.Report", "A");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
  fs::create_directories(dir.path() / "R.Report" / "definition");
  EXPECT_EQ(*pbip_preselect_project(dir.path() / "R.Report", ""), 0u);
}

}  // namespace
}  // namespace norvo::pbip
