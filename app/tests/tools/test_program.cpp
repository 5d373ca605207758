// The program as its tests run it: the build's release feed and update key are replaced by the test's
// own, from NORVO_TEST_UPDATE_FEED and NORVO_TEST_UPDATE_KEY, and NORVO_TEST_COMMANDS=1 adds the commands
// that only wait (test_commands.hpp). Only the tests build and run it; the program a user runs takes its
// feed and key from its build alone and has no test commands, whatever its environment says.
#include <cstdlib>
#include <string>

#include "startup.hpp"
#include "test_commands.hpp"

int main(int argc, char** argv) {
  norvo::app::UpdateSettings updates = norvo::app::update_settings_of_build();
  if (const char* feed = std::getenv("NORVO_TEST_UPDATE_FEED")) updates.feed = feed;
  if (const char* key = std::getenv("NORVO_TEST_UPDATE_KEY")) updates.key = key;
  norvo::app::PortCommands commands;
  if (const char* flag = std::getenv("NORVO_TEST_COMMANDS"); flag && std::string(flag) == "1")
    commands = norvo::test::waiting_commands();
  return norvo::app::run_program(argc, argv, updates, commands);
}
