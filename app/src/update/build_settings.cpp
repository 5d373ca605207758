#include "update/build_settings.hpp"

#include <cstdlib>

#ifndef NORVO_UPDATE_FEED
#define NORVO_UPDATE_FEED ""
#endif
#ifndef NORVO_UPDATE_KEY
#define NORVO_UPDATE_KEY ""
#endif

namespace norvo::app {

namespace {

std::string setting(const char* name, const char* built_in) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(built_in);
}

}  // namespace

std::string update_feed_of_build() { return setting("NORVO_UPDATE_FEED", NORVO_UPDATE_FEED); }
std::string update_key_of_build() { return setting("NORVO_UPDATE_KEY", NORVO_UPDATE_KEY); }

}  // namespace norvo::app
