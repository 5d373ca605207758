// The EPPM server address, the proxy rule, query encoding and the texts of failed requests.
#include <cstdlib>

#include <curl/curl.h>

#include "norvo/connectors/eppm_client.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace {

// The match is exact, so callers lower-case the host first. The IPv6 loopback appears with and
// without brackets because parse_url keeps them.
bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

struct UrlParts {
  std::string host;
  bool has_credentials = false;
};

// The host and credential parts by libcurl's URL parser (IPv6 brackets kept), or none.
std::optional<UrlParts> parse_url(const std::string& text) {
  // From here there is a single way out, so the handle is cleaned up whichever step fails. Each
  // text from curl_url_get is a separate allocation that needs curl_free.
  CURLU* url = curl_url();
  if (!url) return std::nullopt;
  std::optional<UrlParts> out;
  if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK) {
    char* host = nullptr;
    if (curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
      UrlParts parts;
      parts.host = norvo::ascii_lower(std::string_view(host));
      for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        char* value = nullptr;
        if (curl_url_get(url, part, &value, 0) == CURLUE_OK && value) parts.has_credentials = true;
        curl_free(value);
      }
      out = std::move(parts);
    }
    curl_free(host);
  }
  curl_url_cleanup(url);
  return out;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not UTF-8 counts as unset, while a variable set to nothing gives an empty
  // text, not none.
  if (!value || !norvo::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace

Result<std::string> eppm_base_url(std::string_view typed) {
  // Trailing slashes go first, so that the suffix tests at the end see the real last path segment
  // and the joined path gets no double slash. A text of slashes alone ends up empty and gets the
  // prompt to enter an address.
  std::string text(norvo::trim_white_space(typed));
  while (!text.empty() && text.back() == '/') text.pop_back();
  if (text.empty()) return Error("enter the P6 EPPM server address, e.g. https://p6.example.com/p6ws/restapi");
  if (text.find("://") == std::string::npos) text = "https://" + text;
  const bool https = text.starts_with("https://");
  if (!https && !text.starts_with("http://")) return Error("the server address must start with https://");
  const std::optional<UrlParts> parts = parse_url(text);
  if (!parts || parts->host.empty()) return Error("the server address is not a valid web address");
  if (parts->has_credentials)
    return Error("the server address must not contain a user name or password; enter them in their own fields");
  // Plain http only reaches this machine: credentials never cross a network unencrypted.
  if (!https && !is_loopback_host(parts->host))
    return Error(
        "plain http:// is accepted only for a server on this computer; the server address must start with "
        "https://");
  if (text.find("/restapi") != std::string::npos) return text;
  if (text.ends_with("/p6ws")) return text + "/restapi";
  return text + "/p6ws/restapi";
}

// Decides from a comma-separated exception list. A loopback host goes direct even without a list,
// and any other host uses the proxy unless an entry matches it.
bool use_environment_proxy_with(std::string_view host_text, const std::optional<std::string>& no_proxy) {
  const std::string host = norvo::ascii_lower(host_text);
  if (is_loopback_host(host)) return false;
  if (!no_proxy) return true;
  std::string_view list(*no_proxy);
  while (true) {
    const size_t comma = list.find(',');
    // At the last entry comma is npos, and substr then takes the rest of the list.
    std::string_view entry = norvo::trim_white_space(list.substr(0, comma));
    // This test must precede the stripping below, which would reduce a lone "*" to an empty entry
    // that is skipped.
    if (entry == "*") return false;
    while (!entry.empty() && entry.front() == '*') entry.remove_prefix(1);
    while (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (!entry.empty()) {
      // Reached by an entry such as ".*": the star loop stops at the dot, the dot loop removes it,
      // and "*" remains.
      if (entry == "*") return false;
      const std::string domain = norvo::ascii_lower(entry);
      if (host == domain) return false;
      // The entry "*.example.com" was cut to "example.com" and matches the host "p6.example.com":
      // 14 - 11 - 1 = 2 is the index of the dot before the suffix. "myexample.com" has a "y" there
      // and does not match. The size test keeps the index from going below zero.
      if (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.')
        return false;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

bool use_environment_proxy(std::string_view host) {
  // NO_PROXY wins even when it is empty; the lower-case name is read only when the first gives
  // none.
  std::optional<std::string> list = environment("NO_PROXY");
  if (!list) list = environment("no_proxy");
  return use_environment_proxy_with(host, list);
}

std::string eppm_query_encode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // Without the unsigned cast, a byte above 127 could be negative and index outside kHex. Each
    // byte of a multi-byte character is escaped separately, so "é" becomes "%C3%A9", and a space
    // becomes "%20".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ',' ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string eppm_error_text(const EppmFailure& failure, std::string_view action) {
  std::string out(action);
  // Tested before the status, which says nothing when the transfer itself failed. Here
  // failure.text is the transport's message; further down it is the body of the answer.
  if (failure.transport) return out + ": could not reach the server (" + failure.text + ")";
  if (failure.status == 401 || failure.status == 403)
    return out +
           ": P6 refused the sign-in or the session has expired (HTTP 401/403). Check the user name, password or "
           "token and that the user has P6 web access.";
  if (failure.status == 404)
    return out +
           ": not found (HTTP 404). Check the server address ends in /p6ws/restapi and that the REST API is "
           "enabled on the P6 server.";
  // A body that is not UTF-8 is read as text with replacement characters.
  const std::string body = norvo::decode_utf8_lossy(failure.text);
  out += ": HTTP ";
  append_int(out, failure.status);
  out += ' ';
  out += utf8_prefix(body, 300);
  return out;
}

}  // namespace norvo::connectors
