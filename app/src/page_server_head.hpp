#pragma once
// The head of one request to the page server (request line and header fields), read within fixed
// limits: a client learns at once when its head is too large, has too many fields or is malformed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvo::app {

// The whole head, request line and blank line included.
inline constexpr size_t kMaxHeadBytes = 16 * 1024;
// Header fields after the request line.
inline constexpr size_t kMaxHeaderFields = 64;

struct RequestHead {
  std::string method;                                       // "GET", "POST", ...
  std::string path;                                         // percent-decoded, without the query
  std::string query;                                        // the text after '?', as sent
  int minor_version = 1;                                    // HTTP/1.0 or HTTP/1.1
  std::vector<std::pair<std::string, std::string>> fields;  // names as sent, values trimmed
  std::optional<uint64_t> content_length;
  bool keep_alive = true;
  bool expect_continue = false;

  // The first field of the name (ASCII case-insensitive), if present.
  std::optional<std::string> field(std::string_view name) const;
};

enum class HeadScan {
  Incomplete,  // read on
  Complete,    // the head ends at HeadEnd::size
  TooLarge,    // over kMaxHeadBytes or kMaxHeaderFields already: refuse without reading more
};

struct HeadEnd {
  HeadScan scan = HeadScan::Incomplete;
  size_t size = 0;  // bytes of the head with its blank line, when Complete
};

// Where a head ends, found as its bytes come: each call looks only at the bytes that came since the
// last one, so a head that arrives a byte at a time costs no more than one that arrives whole. Empty
// lines before the request line are passed over (they count toward the byte limit).
class HeadScanner {
 public:
  // bytes: every byte read so far, the earlier ones as they were at the last call.
  HeadEnd scan(std::string_view bytes);

 private:
  size_t scanned_ = 0;     // bytes looked at
  size_t line_start_ = 0;  // where the line being read begins
  size_t lines_ = 0;       // lines closed, the empty ones before the request line not counted
};

// A head, or the status and text the client is refused with.
struct HeadParse {
  RequestHead head;
  int refusal_status = 0;  // 0: the head is usable
  std::string refusal;
};

// Reads a complete head (as a HeadScanner delimits it).
HeadParse parse_request_head(std::string_view head);

// The percent-decoded value of a query parameter ('+' is a space), if present.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

// Whether an Accept-Encoding value accepts Brotli.
bool accepts_brotli(std::string_view accept_encoding);

}  // namespace norvo::app
