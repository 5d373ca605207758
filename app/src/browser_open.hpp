#pragma once
// Opening the page in the user's browser.
#include <filesystem>
#include <functional>
#include <string>

#include "norvo/text/result.hpp"

namespace norvo::app {

// Why no browser could be opened, told once.
using BrowserFailure = std::function<void(const std::string& why)>;

// Opens the address in the user's browser without putting it on any command line (the browser's is
// readable by every user): the address goes into `forward_page`, a page of mode 0600 in the private
// runtime folder that forwards to it at once, and `xdg-open` gets that file's path. Fails when the page
// cannot be written or xdg-open cannot be started; when xdg-open ends with a failure later (no way to
// open a browser on this machine), on_failure runs on a thread of its own with the reason.
Status open_in_browser(const std::filesystem::path& forward_page, const std::string& url, BrowserFailure on_failure);

// The forwarding page's text: a refresh to the address, with the address as a link too.
std::string forward_page_text(const std::string& url);

}  // namespace norvo::app
