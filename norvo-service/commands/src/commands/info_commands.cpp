// settings_get, settings_set, app_info, launch_context, and the run listings list_runs, mc_runs and
// mc_run_result.
#include "handlers.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/core/text_util.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

namespace {

constexpr const char* kProgramVersion = "0.2.0";

constexpr const char* platform_name() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#else
  return "linux";
#endif
}

}  // namespace

Result<Json> settings_get(Call& call, const Json&) { return core::settings_get(call.service); }

Result<Json> settings_set(Call& call, const Json& args) { return core::settings_set(call.service, args); }

Result<Json> app_info(Call& call, const Json&) {
  const core::Service& s = call.service;
  Json out = Json::object();
  wire::json_field_string(out, "version", kProgramVersion);
  wire::json_field_string(out, "engineVersion", core::kEngineVersion);
  wire::json_field_string(out, "dataDir", core::display_to_string(s.data_dir));
  wire::json_field_string(out, "platform", platform_name());
  if (s.exe_path)
    wire::json_field_string(out, "exePath", core::display_to_string(*s.exe_path));
  else
    out["exePath"] = nullptr;
  return out;
}

Result<Json> launch_context(Call& call, const Json&) {
  p6::LaunchContext copy;
  {
    auto launch = call.service.launch.lock();
    if (!launch) return launch.take_error();
    copy = p6::clone_launch_context(**launch);
  }
  return wire::launch_context_to_json(copy);
}

Result<Json> list_runs(Call& call, const Json&) { return core::list_runs(call.service); }

Result<Json> mc_runs(Call& call, const Json& args) { return core::mc_runs(call.service, args); }

Result<Json> mc_run_result(Call& call, const Json& args) { return core::mc_run_result(call.service, args); }

}  // namespace norvo::commands::handlers
