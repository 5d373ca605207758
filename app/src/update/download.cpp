/*
 * Fetches one address into memory with libcurl and turns each way it can fail into a readable
 * error. The address check runs first, so a refused address opens no connection. During the
 * transfer, on_body collects the bytes in a Transfer on the caller's stack and on_progress polls
 * the cancel flag. The call blocks until curl is done; then the result code, the HTTP status and
 * the body's size together decide between the body and an error.
 */
#include "update/download.hpp"

#include <mutex>

#include <curl/curl.h>

#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"

namespace norvo::app {

namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Parses with curl's own parser, so the check and the transfer read an address alike. With no
// flags set, a scheme is required: "example.com/x" fails. Both parts come back in lower case, for
// plain comparison.
Result<UrlParts> url_parts(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return Error("out of memory");
  UrlParts parts;
  char* scheme = nullptr;
  char* host = nullptr;
  const bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (ok) {
    parts.scheme = ascii_lower(scheme);
    if (curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) parts.host = ascii_lower(host);  // none: file:
  }
  // The strings belong to curl's allocator; curl_free accepts null, so the failed paths need no
  // branch.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(u);
  if (!ok) return Error("'" + url + "' is not a valid address");
  return parts;
}

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  CURL* curl = nullptr;
  std::string body;
  uint64_t max_bytes = 0;
  bool too_large = false;
  const DownloadProgress* progress = nullptr;

  // Curl reports -1 when the server sent no length, which becomes nullopt here.
  std::optional<uint64_t> announced() const {
    curl_off_t len = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) != CURLE_OK || len < 0) return std::nullopt;
    return static_cast<uint64_t>(len);
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  long code = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
  // Returning n tells curl the bytes were taken, so the transfer goes on to the redirect's target
  // or to the final status.
  if (code >= 300) return n;  // an error page: not part of the download, and not counted
  // Checked before appending, so the body never exceeds the limit: with a limit of 10 and 8 bytes
  // held, a chunk of 3 is refused whole. Curl then reports only a write error; the flag keeps the
  // real cause.
  if (t->body.size() + n > t->max_bytes) {
    t->too_large = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  if (t->progress && *t->progress) (*t->progress)(t->body.size(), t->announced());
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(user);
  return cancel && cancel->load() ? 1 : 0;  // non-zero ends the transfer
}

std::string limit_text(uint64_t bytes) {
  return "the download is larger than the limit of " + uint_text(bytes) + " bytes";
}

}  // namespace

Status check_download_address(const std::string& url) {
  auto parts = url_parts(url);
  if (!parts.ok()) return parts.take_error();
  if (parts->scheme == "https") return ok_status();
  if (parts->scheme == "http" && is_loopback(parts->host)) return ok_status();
  return Error("'" + url + "' is not an https address");
}

Result<std::string> download(const std::string& url, const DownloadLimits& limits, const DownloadProgress& progress) {
  if (auto s = check_download_address(url); !s.ok()) return s.take_error();
  init_curl_once();
  CURL* curl = curl_easy_init();
  if (!curl) return Error("the download could not be prepared");
  Transfer t;
  t.curl = curl;
  t.max_bytes = limits.max_bytes;
  t.progress = &progress;
  char error_text[CURL_ERROR_SIZE] = {0};

  // The check above has passed, so the address parses and http here means loopback.
  const bool loopback_http = url_parts(url)->scheme == "http";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, loopback_http ? "http" : "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for time-outs, which would be unsafe in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.total_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Norvo-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  // Curl leaves the progress callback uncalled unless NOPROGRESS is 0.
  if (limits.cancel) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limits.cancel));
  }
  if (loopback_http) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");  // the own machine is never proxied

  const CURLcode rc = curl_easy_perform(curl);
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  // Must be read before the cleanup, as it asks the handle.
  const auto total = t.announced();
  curl_easy_cleanup(curl);

  if (rc == CURLE_ABORTED_BY_CALLBACK) return Error("Norvo is shutting down");
  // The first address's scheme was allowed, so a refused scheme is a redirect's.
  if (rc == CURLE_UNSUPPORTED_PROTOCOL) return Error("the server redirected to an address that is not https");
  if (rc == CURLE_TOO_MANY_REDIRECTS) return Error("the server redirected more than 5 times");
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) return Error(limit_text(limits.max_bytes));
  // Curl counts an HTTP error such as 404 as a completed transfer, so the status needs its own
  // test, ahead of the length test: the skipped error page would otherwise look like a short
  // download.
  if (rc == CURLE_OK && code >= 300) return Error("the server answered HTTP " + int_text(code));
  if (rc == CURLE_PARTIAL_FILE || (rc == CURLE_OK && total && t.body.size() < *total))
    return Error("the download ended after " + uint_text(t.body.size()) + " of " +
                 (total ? uint_text(*total) : std::string("the announced")) + " bytes");
  if (rc != CURLE_OK) {
    // The buffer holds curl's detailed message if it wrote one; otherwise the code's general text
    // serves.
    std::string why = error_text[0] ? error_text : curl_easy_strerror(rc);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    return Error(why);
  }
  return std::move(t.body);
}

}  // namespace norvo::app
