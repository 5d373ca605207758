#pragma once
// The user's folders: the data folder and the private runtime folder of the program.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::app {

// $XDG_DATA_HOME/{identifier}, else ~/.local/share/{identifier}.
Result<std::filesystem::path> data_folder(const std::string& identifier);

// $XDG_RUNTIME_DIR/{identifier}, else /tmp/{identifier}-{uid}; created with mode 0700 when missing.
// Fails when the folder is a link, not a folder, or belongs to another user.
Result<std::filesystem::path> private_runtime_folder(const std::string& identifier);

// Writes the JSON text to the file with mode 0600, replacing it in one step.
Status write_private_file(const std::filesystem::path& file, const std::string& text);

}  // namespace norvo::app
