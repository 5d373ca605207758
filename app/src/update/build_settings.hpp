#pragma once
// Where this build looks for updates: its release feed and the key its packages are signed with. The
// program a user runs has only the build's own, fixed when it was built: they are never read from the
// environment (a program started from another one's environment would trust a key it was never built
// with) nor from the settings document, which the page can write.
#include <string>

namespace norvo::app {

struct UpdateSettings {
  std::string feed;  // the manifest's address; empty: no release feed
  std::string key;   // the minisign public key; empty: this build cannot check for updates
};

// The CMake settings NORVO_UPDATE_FEED and NORVO_UPDATE_KEY (empty by default).
UpdateSettings update_settings_of_build();

}  // namespace norvo::app
