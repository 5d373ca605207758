/*
 * Writes a report folder in Power BI's project format from a list of page specifications.
 * pbip_write_report clears the old definition, writes the link to the model, the theme and the
 * images, then the report file that registers them, and last the page list and each page with its
 * visuals. Page and visual names are made from keys, and the same key has to give the same name
 * wherever it is used. The first failed write ends the run and is returned, with the files written
 * so far left in place.
 */
#include "norvo/pbip/report/report_writer.hpp"

#include <cmath>
#include <set>
#include <variant>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/report/images.hpp"
#include "norvo/pbip/report/literals.hpp"
#include "norvo/pbip/report/page_frame.hpp"
#include "norvo/pbip/report/theme.hpp"
#include "norvo/pbip/report/visual_builder.hpp"
#include "norvo/text/number.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Must match the frame, whose rail and top bar add up to 216 + 1224 = 1440.
constexpr double kPageWidth = 1440;

// Name and path are equal because the files lie directly in the RegisteredResources folder.
json resource_item(std::string_view name, std::string_view type) {
  return json{{"name", std::string(name)}, {"path", std::string(name)}, {"type", std::string(type)}};
}

// A theme of the report's theme collection.
json theme_ref(const char* name, const char* type) {
  return json{{"name", name}, {"reportVersionAtImport", "5.56"}, {"type", type}};
}

// The path is relative to the report folder, so report and model folders must sit side by side: a
// model folder "Plan" gives "../Plan".
json definition_pbir(std::string_view model_folder_name) {
  return json{{"$schema", pbip_schema("/item/report/definitionProperties/2.0.0/schema.json")},
              {"version", "4.0"},
              {"datasetReference", json{{"byPath", json{{"path", "../" + std::string(model_folder_name)}}}}}};
}

// The type of each theme reference names the resource package that holds it, so the custom theme
// must be among the registered items.
json report_json(json registered_items) {
  // Braces make an object only while each entry is a pair that starts with a text. The explicit
  // json::array keeps the one-entry item list an array.
  json shared{{"name", "SharedResources"},
              {"type", "SharedResources"},
              {"items", json::array({json{{"name", kBaseThemeName},
                                          {"path", std::string("BaseThemes/") + kBaseThemeName + ".json"},
                                          {"type", "BaseTheme"}}})}};
  json registered{
      {"name", "RegisteredResources"}, {"type", "RegisteredResources"}, {"items", std::move(registered_items)}};
  return json{{"$schema", pbip_schema("/item/report/definition/report/1.1.0/schema.json")},
              {"themeCollection", json{{"baseTheme", theme_ref(kBaseThemeName, "SharedResources")},
                                       {"customTheme", theme_ref(kCustomThemeFile, "RegisteredResources")}}},
              {"layoutOptimization", "None"},
              {"objects", json{{"outspacePane", pbi_entry_list(json{{"expanded", pbi_bool_literal(false)}})}}},
              {"resourcePackages", json::array({std::move(shared), std::move(registered)})},
              {"settings", json{{"useStylableVisualContainerHeader", true},
                                {"defaultDrillFilterOtherVisuals", true},
                                {"allowChangeFilterTypes", true},
                                {"useEnhancedTooltips", true},
                                {"useDefaultAggregateDisplayName", true}}}};
}

json pages_json(const std::vector<std::string>& names) {
  json doc{{"$schema", pbip_schema("/item/report/definition/pagesMetadata/1.0.0/schema.json")}, {"pageOrder", names}};
  // The schema wants a text here, so a report without pages has no active page at all.
  if (!names.empty()) doc["activePageName"] = names.front();
  return doc;
}

// The name must be the one used for the page's folder and in the page order.
json page_json(const PageSpec& page, const std::string& name) {
  auto fill = [](const char* color) {
    return pbi_entry_list(json{{"color", pbi_solid_color(color)}, {"transparency", pbi_number_literal(0)}});
  };
  return json{{"$schema", pbip_schema("/item/report/definition/page/1.1.0/schema.json")},
              {"name", name},
              {"displayName", page.display_name},
              {"displayOption", "FitToWidth"},
              {"height", std::isfinite(page.height) ? json(page.height) : json(nullptr)},
              {"width", kPageWidth},
              {"objects", json{{"background", fill("#F2F6FF")}, {"outspace", fill("#E6EDF8")}}}};
}

// The visual's body is taken over unchanged; only schema, name and position are added around it. A
// VisualSpec goes through pbip_build_visual instead.
json raw_visual_json(const RawVisual& raw, const std::string& name, uint64_t index) {
  return json{{"$schema", pbip_schema("/item/report/definition/visualContainer/1.1.0/schema.json")},
              {"name", name},
              {"position", pbip_visual_position(raw.x, raw.y, raw.width, raw.height, index)},
              {"visual", raw.visual}};
}

// Writes page.json first, then one folder per visual.
Status write_page(const fs::path& pages_dir, const PageSpec& page, bool many_pages,
                  const std::optional<std::string>& default_project_label) {
  const std::string page_name = pbi_object_id(pbip_page_key(page));
  const fs::path page_dir = pages_dir / page_name;
  if (Status s = pbip_write_json(page_dir / "page.json", page_json(page, page_name)); !s) return s;
  std::vector<PageVisual> visuals = pbip_page_frame(page, many_pages, default_project_label);
  // The frame comes first, so it holds the lowest indexes. Adding or removing a frame visual
  // shifts the index, and with it the key, of each visual after it.
  visuals.insert(visuals.end(), page.visuals.begin(), page.visuals.end());
  for (uint64_t i = 0; i < visuals.size(); ++i) {
    const std::string name = pbi_object_id(pbip_visual_key(page, i));
    const PageVisual& visual = visuals[i];
    json doc = std::holds_alternative<RawVisual>(visual) ? raw_visual_json(std::get<RawVisual>(visual), name, i)
                                                         : pbip_build_visual(name, i, std::get<VisualSpec>(visual));
    if (Status s = pbip_write_json(page_dir / "visuals" / name / "visual.json", doc); !s) return s;
  }
  return ok_status();
}

}  // namespace

// Name and module together identify a page, so a pair may occur once per report; a second page
// with it would land in the same folder. The display name is not part of the key and can change
// without moving the page.
std::string pbip_page_key(const PageSpec& page) { return "page/" + page.name + "/" + page.module; }

// The index counts frame visuals too: the first own visual of a scenarios page with the navigator
// has the key "visual/scenarios/scenario-manager/19".
std::string pbip_visual_key(const PageSpec& page, uint64_t index) {
  return "visual/" + page.name + "/" + page.module + "/" + uint_text(index);
}

Status pbip_write_report(const fs::path& report_folder, std::string_view model_folder_name,
                         const std::vector<PageSpec>& pages, const std::optional<std::string>& default_project_label) {
  const fs::path definition = report_folder / "definition";
  std::error_code ignored;
  // Takes away pages and visuals of an earlier write, which would otherwise stay beside the new
  // ones under their old names. A folder that does not exist yet is not an error here.
  fs::remove_all(definition, ignored);

  if (Status s = pbip_write_json(report_folder / "definition.pbir", definition_pbir(model_folder_name)); !s) return s;
  const json version{{"$schema", pbip_schema("/item/report/definition/versionMetadata/1.0.0/schema.json")},
                     {"version", "2.0.0"}};
  if (Status s = pbip_write_json(definition / "version.json", version); !s) return s;

  const fs::path resources = report_folder / "StaticResources" / "RegisteredResources";
  if (Status s = pbip_write_json(resources / kCustomThemeFile, pbip_report_theme()); !s) return s;
  if (Status s = pbip_write_file(resources / kLogoFile, pbip_logo_png()); !s) return s;
  // Collects an entry for each stored file, so report.json can only be written once the sprites
  // below are done.
  json items = json::array({resource_item(kCustomThemeFile, "CustomTheme"), resource_item(kLogoFile, "Image")});
  std::set<std::string> seen;
  for (const PageSpec& page : pages) {
    // Pages can share a module; its sprite is stored and registered once, at the first of them.
    if (!seen.insert(page.module).second) continue;
    const std::optional<std::string> sprite = pbip_module_sprite(page.module);
    // A module without a sprite adds neither a file nor an entry.
    if (!sprite) continue;
    const std::string file = "sprite-" + page.module + ".png";
    if (Status s = pbip_write_file(resources / file, *sprite); !s) return s;
    items.push_back(resource_item(file, "Image"));
  }
  if (Status s = pbip_write_json(definition / "report.json", report_json(std::move(items))); !s) return s;

  std::vector<std::string> names;
  names.reserve(pages.size());
  // Keeps the order of the pages given, which becomes the tab order, and the first is the page
  // that opens.
  for (const PageSpec& page : pages) names.push_back(pbi_object_id(pbip_page_key(page)));
  const fs::path pages_dir = definition / "pages";
  if (Status s = pbip_write_json(pages_dir / "pages.json", pages_json(names)); !s) return s;
  // Two pages still get the single highlighted entry in the rail; from three on the rail shows the
  // page navigator.
  const bool many_pages = pages.size() >= 3;
  for (const PageSpec& page : pages) {
    if (Status s = write_page(pages_dir, page, many_pages, default_project_label); !s) return s;
  }
  return ok_status();
}

}  // namespace norvo::pbip
