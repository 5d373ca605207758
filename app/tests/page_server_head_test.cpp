/*
 * Checks how the server finds the end of a request head and how it then reads or refuses it.
 * HeadScanner looks through the bytes received so far and says whether the head is complete,
 * incomplete or too large, and parse_request_head turns a complete head into fields or a refusal
 * with an HTTP status. Scans in pieces are held against a scan of the whole, because the result
 * must not depend on how the bytes arrive. The last test covers the choice of Brotli from
 * Accept-Encoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "page_server_head.hpp"

namespace norvo::app {
namespace {

using namespace std::string_literals;

// Leaves out the closing blank line, so a caller can test an unfinished head or add "\r\n" to end
// it.
std::string head_with_fields(size_t count) {
  std::string h = "GET / HTTP/1.1\r\n";
  for (size_t i = 0; i < count; ++i) h += "X-F" + std::to_string(i) + ": v\r\n";
  return h;
}

// One scan of all the bytes at once, by a scanner of its own.
HeadEnd scan_whole(std::string_view bytes) { return HeadScanner{}.scan(bytes); }

TEST(RequestHeadEnd, StopsAtTheBlankLineOrAtTheLimits) {
  EXPECT_EQ(scan_whole("GET / HTTP/1.1\r\nHost: a\r\n").scan, HeadScan::Incomplete);
  const std::string whole = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
  const HeadEnd e = scan_whole(whole + "{\"body\":1}");
  EXPECT_EQ(e.scan, HeadScan::Complete);
  // The size ends after the blank line, so the body that follows is not counted.
  EXPECT_EQ(e.size, whole.size());
  // Bare line feeds end lines as well as CR LF does.
  EXPECT_EQ(scan_whole("GET / HTTP/1.1\nHost: a\n\n").scan, HeadScan::Complete);
  // Too many fields or too many bytes: known before the head ends, so nothing more is read.
  EXPECT_EQ(scan_whole(head_with_fields(kMaxHeaderFields)).scan, HeadScan::Incomplete);
  // One field above the limit is enough for the refusal, though the head has no end yet.
  EXPECT_EQ(scan_whole(head_with_fields(kMaxHeaderFields + 1)).scan, HeadScan::TooLarge);
  EXPECT_EQ(scan_whole("GET / HTTP/1.1\r\nX-Long: " + std::string(kMaxHeadBytes, 'a')).scan, HeadScan::TooLarge);
  EXPECT_EQ(scan_whole("GET / HTTP/1.1\r\nX-Long: " + std::string(kMaxHeadBytes, 'a') + "\r\n\r\n").scan,
            HeadScan::TooLarge);
}

// A head that comes in pieces ends where it ends when it comes whole, whatever the pieces.
TEST(RequestHeadEnd, AScanResumedPieceByPieceEndsWhereAWholeScanEnds) {
  // The list mixes both kinds of line end, leading empty lines, a stray CR, bytes after the head,
  // and sizes at and over the limits.
  const std::string heads[] = {
      "GET / HTTP/1.1\r\nHost: a\r\n\r\n{\"body\":1}",
      "GET / HTTP/1.1\nHost: a\n\nGET / HTTP/1.1\n\n",
      "\r\n\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n",
      "\n\nGET / HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nX: \r\r\n\r\n",
      head_with_fields(kMaxHeaderFields) + "\r\n",
      head_with_fields(kMaxHeaderFields + 1),
      "GET / HTTP/1.1\r\nX-Long: " + std::string(kMaxHeadBytes, 'a'),
      std::string(kMaxHeadBytes + 4, '\n'),
      "GET / HTTP/1.1\r\nHost: a\r\n",
  };
  for (const auto& bytes : heads) {
    const HeadEnd whole = scan_whole(bytes);
    // A piece of one byte puts a break at every possible place, also between CR and LF.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      HeadScanner scanner;
      HeadEnd end;
      // The scanner is handed the whole beginning each time, not only the new bytes. With 27 bytes
      // in pieces of 7 it sees 7, 14, 21 and then 27, and the loop ends there or at the first
      // final answer.
      for (size_t have = std::min(piece, bytes.size());; have = std::min(have + piece, bytes.size())) {
        end = scanner.scan(std::string_view(bytes).substr(0, have));
        if (end.scan != HeadScan::Incomplete || have == bytes.size()) break;
      }
      EXPECT_EQ(end.scan, whole.scan) << bytes.substr(0, 40) << " in pieces of " << piece;
      EXPECT_EQ(end.size, whole.size) << bytes.substr(0, 40) << " in pieces of " << piece;
    }
  }
  // Empty lines before the request line are passed over, never taken for the end of a head.
  EXPECT_EQ(scan_whole("\r\n\r\n").scan, HeadScan::Incomplete);
  // The leading empty line counts towards the size: 2 bytes for it, 14 for the request line, 2 for
  // its line end and 2 for the blank line make 20.
  EXPECT_EQ(scan_whole("\r\nGET / HTTP/1.1\r\n\r\n").size, 20u);
  // Skipped empty lines also count towards the limit, so a stream of them cannot go on forever.
  EXPECT_EQ(scan_whole(std::string(kMaxHeadBytes, '\n')).scan, HeadScan::TooLarge);
}

TEST(RequestHead, PassesOverEmptyLinesBeforeTheRequestLine) {
  for (const std::string head : {"\r\nGET /a HTTP/1.1\r\n\r\n", "\n\r\n\nGET /a HTTP/1.1\r\n\r\n"}) {
    const HeadParse p = parse_request_head(head);
    ASSERT_EQ(p.refusal_status, 0) << p.refusal;
    EXPECT_EQ(p.head.path, "/a");
  }
  // Empty lines alone hold no request line, which is a bad request.
  EXPECT_EQ(parse_request_head("\r\n\r\n").refusal_status, 400);
}

TEST(RequestHead, ReadsTheRequestLineAndFields) {
  // The path is decoded, so %5F becomes an underscore. In the query both %20 and the plus sign
  // become a blank, and a name without a value gives an empty text.
  const HeadParse p = parse_request_head(
      "POST /ipc/norvo%5Fcall?k=a%20b+c&x HTTP/1.1\r\nHost: 127.0.0.1:9\r\ncontent-length: 12\r\n"
      "Connection: keep-alive, close\r\nX-Empty:\r\n\r\n");
  ASSERT_EQ(p.refusal_status, 0) << p.refusal;
  EXPECT_EQ(p.head.method, "POST");
  EXPECT_EQ(p.head.path, "/ipc/norvo_call");
  EXPECT_EQ(p.head.field("HOST"), "127.0.0.1:9");
  EXPECT_EQ(p.head.field("X-Empty"), "");
  EXPECT_EQ(p.head.content_length, 12u);
  // The word close decides, even next to keep-alive in the same list.
  EXPECT_FALSE(p.head.keep_alive);
  EXPECT_EQ(query_param(p.head.query, "k"), "a b c");
  EXPECT_EQ(query_param(p.head.query, "x"), "");
  // A name that is absent gives nullopt, which a caller can tell from the empty value of x.
  EXPECT_EQ(query_param(p.head.query, "y"), std::nullopt);

  // HTTP/1.0 closes the connection by default and keeps it only when asked, as the next head does.
  const HeadParse old = parse_request_head("GET / HTTP/1.0\r\nHost: a\r\n\r\n");
  ASSERT_EQ(old.refusal_status, 0);
  EXPECT_FALSE(old.head.keep_alive);
  const HeadParse kept = parse_request_head("GET / HTTP/1.0\r\nHost: a\r\nConnection: Keep-Alive\r\n\r\n");
  EXPECT_TRUE(kept.head.keep_alive);
}

TEST(RequestHead, RefusesWhatCouldBeReadTwoWays) {
  struct Case {
    const char* what;
    std::string head;
    int status;
  };
  // Each head has one defect, and the status tells its kind: 400 for a malformed head, 501 for a
  // transfer encoding, 505 for the version, 417 for the expectation and 431 for too many fields.
  // The head with a NUL needs the s suffix, or the text would end at that byte.
  const Case cases[] = {
      {"second Host", "GET / HTTP/1.1\r\nHost: 127.0.0.1:9\r\nhost: evil.example\r\n\r\n", 400},
      {"second Content-Length", "POST /ipc/x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"second Authorization", "GET / HTTP/1.1\r\nAuthorization: a\r\nAuthorization: b\r\n\r\n", 400},
      {"chunked body", "POST /ipc/x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
      {"bad length", "POST /ipc/x HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n", 400},
      {"negative length", "POST /ipc/x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"folded line", "GET / HTTP/1.1\r\nHost: a\r\n b\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
      {"control byte in a value", "GET / HTTP/1.1\r\nX: a\0b\r\n\r\n"s, 400},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", 505},
      {"absolute target", "GET http://127.0.0.1/ HTTP/1.1\r\n\r\n", 400},
      {"broken escape", "GET /a%zz HTTP/1.1\r\n\r\n", 400},
      {"NUL in the path", "GET /a%00b HTTP/1.1\r\n\r\n", 400},
      {"extra words", "GET / x HTTP/1.1\r\n\r\n", 400},
      {"other expectation", "POST /ipc/x HTTP/1.1\r\nExpect: fast\r\n\r\n", 417},
      {"too many fields", head_with_fields(kMaxHeaderFields + 1) + "\r\n", 431},
  };
  for (const auto& c : cases) {
    const HeadParse p = parse_request_head(c.head);
    EXPECT_EQ(p.refusal_status, c.status) << c.what;
    EXPECT_FALSE(p.refusal.empty()) << c.what;
  }
  // Exactly the allowed number of fields is still accepted, so the limit is inclusive.
  EXPECT_EQ(parse_request_head(head_with_fields(kMaxHeaderFields) + "\r\n").refusal_status, 0);
}

TEST(AcceptEncoding, TakesBrotliUnlessItsWeightIsZero) {
  struct Case {
    const char* value;
    bool brotli;
  };
  // The coding name is compared whole and without regard to case, so "brotli" does not count as
  // br. A weight of 0.000 is zero just like 0, while 0.5 still allows it.
  const Case cases[] = {
      {"gzip, deflate, br", true},
      {"br;q=0.5", true},
      {"BR", true},
      {"gzip, br;q=0", false},
      {"br; q=0.000", false},
      {"gzip", false},
      {"brotli, gzip", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepts_brotli(c.value), c.brotli) << c.value;
}

}  // namespace
}  // namespace norvo::app
