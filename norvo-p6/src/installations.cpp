// P6 Professional's settings folders below the roaming application-data folder, one per version.
#include <algorithm>
#include <cstdlib>

#include "file_io.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/tools_menu.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::p6 {

namespace fs = std::filesystem;

namespace {

// Drops the cause of a failed read, which suits the bootstrap file: its failure shows only as an
// empty alias list.
std::optional<std::string> read_whole(const fs::path& path) {
  auto r = detail::read_settings_file(path);
  if (!r.ok()) return std::nullopt;
  return std::move(r).value();
}

bool attributes_readable(const fs::path& p) {
  std::error_code ec;
  (void)fs::status(p, ec);
  return !ec && fs::exists(fs::status(p, ec));
}

// A variable set to an empty text counts as unset, so callers go on to their next source.
std::optional<fs::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return fs::path(v);
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Fills in what the configuration file tells. The stages depend on each other, so the first that
// fails adds one problem and returns, leaving the sections and entries empty.
void describe_config(P6EnvironmentReport& r) {
  std::error_code ec;
  r.config_exists = fs::exists(r.config_file, ec) && !ec;
  if (!r.config_exists) {
    r.problems.push_back("Primavera.Config.xml not found — start P6 Professional once so it creates the file");
    return;
  }
  auto read = detail::read_settings_file(r.config_file);
  if (!read.ok()) {
    r.problems.push_back("cannot read Primavera.Config.xml: " + read.error().text());
    return;
  }
  const std::string& bytes = *read;
  if (!is_valid_utf8(bytes)) {
    r.problems.push_back("cannot read Primavera.Config.xml: stream did not contain valid UTF-8");
    return;
  }
  // This is a view into the bytes read above, which must outlive it. The same stripped text goes
  // to the parse and to list_own_entries.
  const std::string_view text = strip_leading_boms(bytes);
  auto doc = parse_config_xml(text);
  if (auto* err = std::get_if<RegistrationError>(&doc)) {
    r.problems.push_back("Primavera.Config.xml is not well-formed: " + err->detail);
    return;
  }
  const xml::Element& root = std::get<xml::Element>(doc);
  auto has = [&](std::string_view name) {
    // The tree is walked with an explicit stack, so deep nesting does not use up the call stack.
    // The visiting order is irrelevant, since only presence is asked.
    std::vector<const xml::Element*> todo{&root};
    while (!todo.empty()) {
      const xml::Element* e = todo.back();
      todo.pop_back();
      if (e->local_name() == name) return true;
      for (const auto& c : e->child_elements()) todo.push_back(&c);
    }
    return false;
  };
  if (has("P6Professional")) r.sections.push_back("P6Professional");
  if (has("P6EPPM")) r.sections.push_back("P6EPPM");
  auto own = list_own_entries(text);
  if (auto* list = std::get_if<std::vector<std::string>>(&own)) r.norvo_entries = std::move(*list);
}

}  // namespace

std::optional<SettingsFolders> p6_settings_folders() {
  // A set APPDATA ends the search: the Wine prefix is not tried, even if that folder does not
  // exist.
  if (auto appdata = env_path("APPDATA")) return SettingsFolders{*appdata, env_path("LOCALAPPDATA")};
  fs::path prefix;
  if (auto wine = env_path("WINEPREFIX")) {
    prefix = *wine;
  } else if (auto home = env_path("HOME")) {
    prefix = *home / ".wine";
  } else {
    return std::nullopt;
  }
  const char* user = std::getenv("USER");
  if (!user || !*user) return std::nullopt;
  const fs::path base = prefix / "drive_c" / "users" / user / "AppData";
  if (!is_dir(base / "Roaming")) return std::nullopt;
  SettingsFolders folders{base / "Roaming", std::nullopt};
  // LOCALAPPDATA is taken as given, while the folder beside Roaming is used only when it exists.
  if (auto local = env_path("LOCALAPPDATA")) {
    folders.localappdata = *local;
  } else if (is_dir(base / "Local")) {
    folders.localappdata = base / "Local";
  }
  return folders;
}

fs::path p6_professional_dir(const fs::path& base) { return base / "Oracle" / "Primavera P6" / "P6 Professional"; }

// "23.12.0" gives 23, 12, 0 and a name without digits gives an empty key. Everything between the
// digit runs only separates them.
std::vector<uint64_t> version_sort_key(std::string_view version) {
  std::vector<uint64_t> key;
  std::size_t i = 0;
  while (i < version.size()) {
    if (version[i] < '0' || version[i] > '9') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < version.size() && version[j] >= '0' && version[j] <= '9') ++j;
    if (auto n = parse_decimal_uint(version.substr(i, j - i), UINT64_MAX)) key.push_back(*n);
    i = j;
  }
  return key;
}

std::vector<P6EnvironmentReport> find_p6_installations(const fs::path& appdata,
                                                       const std::optional<fs::path>& localappdata) {
  std::vector<P6EnvironmentReport> out;
  const fs::path root = p6_professional_dir(appdata);
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  // A missing or unreadable root simply means no installations.
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path entry = it->path();
    if (!is_dir(entry)) continue;
    P6EnvironmentReport r;
    r.version = path_display_text(entry.filename());
    r.settings_dir = entry;
    r.config_file = entry / "Primavera.Config.xml";
    describe_config(r);
    // The bootstrap file beside the configuration comes before the one under the local folder. The
    // first that exists is taken, and the second is not tried when that one proves unreadable.
    std::vector<fs::path> candidates{entry / "PrmBootStrapV2.xml"};
    if (localappdata)
      candidates.push_back(p6_professional_dir(*localappdata) / entry.filename() / "PrmBootStrapV2.xml");
    for (const auto& c : candidates)
      if (attributes_readable(c)) {
        r.bootstrap_file = c;
        break;
      }
    // The file stays in the report even when its text cannot be read or is not UTF-8; only the
    // aliases are then empty.
    if (r.bootstrap_file)
      if (auto text = read_whole(*r.bootstrap_file); text && is_valid_utf8(*text))
        r.aliases = read_database_aliases(*text);
    out.push_back(std::move(r));
  }
  // Keys compare number by number, so "23.12" comes before "8.4", which a text comparison would
  // reverse. The operands are swapped to sort downwards; names without numbers end up last, and
  // equal keys keep the folder's order.
  std::stable_sort(out.begin(), out.end(), [](const P6EnvironmentReport& a, const P6EnvironmentReport& b) {
    return version_sort_key(b.version) < version_sort_key(a.version);
  });
  return out;
}

}  // namespace norvo::p6
