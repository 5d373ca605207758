#pragma once
// Opening an address in the user's browser.
#include <string>

#include "norvo/text/result.hpp"

namespace norvo::app {

// Starts `xdg-open URL` (an argument list, no shell) without waiting for the browser.
Status open_in_browser(const std::string& url);

}  // namespace norvo::app
