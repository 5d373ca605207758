#include "norvo/core/settings.hpp"

#include <array>

#include "norvo/base/args.hpp"
#include "norvo/base/compact_json.hpp"
#include "norvo/core/powerbi_root.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::core {

using nlohmann::json;

SettingsDocument settings_defaults() {
  json doc = json::object();
  doc["appearance"] = {{"theme", "p6-light"}, {"density", "comfortable"}};
  doc["simulation"] = {
      {"defaultIterations", 5000}, {"defaultDistribution", "triangular"}, {"defaultSeed", nullptr}, {"maxThreads", 0}};
  doc["schedule"] = {{"nearCriticalDays", 10}, {"criticalDefinition", "p6"}, {"durationUnit", "days"}};
  doc["health"] = wire::thresholds_to_json(wire::Thresholds{});
  doc["formats"] = {{"currency", "USD"}, {"dateFormat", "dd-MMM-yy"}, {"timeFormat", "HH:mm"}};
  doc["export"] = {{"defaultFormat", "xlsx"}, {"validateXer", true}};
  doc["storage"] = {{"keepImportedFiles", false}};
  doc["security"] = {{"readOnlyProduction", true}, {"allowAiAssistant", false}};
  return doc;
}

void merge_json(json& target, const json& source) {
  if (target.is_object() && source.is_object()) {
    for (auto it = source.begin(); it != source.end(); ++it) merge_json(target[it.key()], it.value());
    return;
  }
  target = source;
}

Result<std::optional<json>> store_setting_get(Store& store, std::string_view key) {
  auto stmt = store.db.prepare("SELECT value FROM settings WHERE key=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, key); !st) return st.take_error();
  auto row = stmt->step();
  if (!row) return row.take_error();
  if (!*row) return std::optional<json>{};
  auto text = stmt->get_text(0);
  if (!text) return text.take_error();
  // A stored text nested deeper than anything a write accepts reads as no value: copying and comparing
  // such a value recurses once per level and would end the program.
  constexpr std::size_t kMaxStoredDepth = 1024;
  auto value = wire::parse_json_text(*text, kMaxStoredDepth);
  if (!value) return std::optional<json>{};
  return std::optional<json>(std::move(value).value());
}

Status store_setting_put(Store& store, std::string_view key, const json& value) {
  auto stmt = store.db.prepare("INSERT OR REPLACE INTO settings(key,value) VALUES(?1,?2)");
  if (!stmt) return stmt.take_error();
  // The replacing form: this runs under the store's lock, where nothing may throw.
  if (Status st = stmt->bind_all(key, base::compact_json(value)); !st) return st;
  Status done = stmt->run();
  store.settings_revision->fetch_add(1);
  return done;
}

Result<SettingsDocument> load_settings(Service& service) {
  // The merged document is kept until the settings are written again: most commands read a value or
  // two of it, and would otherwise wait for the store's lock and parse the saved text every time.
  const uint64_t revision = service.settings_revision->load();
  std::shared_ptr<const json> cached;
  {
    auto memo = service.settings_memo.lock();
    if (memo && (*memo)->revision == revision) cached = (*memo)->document;
  }
  if (cached) return *cached;  // copied outside the lock
  json doc = settings_defaults();
  std::optional<json> saved;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto got = store_setting_get(**store, "app");
    if (!got) return got.take_error();
    saved = std::move(got).value();
  }
  if (saved) merge_json(doc, *saved);
  // Tagged with the revision read before the store: a write meanwhile makes the next reader load again.
  auto kept = std::make_shared<const json>(doc);
  if (auto memo = service.settings_memo.lock(); memo) **memo = SettingsMemo{revision, std::move(kept)};
  return doc;
}

Result<json> settings_get(Service& service) { return load_settings(service); }

namespace {

// The settings that name a file or folder, each as its keys from the document's top.
constexpr std::array<std::array<std::string_view, 3>, 4> kPathSettings = {{
    {"powerbi", "root", ""},
    {"p6", "dbPath", ""},
    {"p6", "javaApi", "home"},
    {"p6", "javaApi", "java"},
}};

}  // namespace

Status check_settings_paths(const json& patch) {
  for (const auto& keys : kPathSettings) {
    const json* v = &patch;
    std::string name;
    for (std::string_view key : keys) {
      if (key.empty()) break;
      if (!v || !v->is_object()) {
        v = nullptr;
        break;
      }
      auto it = v->find(key);
      v = it == v->end() ? nullptr : &*it;
      name.append(name.empty() ? "" : ".").append(key);
    }
    if (!v || !v->is_string()) continue;
    if (Status st = base::check_path_text(v->get_ref<const std::string&>(), "the setting '" + name + "'"); !st)
      return st;
  }
  return ok_status();
}

Result<json> settings_set(Service& service, const json& args) {
  // A missing or non-object value would wipe the saved document; it is refused instead.
  if (!args.is_object() || !args.contains("settings")) return Error("missing argument 'settings'");
  const json& patch = args["settings"];
  if (!patch.is_object()) return Error("settings must be a JSON object");
  if (Status st = check_settings_paths(patch); !st) return st.take_error();
  if (Status st = pbi_check_settings_change(patch); !st) return st.take_error();
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto got = store_setting_get(**store, "app");
    if (!got) return got.take_error();
    json saved = got->has_value() ? std::move(**got) : json::object();
    merge_json(saved, patch);
    if (Status st = store_setting_put(**store, "app", saved); !st) return st.take_error();
  }
  return load_settings(service);
}

Result<wire::Thresholds> health_thresholds_from_settings(Service& service) {
  auto doc = load_settings(service);
  if (!doc) return doc.take_error();
  return wire::thresholds_from_settings(*doc);
}

double near_critical_days(Service& service) {
  auto doc = load_settings(service);
  if (!doc) return 10.0;
  const json* v = &*doc;
  for (const char* key : {"schedule", "nearCriticalDays"}) {
    if (!v->is_object() || !v->contains(key)) return 10.0;
    v = &(*v)[key];
  }
  return v->is_number() ? v->get<double>() : 10.0;
}

std::filesystem::path pbi_output_root(Service& service) {
  auto doc = load_settings(service);
  if (doc && doc->is_object()) {
    auto p = doc->find("powerbi");
    if (p != doc->end() && p->is_object()) {
      auto r = p->find("root");
      if (r != p->end() && r->is_string()) {
        const std::string& text = r->get_ref<const std::string&>();
        if (!trim_white_space(text).empty()) return std::filesystem::path(text);
      }
    }
  }
  return service.ports.pbi_default_root();
}

}  // namespace norvo::core
