/*
 * Decides which folder Power BI projects are written to and keeps a list of remembered folders. A
 * root given as text goes through pbi_check_output_root both when settings change and when the
 * root is read, so it must resolve to a place below the home folder. With no usable text saved,
 * the service's default root port is used instead. The remembered folders live in the store as one
 * JSON array, newest first, and are rewritten under the store lock.
 */
#include "norvo/core/powerbi_root.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "norvo/base/args.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::core {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kRememberedKey = "pbip_folders";
constexpr size_t kMaxRemembered = 200;

// Follows links in the part of the path that exists and tidies the rest; if that fails, the path
// is only normalised as text.
fs::path resolved(const fs::path& p) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : out;
}

// Compares whole path components, so /home/ab is not inside /home/a, and the folder itself does
// not count as inside. Both paths must be resolved first, since a ".." would be compared as a
// plain name.
bool strictly_inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
    ++p;
  }
  for (; p != path.end(); ++p)
    if (!p->empty()) return true;
  return false;
}

}  // namespace

std::optional<fs::path> user_home_folder() {
  // HOME wins only when it is absolute; otherwise the password database entry of the real user id
  // is tried.
  if (const char* h = std::getenv("HOME"); h && *h == '/') return fs::path(h);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return fs::path(pw->pw_dir);
  return std::nullopt;
}

Result<fs::path> pbi_check_output_root(std::string_view text, const std::optional<fs::path>& home) {
  const std::string shown(text);
  const fs::path home_resolved = home ? resolved(*home) : fs::path();
  auto refuse = [&](std::string reason) {
    return Error("the Power BI projects folder must be a folder inside your home folder (" +
                     (home ? path_display_text(*home) : std::string("none is known")) + ")",
                 {std::move(reason)});
  };
  // A NUL ends the name the system sees: the folder checked here would not be the one written.
  if (Status st = base::check_path_text(text, "the Power BI projects folder"); !st) return st.take_error();
  if (!home) return refuse("'" + shown + "' cannot be checked");
  const fs::path root(shown);
  if (!root.is_absolute()) return refuse("'" + shown + "' is not an absolute path");
  const fs::path target = resolved(root);
  if (!strictly_inside(target, home_resolved)) return refuse("'" + shown + "' is outside it");
  std::error_code ec;
  const fs::file_status st = fs::status(target, ec);
  // A folder that does not exist yet is accepted.
  if (!ec && fs::exists(st) && !fs::is_directory(st)) return refuse("'" + shown + "' is not a folder");
  return target;
}

Status pbi_check_settings_change(const json& patch) {
  if (!patch.is_object()) return ok_status();
  auto p = patch.find("powerbi");
  if (p == patch.end() || !p->is_object()) return ok_status();
  auto r = p->find("root");
  if (r == p->end() || !r->is_string()) return ok_status();
  const std::string& text = r->get_ref<const std::string&>();
  // Blank text passes because pbi_checked_output_root treats it as no root at all and uses the
  // default.
  if (trim_white_space(text).empty()) return ok_status();
  auto checked = pbi_check_output_root(text, user_home_folder());
  if (!checked) return checked.take_error();
  return ok_status();
}

Result<fs::path> pbi_checked_output_root(Service& service) {
  auto doc = load_settings(service);
  if (!doc) return doc.take_error();
  auto p = doc->find("powerbi");
  if (p != doc->end() && p->is_object()) {
    auto r = p->find("root");
    if (r != p->end() && r->is_string()) {
      const std::string& text = r->get_ref<const std::string&>();
      // A saved root that no longer passes is reported as an error and not replaced by the
      // default.
      if (!trim_white_space(text).empty()) return pbi_check_output_root(text, user_home_folder());
    }
  }
  return resolved(service.ports.pbi_default_root());
}

Result<std::vector<fs::path>> pbip_remembered_folders(Service& service) {
  std::optional<json> saved;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto got = store_setting_get(**store, kRememberedKey);
    if (!got) return got.take_error();
    saved = std::move(got).value();
  }
  std::vector<fs::path> out;
  if (saved && saved->is_array())
    for (const json& v : *saved)
      if (v.is_string()) out.emplace_back(v.get<std::string>());
  return out;
}

Status pbip_remember_folder(Service& service, const fs::path& folder) {
  const std::string text = resolved(folder).string();
  auto store = service.store.lock();
  if (!store) return store.take_error();
  auto got = store_setting_get(**store, kRememberedKey);
  if (!got) return got.take_error();
  // The folder goes to the front and its older entry is skipped: saved [A, B] plus B becomes [B,
  // A]. Once the list holds 200 entries, the remaining older ones fall off.
  json list = json::array({text});
  if (*got && (*got)->is_array())
    for (const json& v : **got)
      if (v.is_string() && v.get_ref<const std::string&>() != text && list.size() < kMaxRemembered) list.push_back(v);
  return store_setting_put(**store, kRememberedKey, list);
}

}  // namespace norvo::core
