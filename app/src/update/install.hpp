#pragma once
// Installing a verified package: the program's file replaced in one step, and the new program started
// with this run's arguments and a marker naming this process.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::app {

// The environment variable that tells a new start which process it replaces: that start waits for
// the old instance's lock instead of handing its command line over.
inline constexpr const char* kRestartMarker = "NORVO_RESTART_OF";

// The process this start replaces, read from the marker, which is then removed from the environment
// (so that nothing this program starts inherits it); none without a marker naming a process.
std::optional<pid_t> take_restart_marker();

// The file of the running program: the real path of $APPIMAGE when it runs as one, else of
// /proc/self/exe.
Result<std::filesystem::path> running_program_file();

// This process's arguments without the program path (from /proc/self/cmdline).
Result<std::vector<std::string>> running_arguments();

// Writes the bytes to a temporary file in the program's folder, gives it the old file's mode, flushes
// it, renames it over the program and flushes the folder (base::replace_file). On failure the program's
// file is unchanged, unless the folder's flush alone failed.
Status replace_program_file(const std::filesystem::path& program, std::string_view bytes);

// Starts the program with the arguments and the marker naming `replaced`; gives the new process id.
Result<pid_t> start_replacement(const std::filesystem::path& program, const std::vector<std::string>& args,
                                pid_t replaced);

}  // namespace norvo::app
