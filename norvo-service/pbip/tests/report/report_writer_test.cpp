/*
 * Exports whole report folders into temporary directories with pbip_write_report, then reads the
 * files back to check folder names, page order, registered resources and error reporting. A page
 * or visual is found on disk through its key: pbip_page_key or pbip_visual_key gives a readable
 * path-like string, and pbi_object_id turns that into the folder name. Several tests export twice
 * into the same folder, because what a second export replaces and what it leaves behind is part of
 * the behaviour under test. The sprites and the logo are checked without an export, by decoding
 * the start of the PNG bytes.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/report/furniture.hpp"
#include "norvo/pbip/report/images.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "norvo/pbip/report/report_writer.hpp"
#include "report_test_support.hpp"
#include "test_support.hpp"

namespace norvo::pbip {
namespace {

namespace fs = std::filesystem;
using core::testing::TempDir;
using nlohmann::json;
using test_support::read_file_bytes;

json read_json(const fs::path& p) { return json::parse(read_file_bytes(p)); }

// Counts direct children, files and folders alike, without descending. A missing folder throws,
// which gtest reports as a failure of the running test.
size_t entries(const fs::path& folder) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

PageSpec plain_page(std::string name, std::string module) {
  PageSpec p;
  p.name = std::move(name);
  // Built from p.name, because the parameter has already been moved from.
  p.display_name = "Page " + p.name;
  p.module = std::move(module);
  return p;
}

// Gives "name:type" strings in file order, so one vector comparison checks the content, the types
// and the order. The list is read from the second resource package, and at() throws if the report
// has fewer than two.
std::vector<std::string> registered_items(const fs::path& report) {
  std::vector<std::string> out;
  const json doc = read_json(report / "definition" / "report.json");
  for (const json& item : doc.at("resourcePackages").at(1).at("items")) {
    out.push_back(item.at("name").get<std::string>() + ":" + item.at("type").get<std::string>());
  }
  return out;
}

// Width, height, bit depth and colour type from a PNG's IHDR chunk.
struct PngHeader {
  // The zero defaults are also the answer for bytes that are no PNG, so such input fails the size
  // comparisons instead of reading out of range.
  uint32_t width = 0, height = 0;
  int depth = 0, colour = 0;
};
PngHeader png_header(const std::string& bytes) {
  auto u32 = [&](size_t at) {
    // PNG integers are big-endian. The cast to uint8_t comes first because char may be signed:
    // 1020 is stored as 00 00 03 FC, and FC widened as a negative char would set the upper bits of
    // the result.
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
  };
  // 33 bytes cover the signature (8) and a full IHDR chunk: length 4, type 4, data 13, checksum 4.
  // The size test must come first, since compare at offset 12 throws on a shorter string.
  if (bytes.size() < 33 || bytes.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {};
  }
  // The IHDR data starts at offset 16, after the signature, the chunk length and the chunk type.
  return {u32(16), u32(20), uint8_t(bytes[24]), uint8_t(bytes[25])};
}

TEST(PbipReportWriter, ObjectNamesOfPagesAndVisuals) {
  TempDir dir;
  const fs::path report = dir.path() / "R.Report";
  std::vector<PageSpec> pages{plain_page("overview", "project-overview"), plain_page("schedule", "schedule-explorer")};
  ASSERT_TRUE(pbip_write_report(report, "R.SemanticModel", pages, std::nullopt));
  const fs::path pages_dir = report / "definition" / "pages";
  // The folder names are written out as literals, so a change of the key format or of the hashing
  // shows up here even if the writer and the id function change together. Changed ids would give
  // existing pages new folders.
  const struct {
    std::string key;
    fs::path file;
  } cases[] = {
      {pbip_page_key(pages[0]), pages_dir / "1435be288cf9d28fe39c" / "page.json"},
      {pbip_visual_key(pages[0], 0),
       pages_dir / "1435be288cf9d28fe39c" / "visuals" / "7a20be7ba4f5695e791b" / "visual.json"},
      {pbip_page_key(pages[1]), pages_dir / "dcfda646a1b70d636741" / "page.json"},
  };
  EXPECT_EQ(cases[0].key, "page/overview/project-overview");
  EXPECT_EQ(cases[1].key, "visual/overview/project-overview/0");
  EXPECT_EQ(cases[2].key, "page/schedule/schedule-explorer");
  for (const auto& c : cases) EXPECT_TRUE(fs::is_regular_file(c.file)) << c.key;
  EXPECT_EQ(read_json(pages_dir / "pages.json").at("pageOrder"),
            json::array({"1435be288cf9d28fe39c", "dcfda646a1b70d636741"}));
  EXPECT_EQ(read_json(pages_dir / "pages.json").at("activePageName"), "1435be288cf9d28fe39c");
  EXPECT_EQ(read_json(cases[1].file).at("name"), "7a20be7ba4f5695e791b");
  EXPECT_EQ(read_json(report / "definition.pbir").at("datasetReference").at("byPath").at("path"), "../R.SemanticModel");

  // The same pages give the same folders again; a second export replaces the definition folder.
  fs::create_directories(pages_dir / "stale");
  ASSERT_TRUE(pbip_write_report(report, "R.SemanticModel", pages, std::nullopt));
  EXPECT_FALSE(fs::exists(pages_dir / "stale"));
  EXPECT_TRUE(fs::is_regular_file(cases[1].file));
}

TEST(PbipReportWriter, EmptyPageListGivesNoActivePage) {
  TempDir dir;
  const fs::path report = dir.path() / "E.Report";
  ASSERT_TRUE(pbip_write_report(report, "E.SemanticModel", {}, std::nullopt));
  const json pages = read_json(report / "definition" / "pages" / "pages.json");
  EXPECT_EQ(pages.at("pageOrder"), json::array());
  EXPECT_FALSE(pages.contains("activePageName"));
  // The one entry is pages.json itself, so no page folder was made.
  EXPECT_EQ(entries(report / "definition" / "pages"), 1u);
  EXPECT_EQ(registered_items(report),
            (std::vector<std::string>{"NorvoTheme.json:CustomTheme", "norvo-logo.png:Image"}));
  EXPECT_FALSE(fs::exists(report / "StaticResources" / "SharedResources"));  // the base theme is named, not copied
  EXPECT_EQ(read_json(report / "definition" / "report.json").at("themeCollection").at("baseTheme").dump(),
            R"({"name":"CY24SU06","reportVersionAtImport":"5.56","type":"SharedResources"})");
}

// Four pages give two icons: "simulation-history" occurs twice but is listed once, at its first
// place, and "weather-impact" has no sprite and is passed over without failing the export.
TEST(PbipReportWriter, ModuleIconsOncePerModuleInOrderOfFirstPage) {
  TempDir dir;
  const fs::path report = dir.path() / "M.Report";
  const fs::path res = report / "StaticResources" / "RegisteredResources";
  ASSERT_TRUE(pbip_write_report(report, "M.SemanticModel",
                                {plain_page("history", "simulation-history"), plain_page("a", "weather-impact"),
                                 plain_page("scenarios", "scenario-manager"), plain_page("b", "simulation-history")},
                                std::nullopt));
  EXPECT_EQ(registered_items(report),
            (std::vector<std::string>{"NorvoTheme.json:CustomTheme", "norvo-logo.png:Image",
                                      "sprite-simulation-history.png:Image", "sprite-scenario-manager.png:Image"}));
  EXPECT_FALSE(fs::exists(res / "sprite-weather-impact.png"));
  // A later export of other modules keeps the old icon file but lists only its own.
  ASSERT_TRUE(pbip_write_report(report, "M.SemanticModel", {plain_page("risks", "risk-register")}, std::nullopt));
  EXPECT_TRUE(fs::exists(res / "sprite-simulation-history.png"));
  EXPECT_EQ(registered_items(report).back(), "sprite-risk-register.png:Image");
  // The theme, the logo and the one icon of the new export.
  EXPECT_EQ(registered_items(report).size(), 3u);
}

TEST(PbipReportWriter, PngAssetsAreRgbOfTheirSizes) {
  const struct {
    const char* module;
    uint32_t width, height;
  } cases[] = {{"project-overview", 160, 160},
               {"schedule-explorer", 96, 100},
               {"critical-path", 96, 100},
               {"schedule-health", 96, 100},
               {"baseline-manager", 96, 100},
               {"scenario-manager", 96, 100},
               {"calendar-simulator", 96, 100},
               {"delay-impact", 96, 100},
               {"monte-carlo", 96, 100},
               {"schedule-risk", 96, 96},
               {"cost-risk", 96, 96},
               {"risk-register", 96, 96},
               {"progress-forecasting", 96, 96},
               {"resource-optimization", 96, 100},
               {"simulation-history", 96, 100}};
  for (const auto& c : cases) {
    const std::optional<std::string> png = pbip_module_sprite(c.module);
    // Must stop the test on an empty optional, because the next line dereferences it.
    ASSERT_TRUE(png) << c.module;
    const PngHeader h = png_header(*png);
    EXPECT_EQ(h.width, c.width) << c.module;
    EXPECT_EQ(h.height, c.height) << c.module;
    EXPECT_EQ(h.depth, 8);
    // Colour type 2 is RGB without an alpha channel, at 8 bits per channel.
    EXPECT_EQ(h.colour, 2);
    // Building the same sprite twice must give the same bytes, or repeated exports would differ.
    EXPECT_EQ(*png, *pbip_module_sprite(c.module));
  }
  // Module names are matched case-sensitively; an unknown one gives an empty optional.
  EXPECT_FALSE(pbip_module_sprite("Monte-Carlo"));
  const PngHeader logo = png_header(pbip_logo_png());
  EXPECT_EQ(logo.width, 1020u);
  EXPECT_EQ(logo.height, 260u);
  EXPECT_EQ(logo.depth, 8);
  EXPECT_EQ(logo.colour, 2);
}

TEST(PbipReportWriter, PageAndVisualFiles) {
  TempDir dir;
  const fs::path report = dir.path() / "P.Report";
  PageSpec page = plain_page("history", "simulation-history");
  page.visuals.emplace_back(pbip_filled_box(240, 132, 100, 50, "#FFFFFF"));
  std::vector<PageSpec> three{page, plain_page("a", "x"), plain_page("b", "y")};
  ASSERT_TRUE(pbip_write_report(report, "P.SemanticModel", three, std::string("Alpha")));
  // The key holds the page's name and module but not the number of pages, so this folder is also
  // the right one after the two-page export below.
  const fs::path page_dir = report / "definition" / "pages" / pbi_object_id(pbip_page_key(page));
  const std::string page_text = read_file_bytes(page_dir / "page.json");
  // Searched as text, since parsed JSON numbers compare equal whether written 860 or 860.0.
  EXPECT_NE(page_text.find("\"height\": 860.0"), std::string::npos);
  EXPECT_NE(page_text.find("\"width\": 1440.0"), std::string::npos);
  EXPECT_EQ(read_json(page_dir / "page.json").at("displayOption"), "FitToWidth");
  // Three pages: the frame's 19 visuals with the navigator, then the page's own.
  EXPECT_EQ(entries(page_dir / "visuals"), 20u);
  // Looks inside page_dir whatever page is passed, so it fits only the first page.
  auto visual_file = [&](const PageSpec& p, uint64_t i) {
    return page_dir / "visuals" / pbi_object_id(pbip_visual_key(p, i)) / "visual.json";
  };
  const json frame3 = read_json(visual_file(page, 3));
  // Both z and tabOrder are the visual's index times 1000, here 3 * 1000.
  EXPECT_EQ(frame3.at("position").at("z"), 3000);
  EXPECT_EQ(frame3.at("position").at("tabOrder"), 3000);
  // The frame takes indexes 0 to 18, so the page's own box comes at 19.
  const json own = read_json(visual_file(page, 19));
  EXPECT_EQ(own.at("position").at("x"), 240.0);
  EXPECT_EQ(own.at("position").at("z"), 19000);
  EXPECT_EQ(read_json(visual_file(page, 4)).at("visual").at("visualType"), "pageNavigator");
  EXPECT_EQ(read_json(visual_file(page, 10)).at("visual").at("syncGroup").at("groupName"), "norvo-project");

  // Two pages: the module entry instead of the navigator, and the project chip.
  ASSERT_TRUE(pbip_write_report(report, "P.SemanticModel", {page, plain_page("a", "x")}, std::nullopt));
  // Without the navigator the frame has 22 visuals; the page's own box makes 23.
  EXPECT_EQ(entries(page_dir / "visuals"), 23u);
  EXPECT_EQ(read_json(visual_file(page, 13)).at("visual").at("visualType"), "card");
}

TEST(PbipReportWriter, FirstFailureEndsTheWriting) {
  TempDir dir;
  const fs::path report = dir.path() / "F.Report";
  fs::create_directories(report / "definition.pbir");  // a folder where the file belongs
  const Status s = pbip_write_report(report, "F.SemanticModel", pbi_module_pages(), std::nullopt);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message, "writing " + (report / "definition.pbir").string());
  EXPECT_FALSE(s.error().causes.empty());
  // The definition folder is absent because definition.pbir is written before it and its failure
  // ends the export.
  EXPECT_FALSE(fs::exists(report / "definition"));
}

}  // namespace
}  // namespace norvo::pbip
