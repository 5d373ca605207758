#pragma once
// The program's start: the registration switch, the launch record, the single-instance guard, the
// configuration, the service, the page server, the window and the event loop.
#include <string>
#include <vector>

#include "service_port.hpp"
#include "update/build_settings.hpp"

namespace norvo::app {

// How the page is shown.
enum class UiMode { Window, Browser, None };

// Runs the program with these update settings (the build's own: update_settings_of_build()) and the
// service port's own commands (none in the program a user runs); the result is its exit code.
int run_program(int argc, char** argv, const UpdateSettings& updates, const PortCommands& own_commands = {});

}  // namespace norvo::app
