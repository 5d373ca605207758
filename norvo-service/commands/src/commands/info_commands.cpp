// settings_get, settings_set, app_info, launch_context, and the run listings list_runs, mc_runs and
// mc_run_result.
#include "handlers.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/wire/launch_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::commands::handlers {

namespace {

// The build's version of the program.
constexpr const char* kProgramVersion = NORVO_PROGRAM_VERSION;

// The answer of app_info. exe_path stays empty when the service holds no path for its executable;
// the other members are filled in for each reply.
struct AppInfo {
  std::string version;
  std::string engine_version;
  std::string data_dir;
  std::string platform;
  std::optional<std::string> exe_path;
};

// Chosen by the preprocessor, so the answer is fixed when the program is built. Whatever is
// neither Windows nor Apple falls to the last branch: a BSD build would answer "linux" too.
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
}  // namespace norvo::commands::handlers

namespace norvo::records {

// The specialization has to stand in norvo::records, which is why the handlers namespace closes
// above and opens again below. It must also come before app_info, whose record_reply call uses it.
// The quoted names are the JSON keys, so changing one changes the reply.
template <>
struct Record<commands::handlers::AppInfo> {
  using T = commands::handlers::AppInfo;
  static constexpr std::string_view name = "AppInfo";
  static constexpr auto fields =
      std::make_tuple(wire::required("version", &T::version), wire::required("engineVersion", &T::engine_version),
                      wire::required("dataDir", &T::data_dir), wire::required("platform", &T::platform),
                      wire::required("exePath", &T::exe_path));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

Result<Json> settings_get(Call& call, const Json&) { return core::settings_get(call.service); }

Result<Json> settings_set(Call& call, const Json& args) { return core::settings_set(call.service, args); }

// A missing executable path is passed on as nullopt instead of failing the call, so the rest of
// the answer still arrives.
Result<wire::Reply> app_info(Call& call, const Json&) {
  const core::Service& s = call.service;
  return wire::record_reply(
      AppInfo{.version = kProgramVersion,
              .engine_version = std::string(core::kEngineVersion),
              .data_dir = path_display_text(s.data_dir),
              .platform = platform_name(),
              .exe_path = s.exe_path ? std::optional(path_display_text(*s.exe_path)) : std::nullopt});
}

Result<wire::Reply> launch_context(Call& call, const Json&) {
  // Declared outside the block so that it outlives the lock: the context is cloned while the lock
  // is held, and the reply is written from the clone after the lock is released.
  p6::LaunchContext copy;
  {
    auto launch = call.service.launch.lock();
    if (!launch) return launch.take_error();
    copy = p6::clone_launch_context(**launch);
  }
  return wire::written_reply<&wire::write_launch_context>(copy);
}

Result<wire::Reply> list_runs(Call& call, const Json&) {
  auto runs = core::newest_runs(call.service);
  if (!runs) return runs.take_error();
  return wire::written_reply<&wire::write_run_records>(*runs);
}

// Goes through the same writer as list_runs, so both listings give run records of one shape.
Result<wire::Reply> mc_runs(Call& call, const Json& args) {
  auto runs = core::project_mc_runs(call.service, args);
  if (!runs) return runs.take_error();
  return wire::written_reply<&wire::write_run_records>(*runs);
}

Result<Json> mc_run_result(Call& call, const Json& args) { return core::mc_run_result(call.service, args); }

}  // namespace norvo::commands::handlers
