#pragma once
// The semantic model folder "{name}.SemanticModel" of a generated project, in TMDL.
//
// The writer throws the model's `definition` folder away and writes, in order: definition.pbism,
// definition/database.tmdl, model.tmdl, expressions.tmdl (the NorvoDataFolder parameter), one file
// per catalogue table under tables/, relationships.tmdl and cultures/en-US.tmdl. The master model
// (all published projects) keeps the hidden `pk` columns and uses the master relationships; a module
// model (one project) has no `pk` columns and the 20 base relationships. Nothing else differs
// besides the data folder.
#include <filesystem>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::pbip {

// The texts of the model's fixed files.
std::string tmdl_database_text();
std::string tmdl_model_text();
std::string tmdl_expressions_text(std::string_view data_folder);
std::string tmdl_culture_text();

// Writes the whole model; the first file that cannot be written ends it with that error.
Status pbip_write_semantic_model(const std::filesystem::path& model_folder, std::string_view data_folder, bool master);

}  // namespace norvo::pbip
