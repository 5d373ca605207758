#pragma once
// The release feed and the update key of this build: the build's settings NORVO_UPDATE_FEED and
// NORVO_UPDATE_KEY (empty by default), each replaced by the environment variable of the same name
// when that is set. They are never read from the settings document, which the page can write.
#include <string>

namespace norvo::app {

std::string update_feed_of_build();
std::string update_key_of_build();

}  // namespace norvo::app
