#pragma once
// The program's boundary to the service: the command entry, the launch record and the shutdown of jobs.
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/p6/launch.hpp"
#include "norvo/text/result.hpp"

namespace norvo::app {

// The command entry: a service command name and its JSON arguments give the command's JSON value or an
// error whose text() is the message followed by each cause after ": ". Called from many threads at once.
using ServiceCall = std::function<Result<nlohmann::json>(const std::string& cmd, const nlohmann::json& args)>;

struct ServicePort {
  ServiceCall call;
  // Replaces the service's launch record whole.
  std::function<void(const p6::LaunchContext&)> set_launch_context;
  // Cancels the service's running jobs and waits for them; called once, before the program exits.
  std::function<void()> shutdown;
};

// Opens the service in the data folder with the launch record (the folder is created when missing).
Result<ServicePort> open_service_port(const std::filesystem::path& data_folder, const p6::LaunchContext& launch);

}  // namespace norvo::app
