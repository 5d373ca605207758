/*
 * Writes the semantic model of a Power BI project: one JSON settings file and a set of TMDL text
 * files. The tmdl_ functions here build the texts and touch no disk; pbip_write_semantic_model
 * clears the old definition and writes the files one after another. The table catalogue drives the
 * query order, the table references and the table files, which keeps the three in step.
 */
#include "norvo/pbip/semantic_model.hpp"

#include <nlohmann/json.hpp>

#include "norvo/bi/catalogue.hpp"
#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/measures.hpp"
#include "norvo/pbip/model_tables.hpp"
#include "norvo/pbip/relationships.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;

std::string tmdl_database_text() { return "database\n\tcompatibilityLevel: 1600\n\n"; }

std::string tmdl_model_text() {
  // TMDL shows nesting by tabs, so the two options with two tabs belong to dataAccessOptions.
  // Replacing the tabs with spaces or dropping one changes the structure.
  std::string out =
      "model Model\n\tculture: en-US\n\tdefaultPowerBIDataSourceVersion: powerBI_V3\n\tsourceQueryCulture: en-US\n"
      "\tdataAccessOptions\n\t\tlegacyRedirects\n\t\treturnErrorValuesAsNull\n\n";
  out += "annotation __PBI_TimeIntelligenceEnabled = 0\n\n";
  // The folder parameter goes first, ahead of the tables in catalogue order. Dumping a JSON array
  // takes care of quotes and commas.
  Json order = Json::array({"NorvoDataFolder"});
  for (const bi::BiTableDef& table : bi::bi_catalogue()) order.push_back(std::string(table.label));
  out += "annotation PBI_QueryOrder = " + order.dump() + "\n\n";
  out += "annotation PBI_ProTooling = [\"NorvoProjectSimulator\"]\n\n";
  for (const bi::BiTableDef& table : bi::bi_catalogue()) out += "ref table " + tmdl_name(table.label) + "\n";
  out += "\n";
  return out;
}

std::string tmdl_expressions_text(std::string_view data_folder) {
  std::string literal = "\"";
  for (char c : data_folder) {
    // A quote inside an M text literal is written twice, so a"b becomes "a""b". Backslashes are
    // left single because M does not treat them as escapes.
    if (c == '"') literal.push_back('"');
    literal.push_back(c);
  }
  literal.push_back('"');
  return "/// Folder of CSV files Norvo keeps up to date (no driver needed)\nexpression NorvoDataFolder = " + literal +
         " meta [IsParameterQuery=true, Type=\"Text\", IsParameterQueryRequired=true]\n\tlineageTag: " +
         pbi_lineage_tag("expr/NorvoDataFolder") + "\n\n\tannotation PBI_ResultType = Text\n\n";
}

std::string tmdl_culture_text() { return "cultureInfo en-US\n\n"; }

// Stops at the first failed write and returns its status; the files written before it stay, and
// the old definition is already gone by then.
Status pbip_write_semantic_model(const fs::path& model_folder, std::string_view data_folder, bool master) {
  const fs::path definition = model_folder / "definition";
  std::error_code ec;
  // Clearing the folder keeps a table file from an earlier run from staying in the model after its
  // table has left the catalogue.
  fs::remove_all(definition, ec);  // what cannot be removed is written over

  Json pbism = Json::object();
  pbism["$schema"] = pbip_schema("/item/semanticModel/definitionProperties/1.0.0/schema.json");
  pbism["settings"] = Json::object();
  pbism["version"] = "4.0";
  if (Status st = pbip_write_json(model_folder / "definition.pbism", pbism); !st) return st;
  if (Status st = pbip_write_file(definition / "database.tmdl", tmdl_database_text()); !st) return st;
  if (Status st = pbip_write_file(definition / "model.tmdl", tmdl_model_text()); !st) return st;
  if (Status st = pbip_write_file(definition / "expressions.tmdl", tmdl_expressions_text(data_folder)); !st) return st;

  const std::vector<PbipMeasure> measures = pbip_model_measures();
  for (const bi::BiTableDef& table : bi::bi_catalogue()) {
    const fs::path file = definition / "tables" / (std::string(table.label) + ".tmdl");
    if (Status st = pbip_write_file(file, tmdl_table_text(table, master, measures)); !st) return st;
  }

  // The same flag is passed to the table texts above, so tables and relationships must be produced
  // for the same kind of model.
  const std::string relationships = master ? tmdl_relationships_text(pbi_master_relationships())
                                           : tmdl_relationships_text(bi::pbi_model_relationships());
  if (Status st = pbip_write_file(definition / "relationships.tmdl", relationships); !st) return st;
  // The file name matches the culture named inside it and in the model text; change the three
  // together.
  return pbip_write_file(definition / "cultures" / "en-US.tmdl", tmdl_culture_text());
}

}  // namespace norvo::pbip
