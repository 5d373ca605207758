/*
 * Hands out the feed and key compiled in as macros, with fallbacks for undefined ones.
 */
#include "update/build_settings.hpp"

#ifndef NORVO_UPDATE_FEED
#define NORVO_UPDATE_FEED ""
#endif
#ifndef NORVO_UPDATE_KEY
#define NORVO_UPDATE_KEY ""
#endif

namespace norvo::app {

UpdateSettings update_settings_of_build() { return UpdateSettings{NORVO_UPDATE_FEED, NORVO_UPDATE_KEY}; }

}  // namespace norvo::app
