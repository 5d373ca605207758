// The page server's reading of a request head, from any bytes. Whatever comes, the end of the head
// is found within its limits, a scan resumed as the bytes come in pieces ends where a whole scan ends,
// a complete head is either read or refused with a status, and a read head keeps to the limits it was
// read under. Its seeds reach past the head's byte limit, so inputs run that long.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "page_server_head.hpp"

using namespace norvo::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const HeadEnd end = HeadScanner{}.scan(bytes);
  // The same bytes in pieces whose sizes the first byte chooses.
  const size_t piece = size > 0 ? 1 + data[0] % 97 : 1;
  HeadScanner scanner;
  HeadEnd resumed;
  for (size_t have = std::min(piece, size);; have = std::min(have + piece, size)) {
    resumed = scanner.scan(bytes.substr(0, have));
    if (resumed.scan != HeadScan::Incomplete || have == size) break;
  }
  if (resumed.scan != end.scan || resumed.size != end.size) std::abort();
  if (end.scan == HeadScan::Complete) {
    if (end.size == 0 || end.size > bytes.size() || end.size > kMaxHeadBytes) std::abort();
    const HeadParse parsed = parse_request_head(bytes.substr(0, end.size));
    if (parsed.refusal_status == 0) {
      if (parsed.head.fields.size() > kMaxHeaderFields) std::abort();
      if (parsed.head.method.empty()) std::abort();
      (void)parsed.head.field("Host");
      (void)query_param(parsed.head.query, "k");
      if (auto enc = parsed.head.field("Accept-Encoding")) (void)accepts_brotli(*enc);
    } else if (parsed.refusal_status < 400 || parsed.refusal_status > 599) {
      std::abort();
    }
  } else if (end.scan == HeadScan::Incomplete && bytes.size() > kMaxHeadBytes) {
    std::abort();  // a head past its limit must be refused, never read on
  }
  (void)query_param(bytes, "k");
  (void)accepts_brotli(bytes);
  return 0;
}
