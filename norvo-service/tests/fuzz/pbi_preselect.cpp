// A visual.json of a master report that the user may have edited, any bytes, and a project label:
// pointing the project selectors at the label never crashes, and a file it rewrites is JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/pbip/report/preselect.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  static const norvo::test_support::TempDir folder;
  static const fs::path report = folder.path() / "report";
  static const fs::path visual = report / "definition" / "pages" / "p1" / "visuals" / "v1" / "visual.json";
  static const bool made = (fs::create_directories(visual.parent_path()), true);
  (void)made;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t nl = bytes.find('\n');
  const std::string_view label = nl == std::string_view::npos ? std::string_view("Project A") : bytes.substr(0, nl);
  const std::string_view file = nl == std::string_view::npos ? bytes : bytes.substr(nl + 1);
  {
    std::ofstream out(visual, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  auto rewritten = norvo::pbip::pbip_preselect_project(report, label);
  if (rewritten.ok() && *rewritten > 0) {
    if (nlohmann::json::parse(norvo::test_support::read_file_bytes(visual), nullptr, false).is_discarded())
      std::abort();
  }
  return 0;
}
