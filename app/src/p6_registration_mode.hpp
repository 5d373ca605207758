#pragma once
// The window-less mode that registers the program in (or removes it from) the Tools menu of every
// P6 Professional installation of the user: `norvo --p6-register [--dry-run] [--target ppm|eppm]` and
// `norvo --p6-unregister [--dry-run]`.
#include <filesystem>
#include <string>
#include <vector>

namespace norvo::app {

// $XDG_STATE_HOME/com.brantel.norvo/logs, else ~/.local/state/com.brantel.norvo/logs: a folder of the
// user's own, never a shared temporary one.
std::filesystem::path registration_log_dir();

// Runs the mode with the arguments (without the program path); the process's exit code.
int run_registration_mode(const std::vector<std::string>& args, const std::filesystem::path& exe);

}  // namespace norvo::app
