/*
 * Reads the EPPM and Java connection settings from call arguments and turns them back into patches
 * for the settings document. config_argument and secret_argument pick values out of the arguments,
 * the deserialize functions check them, and the patch functions nest them under "p6".
 * java_config_from_settings walks the same path the Java patch writes.
 */
#include "norvo/wire/p6_config.hpp"

#include "norvo/base/args.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/reply_values.hpp"

template <>
struct norvo::records::Record<norvo::wire::EppmConfig> {
  using T = norvo::wire::EppmConfig;
  static constexpr std::string_view name = "EppmConfig";
  static constexpr auto fields =
      std::make_tuple(wire::defaulted("url", &T::url), wire::defaulted("database", &T::database),
                      wire::defaulted("username", &T::username), wire::defaulted("auth", &T::auth));
};

template <>
struct norvo::records::Record<norvo::wire::JavaConfig> {
  using T = norvo::wire::JavaConfig;
  static constexpr std::string_view name = "JavaConfig";
  static constexpr auto fields = std::make_tuple(
      wire::defaulted("home", &T::home), wire::defaulted("java", &T::java), wire::defaulted("database", &T::database),
      wire::defaulted("username", &T::username), wire::defaulted("rmiUrl", &T::rmi_url));
};

namespace norvo::wire {

Result<EppmConfig> deserialize_eppm_config(const Json& value) { return read_wire_record<EppmConfig>(value); }
Result<JavaConfig> deserialize_java_config(const Json& value) {
  // The record is read first, so a wrong type is reported before the path checks. home is checked
  // on each call, java only when it has a value.
  auto config = read_wire_record<JavaConfig>(value);
  if (!config) return config;
  // The two paths the bridge is started from: a NUL would end the name the system sees.
  if (Status st = base::check_path_text(config->home, "the Integration API folder 'home'"); !st) return st.take_error();
  if (config->java)
    if (Status st = base::check_path_text(*config->java, "the Java program 'java'"); !st) return st.take_error();
  return config;
}

const Json& config_argument(const Json& args) {
  // The function returns a reference, so the empty object has to be static to outlive the call. In
  // the other case the reference points into args, which must stay alive while it is used.
  static const Json empty = Json::object();
  if (args.is_object()) {
    const auto it = args.find("config");
    if (it != args.end()) return *it;
  }
  return empty;
}

// A missing key, a value that is not a string and an empty string all give the same empty result.
std::string secret_argument(const Json& args, std::string_view key) {
  if (!args.is_object()) return {};
  const auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// The secret is not a member of EppmConfig and is not written here. The URL comes from the session
// argument, not from config.url.
Json eppm_settings_patch(std::string_view session_url, const EppmConfig& config) {
  Json eppm = Json::object();
  json_field_string(eppm, "url", session_url);
  json_field_opt_string(eppm, "database", config.database);
  json_field_opt_string(eppm, "username", config.username);
  json_field_string(eppm, "auth", config.auth);
  return Json{{"p6", Json{{"eppm", std::move(eppm)}}}};
}

Json java_settings_patch(const JavaConfig& config) {
  Json java = Json::object();
  json_field_string(java, "home", config.home);
  json_field_opt_string(java, "java", config.java);
  json_field_opt_string(java, "database", config.database);
  json_field_opt_string(java, "username", config.username);
  json_field_opt_string(java, "rmiUrl", config.rmi_url);
  return Json{{"p6", Json{{"javaApi", std::move(java)}}}};
}

// Falls back to a default JavaConfig when a step of "p6", "javaApi" is missing or when the stored
// value fails to read, so the caller sees no error. The pointer moves down one level per key
// without copying the document.
JavaConfig java_config_from_settings(const Json& settings_document) {
  const Json* v = &settings_document;
  for (const char* key : {"p6", "javaApi"}) {
    if (!v->is_object()) return JavaConfig{};
    const auto it = v->find(key);
    if (it == v->end()) return JavaConfig{};
    v = &*it;
  }
  auto read = deserialize_java_config(*v);
  return read.ok() ? *read : JavaConfig{};
}

}  // namespace norvo::wire
