#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// A decoder as the readers call it: appending, here after a text already there.
template <void (*kAppend)(std::string_view, std::string&)>
std::string decoded(std::string_view bytes) {
  std::string out = "|";
  kAppend(bytes, out);
  return out.substr(1);
}
constexpr auto utf16le = decoded<append_decoded_utf16le>;
constexpr auto utf16be = decoded<append_decoded_utf16be>;
constexpr auto windows1252 = decoded<append_decoded_windows1252>;

TEST(Utf8, ValidityFollowsTheUnicodeDefinition) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii text that is longer than sixteen bytes", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},       // euro sign
      {"\xF0\x9F\x98\x80", true},   // emoji
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong three-byte
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},  // truncated
      {"abc\x80", false},   // lone continuation
      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},
      // A truncated three-byte sequence is one maximal subpart, so one replacement.
      {"\xE2\x82"
       "A",
       kFffd + "A"},
      // An invalid second byte ends the subpart before it; the byte is read again.
      {"\xE2"
       "A",
       kFffd + "A"},
      {"\xF0\x9F\x98", kFffd},
      // Overlong and surrogate forms: every byte is its own subpart.
      {"\xC0\x80", kFffd + kFffd},
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // a mark is just U+FEFF here
  };
  for (const Case& c : cases) EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.bytes;
}

TEST(Utf16, DecodesPairsAndReplacesLoneSurrogates) {
  using namespace std::string_literals;
  EXPECT_EQ(utf16le("A\0\xE9\0"s), "A\xC3\xA9");
  EXPECT_EQ(utf16be("\0A\0\xE9"s), "A\xC3\xA9");
  EXPECT_EQ(utf16le("\x3D\xD8\x00\xDE"s), "\xF0\x9F\x98\x80");  // U+1F600 as a pair
  EXPECT_EQ(utf16be("\xD8\x3D\xDE\x00"s), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16le("\x3D\xD8"
                    "A\0"s),
            kFffd + "A");  // lead without trail
  EXPECT_EQ(utf16le("\x00\xDE"
                    "A\0"s),
            kFffd + "A");                    // trail alone
  EXPECT_EQ(utf16le("\x3D\xD8"s), kFffd);    // lead at the end
  EXPECT_EQ(utf16le("A\0B"s), "A" + kFffd);  // odd byte at the end
  EXPECT_EQ(utf16le("\x3D\xD8"
                    "B"s),
            kFffd);  // lead and odd byte end as one error
  EXPECT_EQ(utf16be("\0A\xD8\x3D"
                    "B"s),
            "A" + kFffd);
  EXPECT_EQ(utf16le(""), "");
}

TEST(Windows1252, UsesTheWebTable) {
  EXPECT_EQ(windows1252("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(windows1252("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(windows1252("\x9F"), "\xC5\xB8");      // Y with diaeresis
  EXPECT_EQ(windows1252("\x92"), "\xE2\x80\x99");  // right single quotation mark
  // The five bytes that other tables leave undefined map to the C1 controls.
  for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    std::string expected;
    append_utf8(expected, b);
    EXPECT_EQ(windows1252(std::string(1, static_cast<char>(b))), expected) << int(b);
  }
  EXPECT_EQ(windows1252("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
}

TEST(WhiteSpace, TrimsTheUnicodeWhiteSpaceSet) {
  EXPECT_EQ(trim_white_space("  a b \t\r\n"), "a b");
  EXPECT_EQ(trim_white_space("\xC2\xA0x\xE3\x80\x80"), "x");              // U+00A0, U+3000
  EXPECT_EQ(trim_white_space("\xE2\x80\xA8x\xE2\x80\xAF\xC2\x85"), "x");  // U+2028, U+202F, U+0085
  EXPECT_EQ(trim_white_space("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");          // zero-width space is not White_Space
  EXPECT_EQ(trim_white_space(" \xE2\x80"), "\xE2\x80");                   // malformed bytes stay
  EXPECT_EQ(trim_white_space("\x80 "), "\x80");
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(trim_white_space(""), "");
  for (char32_t c : {U'\u0009', U'\u000D', U'\u0020', U'\u1680', U'\u2000', U'\u200A', U'\u2029', U'\u205F'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<uint32_t>(c);
  }
  for (char32_t c : {U'\u0008', U'\u000E', U'\u001F', U'\u200B', U'\uFEFF', U'a'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<uint32_t>(c);
  }
}

TEST(Utf8, StepsAndPrefixCountCodePoints) {
  const std::string_view three = "a\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(utf8_next(three, 0).length, 1u);
  EXPECT_EQ(utf8_next(three, 1).code_point, U'\u00E9');
  EXPECT_EQ(utf8_next(three, 1).length, 2u);
  EXPECT_EQ(utf8_next(three, 3).code_point, U'\u20AC');
  EXPECT_EQ(utf8_next(three, 3).length, 3u);
  EXPECT_EQ(utf8_prefix("a\xC3\xA9\xE2\x82\xAC", 2), "a\xC3\xA9");
  EXPECT_EQ(utf8_prefix("ab", 5), "ab");
  std::string out;
  append_utf8(out, 0xD800);
  EXPECT_EQ(out, kFffd);
}

TEST(PathText, ShowsAPathAsUtf8) {
  EXPECT_EQ(path_display_text("/data/caf\xC3\xA9/plan.xer"), "/data/caf\xC3\xA9/plan.xer");
  EXPECT_EQ(path_display_text("/data/caf\xE9/plan.xer"), "/data/caf" + kFffd + "/plan.xer");
}

}  // namespace
}  // namespace norvo
