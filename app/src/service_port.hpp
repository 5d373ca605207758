#pragma once
// The program's boundary to the service: the command entry, the launch record and the shutdown of jobs.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/commands/save_dialog_paths.hpp"
#include "norvo/p6/launch.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::app {

// The command entry: a service command name and its JSON arguments give the command's JSON value or an
// error whose text() is the message followed by each cause after ": ". Called from many threads at once.
using ServiceCall = std::function<Result<nlohmann::json>(const std::string& cmd, const nlohmann::json& args)>;
// The same entry answering with the reply as the command made it: a value, or its text already written.
using ServiceReplyCall = std::function<Result<wire::Reply>(const std::string& cmd, const nlohmann::json& args)>;

struct ServicePort {
  ServiceCall call;
  // The page's entry, which passes a written reply on as text; when empty the page uses `call`.
  ServiceReplyCall reply;
  // Replaces the service's launch record whole.
  std::function<void(const p6::LaunchContext&)> set_launch_context;
  // Requests the stop of every running call and background job (their stop tokens); called once, before
  // the program exits. Does not wait: the caller joins the calls.
  std::function<void()> shutdown;
  // The files the save dialog returned in this run: write_text_file writes only to these.
  std::shared_ptr<commands::SaveDialogPaths> saved_paths = std::make_shared<commands::SaveDialogPaths>();
};

// Commands the port answers itself, before the service: a command's name, its arguments and the exit's
// stop give the command's value or error, or nothing when the name is not one of them. The program a user
// runs has none; the program built for the tests adds its waiting commands (tests/tools/test_commands.hpp).
using PortCommands = std::function<std::optional<Result<nlohmann::json>>(
    const std::string& cmd, const nlohmann::json& args, std::stop_token stop)>;

// Opens the service in the data folder with the launch record (the folder is created when missing).
Result<ServicePort> open_service_port(const std::filesystem::path& data_folder, const p6::LaunchContext& launch,
                                      PortCommands own_commands = {});

}  // namespace norvo::app
