#include "norvo/pbip/report/preselect.hpp"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/project_filter.hpp"
#include "norvo/text/file_read.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr size_t kMaxDepth = 128;

// The entries of a folder in listing order; none when it cannot be listed. Entries that cannot be
// read are left out.
std::optional<std::vector<fs::path>> list_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> out;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    out.push_back(it->path());
  }
  return out;
}

// A visual's file as the program wrote it: a regular file of modest size (a FIFO or a device planted in
// the project is passed over without waiting for it).
std::optional<std::string> read_bytes(const fs::path& path) {
  auto bytes = read_regular_file(path, FileReadLimit{uint64_t{16} << 20, "too large"});
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

// Whether the document nests no deeper than the limit (brackets outside strings).
bool within_depth(std::string_view text) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      if (depth > 0) --depth;
    }
  }
  return true;
}

bool in_project_group(const json& doc) {
  if (!doc.is_object()) return false;
  auto visual = doc.find("visual");
  if (visual == doc.end() || !visual->is_object()) return false;
  auto group = visual->find("syncGroup");
  if (group == visual->end() || !group->is_object()) return false;
  auto name = group->find("groupName");
  return name != group->end() && name->is_string() && name->get_ref<const std::string&>() == kProjectSyncGroup;
}

}  // namespace

Result<size_t> pbip_preselect_project(const fs::path& report_folder, std::string_view project_label) {
  size_t rewritten = 0;
  const std::optional<std::vector<fs::path>> pages = list_folder(report_folder / "definition" / "pages");
  if (!pages) return rewritten;
  for (const fs::path& page : *pages) {
    const std::optional<std::vector<fs::path>> visuals = list_folder(page / "visuals");
    if (!visuals) continue;
    for (const fs::path& visual : *visuals) {
      const fs::path file = visual / "visual.json";
      const std::optional<std::string> bytes = read_bytes(file);
      if (!bytes || !within_depth(*bytes)) continue;
      json doc = json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
      if (doc.is_discarded() || !in_project_group(doc)) continue;
      json& target = doc["visual"];
      json objects = json::object();
      if (auto found = target.find("objects"); found != target.end()) {
        // Reports of this program always hold an object here; anything else is left as it is.
        if (!found->is_object()) continue;
        objects = *found;
      }
      objects["general"] = json::array({json{{"properties", json{{"filter", pbip_project_filter(project_label)}}}}});
      target["objects"] = std::move(objects);
      if (Status s = pbip_write_json(file, doc); !s) return s.take_error();
      ++rewritten;
    }
  }
  return rewritten;
}

}  // namespace norvo::pbip
