#pragma once
// The program's start: the registration switch, the launch record, the single-instance guard, the
// configuration, the service, the page server, the window and the event loop.
#include <string>
#include <vector>

namespace norvo::app {

// How the page is shown.
enum class UiMode { Window, Browser, None };

// Runs the program; the result is its exit code.
int run_program(int argc, char** argv);

}  // namespace norvo::app
