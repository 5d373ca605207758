#pragma once
// Files the page uploads in browser mode (where no native open dialog exists): the chosen file's base
// name and its bytes, staged in a private folder so the service can import them like any other file.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::app {

struct Upload {
  std::string name;   // a base name only: no folder part, never "." or ".."
  std::string bytes;  // the file's content
};

// Reads {name, data} where data is the file's bytes in standard Base64.
Result<Upload> read_upload(const nlohmann::json& args);

struct StagedUpload {
  std::filesystem::path folder;  // private (mode 0700), made for this upload alone
  std::filesystem::path file;    // folder / name
};

// Writes the bytes into a new private folder under the parent folder.
Result<StagedUpload> stage_upload(const Upload& upload, const std::filesystem::path& parent);

// Removes the staged file and its folder; failures are ignored (the folder is private and temporary).
void remove_staged_upload(const StagedUpload& staged);

}  // namespace norvo::app
