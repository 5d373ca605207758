// The two halves of a written project agree: every field that a written visual file names (in its
// query, sort, filters and formatting objects, colour measures included) is a column or a measure
// that the written model declares, every metadata selector names a field the visual projects, and
// every image a visual shows is a registered resource on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/pbip/project_writer.hpp"
#include "norvo/test_support/temp_dir.hpp"
#include "tmdl_checker.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using norvo::test_support::read_file_bytes;

namespace {

// One field reference found in a visual file. The entity is empty when its alias could not be
// resolved, and the table lookup then reports it.
struct NamedField {
  std::string kind;  // "Column" or "Measure"
  std::string entity;
  std::string property;
};

// Field expressions anywhere in a document; a "From" list names the aliases its "Source" refers to.
void collect_fields(const json& node, std::map<std::string, std::string> aliases, std::vector<NamedField>& fields,
                    std::vector<std::string>& images) {
  if (node.is_array()) {
    for (const json& e : node) collect_fields(e, aliases, fields, images);
    return;
  }
  if (!node.is_object()) return;
  // The alias map is passed by value, so names from a From list hold for this node and what lies
  // below it, and cannot leak into a sibling filter that uses the same alias for another table.
  if (auto from = node.find("From"); from != node.end() && from->is_array()) {
    for (const json& f : *from) aliases[f.value("Name", "")] = f.value("Entity", "");
  }
  for (const char* kind : {"Column", "Measure"}) {
    auto it = node.find(kind);
    // An object under one of these names that has no Expression is not a field reference and is
    // skipped here; the walk below still enters it.
    if (it == node.end() || !it->is_object() || !it->contains("Expression")) continue;
    const json& source = (*it)["Expression"].value("SourceRef", json::object());
    // A query names its table directly through Entity. A filter condition names an alias: with
    // From holding Name "t" and Entity "Scenario", Source "t" resolves to "Scenario".
    const std::string entity =
        source.contains("Entity") ? source["Entity"].get<std::string>() : aliases[source.value("Source", "")];
    fields.push_back({kind, entity, it->value("Property", "")});
  }
  if (auto item = node.find("ResourcePackageItem"); item != node.end()) images.push_back(item->value("ItemName", ""));
  // Goes into each member, which is how a column wrapped in an aggregation or a colour inside a
  // formatting object is reached.
  for (const auto& member : node.items()) collect_fields(member.value(), aliases, fields, images);
}

// Loads the model once through the checker, then walks the visual files of the report beside it.
// The fatal assertions leave only this helper, so the calling test carries on with its next
// project.
void expect_report_matches_model(const fs::path& project_folder, const std::string& name) {
  const auto model = norvo::pbip::testing::tmdl_check_model(project_folder / (name + ".SemanticModel") / "definition");
  // A model with structural problems may have an incomplete table list, so the comparison does not
  // start on one.
  ASSERT_TRUE(model.problems.empty()) << model.problems.front();
  const fs::path report = project_folder / (name + ".Report");
  // Names from all resource packages together; an image must be in this set and also lie in the
  // RegisteredResources folder.
  std::set<std::string> registered;
  const json report_doc = json::parse(read_file_bytes(report / "definition" / "report.json"));
  for (const json& package : report_doc["resourcePackages"])
    for (const json& item : package["items"]) registered.insert(item["name"].get<std::string>());

  size_t visuals = 0, fields_seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(report / "definition" / "pages")) {
    if (entry.path().filename() != "visual.json") continue;
    ++visuals;
    const json doc = json::parse(read_file_bytes(entry.path()));
    const std::string where =
        name + " " + doc["visual"].value("visualType", "") + " " + entry.path().parent_path().filename().string();
    std::vector<NamedField> fields;
    std::vector<std::string> images;
    collect_fields(doc, {}, fields, images);
    for (const NamedField& f : fields) {
      ++fields_seen;
      auto table = model.tables.find(f.entity);
      // Fatal, because the lines below dereference the iterator.
      ASSERT_NE(table, model.tables.end()) << where << ": no table " << f.entity;
      const auto& declared = f.kind == "Measure" ? table->second.measures : table->second.columns;
      EXPECT_TRUE(declared.count(f.property)) << where << ": no " << f.kind << " " << f.entity << "." << f.property;
    }
    for (const std::string& image : images) {
      EXPECT_TRUE(registered.count(image)) << where << ": " << image << " is not registered";
      EXPECT_TRUE(fs::is_regular_file(report / "StaticResources" / "RegisteredResources" / image))
          << where << ": " << image;
    }
    std::set<std::string> projected;
    // Kept in a named variable because items() refers to the object it walks and would outlive a
    // temporary. The empty defaults let a visual without a query pass with nothing projected.
    const json state = doc["visual"].value("query", json::object()).value("queryState", json::object());
    for (const auto& role : state.items())
      for (const json& p : role.value()["projections"]) projected.insert(p["queryRef"].get<std::string>());
    const json objects = doc["visual"].value("objects", json::object());
    for (const auto& object : objects.items())
      for (const json& e : object.value()) {
        // Selectors of other kinds, and entries without one, name no field and are left out.
        if (!e.contains("selector") || !e["selector"].contains("metadata")) continue;
        EXPECT_TRUE(projected.count(e["selector"]["metadata"].get<std::string>()))
            << where << ": selector " << e["selector"]["metadata"] << " names no projected field";
      }
  }
  // Guards against a pass on nothing: an empty folder or a collector that finds no fields would
  // satisfy the checks above. There must be more field references than visuals in total.
  EXPECT_GT(visuals, 0u);
  EXPECT_GT(fields_seen, visuals);
}

}  // namespace

TEST(PbipReportModelAgreement, WrittenVisualsNameOnlyDeclaredFields) {
  const norvo::test_support::TempDir folder;
  const fs::path& root = folder.path();
  auto master = norvo::pbip::pbip_write_master(root, "Alpha Plant", "/data/powerbi/data/_all", true);
  ASSERT_TRUE(master) << master.error().text();
  // The base name is taken from the returned file, so the test does not depend on how the writer
  // turns a project name into a file name.
  expect_report_matches_model(master->folder, fs::path(master->pbip_file).stem().string());
  // The scenario variants and the pages from other modules that a module project carries.
  for (const char* module : {"delay-impact", "calendar-simulator", "scenario-manager", "risk-register"}) {
    // The four modules are written under the same root and project code, and each result is
    // checked straight after its own export.
    auto written = norvo::pbip::pbip_write_module(root, "ABC-100", std::string_view(module), "/data/1-2", true);
    ASSERT_TRUE(written) << module << ": " << written.error().text();
    expect_report_matches_model(written->folder, fs::path(written->pbip_file).stem().string());
  }
}
