/*
 * Writes a page that forwards to the address, then starts xdg-open on that page's path. Failures
 * up to the start come back in the Status; a later one goes to on_failure.
 */
#include "browser_open.hpp"

#include "norvo/base/child_process.hpp"
#include "norvo/base/file_write.hpp"

namespace norvo::app {

std::string forward_page_text(const std::string& url) {
  // The address is ours (digits and hexadecimal), so it needs no escaping in the attribute.
  return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">"
         "<meta http-equiv=\"refresh\" content=\"0; url=" +
         url + "\"><title>Norvo Project Simulator</title></head>\n<body><a href=\"" + url +
         "\">Open Norvo Project Simulator</a></body></html>\n";
}

Status open_in_browser(const std::filesystem::path& forward_page, const std::string& url, BrowserFailure on_failure) {
  // The page has to be in place before xdg-open starts, which is given only its path.
  if (Status w = base::replace_file(forward_page, forward_page_text(url), base::FileAccess::Private); !w)
    return Error("opening the browser", {"writing " + forward_page.string() + ": " + w.error().text()});
  base::ChildSpec child;
  child.argv = {"xdg-open", forward_page.string()};
  // The callback owns on_failure, since it can run after this function has returned; exit code 0
  // or an empty on_failure reports nothing.
  Status started = base::spawn_detached(child, [on_failure = std::move(on_failure)](int code) {
    if (code != 0 && on_failure) on_failure("xdg-open ended with exit code " + std::to_string(code));
  });
  if (!started) return Error("opening the browser", {started.error().text()});
  return ok_status();
}

}  // namespace norvo::app
