#pragma once
// The single way into the service for one command.
//
// service_call hands the command to dispatch_command and, after a successful command that
// changed data shown by a published Power BI project, republishes the affected projects before
// it returns (not once the shell's stop is requested). The republish never changes the reply and
// never makes the command fail. A command that calls service_call itself passes its own shell
// context on, so that the inner call sees the same stop.
//
// Both functions are re-entrant: they hold no lock of their own, so a command may itself call
// service_call (the Power BI publisher does), and any number of calls may run at once.
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/commands/save_dialog_paths.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::commands {

using Json = nlohmann::json;

// Opens an existing file or folder with the desktop's default program, without waiting for it.
using PathOpener = std::function<Status(const std::filesystem::path&)>;

// What the shell lends every call besides the service. Borrowed for the call only.
struct ShellContext {
  // The save dialog's paths; null when the caller has no dialog (write_text_file then refuses).
  const SaveDialogPaths* save_dialog_paths = nullptr;
  // Replaces the desktop opener (tests); empty means open_with_desktop.
  PathOpener open_path;
  // Requested once, when the program shuts down; a default token is never requested.
  std::stop_token stop;
};

// The error of work that ended because the program shuts down.
using core::kStoppedMessage;

// The command entry, with the shell's context: the reply as the handler made it, a tree or its text
// written straight from the records (what the page sends on without reading it).
Result<wire::Reply> service_reply(core::Service& service, const ShellContext& shell, std::string_view cmd,
                                  const Json& args);
// The same with the reply as a value (a written reply is read back).
Result<Json> service_call(core::Service& service, const ShellContext& shell, std::string_view cmd, const Json& args);
// The command entry for callers inside the service (no save dialog, the desktop opener).
Result<Json> service_call(core::Service& service, std::string_view cmd, const Json& args);

// Selects the handler by its exact name and runs it. A name outside the catalogue fails with
// "unknown command '{cmd}'".
Result<wire::Reply> dispatch_command(core::Service& service, const ShellContext& shell, std::string_view cmd,
                                     const Json& args);

}  // namespace norvo::commands
