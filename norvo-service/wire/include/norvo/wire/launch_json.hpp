#pragma once
// The launch record and the P6 desktop integration records in replies: launch_context, the `launch` and
// `installations` keys of connection_status, p6_environment, and `launchPath` of p6_register and
// p6_unregister.
//
// A file-system path is written as text; one that is not valid UTF-8 cannot be, and the writing fails
// with "path contains invalid UTF-8 characters". Nothing else of these records can fail.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "norvo/p6/environment.hpp"
#include "norvo/p6/launch.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// The records of P6's desktop integration, in their wire form.
using DatabaseAlias = p6::DatabaseAlias;
using P6EnvironmentReport = p6::P6EnvironmentReport;
using LaunchTarget = p6::LaunchTarget;

inline constexpr const char* kPathNotUtf8 = "path contains invalid UTF-8 characters";

// The 18 keys of the launch record; absent texts null, lists [] when empty.
Json launch_context_to_json(const p6::LaunchContext& launch);
void write_launch_context(ReplyOut& out, const p6::LaunchContext& launch);  // the same as text

Result<Json> p6_environment_report_to_json(const P6EnvironmentReport& report);
// The list in the order given (the survey sorts it).
Result<Json> p6_environment_report_to_json(const std::vector<P6EnvironmentReport>& reports);
// The answer of p6_environment.
inline Result<Json> p6_environment_to_json(const std::vector<P6EnvironmentReport>& reports) {
  return p6_environment_report_to_json(reports);
}
// The 3 keys, or null when there is no target.
Result<Json> launch_target_to_json(const std::optional<LaunchTarget>& target);

// A path as text, or the error above.
Result<std::string> path_text(const std::filesystem::path& path);

}  // namespace norvo::wire
