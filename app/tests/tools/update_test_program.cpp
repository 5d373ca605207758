// The program as the update tests run it: the build's release feed and update key are replaced by the
// test's own, from NORVO_TEST_UPDATE_FEED and NORVO_TEST_UPDATE_KEY. Only the tests build and run it;
// the program a user runs takes its feed and key from its build alone.
#include <cstdlib>

#include "startup.hpp"

int main(int argc, char** argv) {
  norvo::app::UpdateSettings updates = norvo::app::update_settings_of_build();
  if (const char* feed = std::getenv("NORVO_TEST_UPDATE_FEED")) updates.feed = feed;
  if (const char* key = std::getenv("NORVO_TEST_UPDATE_KEY")) updates.key = key;
  return norvo::app::run_program(argc, argv, updates);
}
