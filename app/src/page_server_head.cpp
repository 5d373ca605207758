/*
 * Turns the raw bytes of a request head into a RequestHead, or into a status and text to refuse it
 * with. HeadScanner::scan runs first, over one growing buffer, and says where the head ends;
 * parse_request_head then splits that finished text into lines and checks the request line before
 * the header fields, stopping at the first rule broken. Content-Length, Expect and Connection are
 * interpreted only after every field has passed its checks. query_param and accepts_brotli are
 * separate readers, for a query string and a header value.
 */
#include "page_server_head.hpp"

#include <cstring>

#include "norvo/text/ascii.hpp"

namespace norvo::app {

namespace {

// Fields that name one thing: a second copy could make this server and a reader of the first one
// disagree about the request, so the request is refused.
constexpr std::string_view kSingleFields[] = {"Host",         "Content-Length",    "Authorization", "Origin",
                                              "Content-Type", "Transfer-Encoding", "Expect"};

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Setting bit 0x20 folds 'A' to 'Z' onto 'a' to 'z' and lets no neighbour in: '@' (0x40) becomes
// 0x60, just below 'a', and '[' (0x5B) becomes 0x7B, just above 'z'.
bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!is_token_char(c)) return false;
  return true;
}

// Percent-decoding; none for a broken escape.
std::optional<std::string> percent_decode(std::string_view s, bool plus_is_space) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '%') {
      // An escape needs two characters after the '%': in "%4", i + 2 equals the size of 2 and it
      // is refused, while "%41" gives 4 * 16 + 1 = 65, an 'A'.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = hex_digit_value(s[i + 1]);
      const int lo = hex_digit_value(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

HeadParse refuse(int status, std::string text) {
  HeadParse p;
  p.refusal_status = status;
  p.refusal = std::move(text);
  return p;
}

// Compares whole list items, so "close" is found in "Upgrade, Close" but not in "closed".
bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (ascii_iequals(trim_ows(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::optional<std::string> RequestHead::field(std::string_view name) const {
  for (const auto& [n, v] : fields)
    if (ascii_iequals(n, name)) return v;
  return std::nullopt;
}

// In "GET / HTTP/1.1\r\n\r\n" the first '\n' is at 15 and closes line one; the second, at 17,
// closes a line holding only "\r", so the head is Complete with size 18. The counters are not
// reset then, so the next request needs a fresh scanner.
HeadEnd HeadScanner::scan(std::string_view bytes) {
  while (scanned_ < bytes.size()) {
    const void* nl = std::memchr(bytes.data() + scanned_, '\n', bytes.size() - scanned_);
    if (nl == nullptr) {
      // line_start_ stays where it is, so a line split over several reads is still measured from
      // its beginning.
      scanned_ = bytes.size();
      break;
    }
    const size_t i = static_cast<size_t>(static_cast<const char*>(nl) - bytes.data());
    scanned_ = i + 1;
    // A line break closes a line; an empty line (only "\r" or nothing) ends the head, or is passed
    // over when it comes before the request line.
    const size_t length = i - line_start_;
    const bool empty_line = length == 0 || (length == 1 && bytes[line_start_] == '\r');
    line_start_ = i + 1;
    if (empty_line && lines_ > 0) {
      if (i + 1 > kMaxHeadBytes) return {HeadScan::TooLarge, 0};
      return {HeadScan::Complete, i + 1};
    }
    if (!empty_line && ++lines_ > kMaxHeaderFields + 1) return {HeadScan::TooLarge, 0};
  }
  // A head of exactly 16,384 bytes is accepted above, but that many bytes without an end are too
  // many, since the end could only come later.
  if (bytes.size() >= kMaxHeadBytes) return {HeadScan::TooLarge, 0};
  return {HeadScan::Incomplete, 0};
}

HeadParse parse_request_head(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Empty lines before the request line are passed over, as HTTP/1.1 asks of a server.
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  if (lines.empty()) return refuse(400, "empty request");
  if (lines.size() > kMaxHeaderFields + 1) return refuse(431, "too many header fields");

  // The request line: method, target in origin form, version.
  const std::string_view request_line = lines.front();
  const size_t sp1 = request_line.find(' ');
  const size_t sp2 = sp1 == std::string_view::npos ? sp1 : request_line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || request_line.find(' ', sp2 + 1) != std::string_view::npos)
    return refuse(400, "malformed request line");
  HeadParse p;
  // Filled in place; a refusal further down returns a new HeadParse, so a half-read head never
  // leaves with it.
  RequestHead& h = p.head;
  h.method = std::string(request_line.substr(0, sp1));
  const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = request_line.substr(sp2 + 1);
  if (!is_token(h.method)) return refuse(400, "malformed request line");
  if (version == "HTTP/1.1")
    h.minor_version = 1;
  else if (version == "HTTP/1.0")
    h.minor_version = 0;
  else
    return refuse(505, "only HTTP/1.0 and HTTP/1.1 are served");
  if (target.empty() || target.front() != '/') return refuse(400, "the request target must be a path");
  for (unsigned char c : target)
    if (c <= 0x20 || c >= 0x7F) return refuse(400, "malformed request target");
  // Split before decoding, so an escaped '?' stays in the path: "/a%3Fb?x=1" gives the path "/a?b"
  // and the query "x=1".
  const size_t q = target.find('?');
  auto path = percent_decode(target.substr(0, q), false);
  if (!path || path->find('\0') != std::string::npos) return refuse(400, "malformed request target");
  h.path = std::move(*path);
  if (q != std::string_view::npos) h.query = std::string(target.substr(q + 1));

  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // front() needs a non-empty line. HeadScanner ends the head at the first empty line after the
    // request line, so none is left among the fields.
    if (line.front() == ' ' || line.front() == '\t') return refuse(400, "folded header lines are not accepted");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon)))
      return refuse(400, "malformed header field");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim_ows(line.substr(colon + 1));
    for (unsigned char c : value)
      if ((c < 0x20 && c != '\t') || c == 0x7F) return refuse(400, "malformed header field");
    // Runs before this field is stored, so a first copy finds nothing and a second one finds the
    // first.
    for (std::string_view single : kSingleFields)
      if (ascii_iequals(name, single) && h.field(single))
        return refuse(400, "more than one " + std::string(single) + " header field");
    h.fields.emplace_back(std::string(name), std::string(value));
  }

  if (h.field("Transfer-Encoding")) return refuse(501, "a request body must come with its Content-Length");
  if (auto len = h.field("Content-Length")) {
    // Twelve digits give 999,999,999,999 at most, so stoull can neither overflow nor throw.
    if (len->empty() || len->size() > 12 || len->find_first_not_of("0123456789") != std::string::npos)
      return refuse(400, "malformed Content-Length");
    h.content_length = std::stoull(*len);
  }
  if (auto expect = h.field("Expect")) {
    if (!ascii_iequals(*expect, "100-continue")) return refuse(417, "unsupported expectation");
    h.expect_continue = true;
  }
  const auto connection = h.field("Connection");
  // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
  // "keep-alive".
  h.keep_alive = h.minor_version == 1 ? !(connection && has_token(*connection, "close"))
                                      : (connection && has_token(*connection, "keep-alive"));
  return p;
}

std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    // The first pair of this name decides, and names are compared as sent, undecoded. "k" without
    // '=' gives an empty string; a value with a broken escape gives none.
    if (pair.substr(0, eq) == name) {
      if (eq == std::string_view::npos) return std::string();
      if (auto v = percent_decode(pair.substr(eq + 1), true)) return v;
      return std::nullopt;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

bool accepts_brotli(std::string_view list) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view item = trim_ows(list.substr(0, comma));
    const size_t semi = item.find(';');
    if (ascii_iequals(trim_ows(item.substr(0, semi)), "br")) {
      if (semi == std::string_view::npos) return true;
      std::string_view params = trim_ows(item.substr(semi + 1));
      // "q=0", "q=0.0", "q=0.000": refused; any other weight accepts.
      if (params.size() >= 2 && (params[0] == 'q' || params[0] == 'Q') && params[1] == '=') {
        const std::string_view w = params.substr(2);
        // Any character other than '0' and '.' makes the weight non-zero: "0.5" accepts because of
        // its '5', "0.000" has none and refuses. An empty weight accepts.
        return w.find_first_not_of("0.") != std::string_view::npos || w.empty();
      }
      return true;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace norvo::app
