#pragma once
// UTF-8 helpers, white-space trimming and our own text decoders (UTF-8, UTF-16LE/BE, windows-1252).
//
// The decoders follow the WHATWG Encoding Standard: whatever they cannot decode becomes U+FFFD.
// They are written here rather than taken from iconv, whose windows-1252 table differs (it rejects
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the web's table maps to the C1 controls of the same value).
// Everything here is a pure function; no locale is consulted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvo {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// True for the Unicode White_Space characters: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
constexpr bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// One step through UTF-8 text: the code point at a position and how many bytes it takes.
// A malformed sequence gives valid = false, code_point U+FFFD and the length of its maximal
// subpart (at least 1), so a walk with these steps always moves forward.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool valid = false;
};

// The code point starting at byte `pos` of `text` (pos < text.size()).
Utf8Step utf8_next(std::string_view text, std::size_t pos);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of `c`; surrogates and values above U+10FFFF are written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

// The first `count` code points of `text` (all of it when it is shorter).
std::string_view utf8_prefix(std::string_view text, std::size_t count);

namespace text_detail {
std::string_view trim_white_space_at_ends(std::string_view text);
}  // namespace text_detail

// `text` without the White_Space characters at both ends. Bytes that are not well-formed UTF-8
// are never taken for white space. A text that begins and ends with printable ASCII, as most field
// texts do, is given back as it stands without a call.
inline std::string_view trim_white_space(std::string_view text) {
  auto printable = [](char c) { return c > ' ' && c < 0x7F; };
  if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
  return text_detail::trim_white_space_at_ends(text);
}

// WHATWG UTF-8 decoder: each maximal subpart of a malformed sequence becomes one U+FFFD.
// A byte-order mark is not treated specially (it decodes to U+FEFF).
std::string decode_utf8_lossy(std::string_view bytes);

// The decoders, appending to `out`. Bytes may be decoded piece by piece when each piece but the last
// ends with a line feed (for UTF-16, with a line-feed code unit at an even offset): no decoder carries
// anything across a line feed, so the pieces decode exactly as the whole would.
//
// UTF-8 as decode_utf8_lossy. UTF-16LE and UTF-16BE (no byte-order-mark handling): an unpaired
// surrogate, and an odd byte left at the end, each become U+FFFD; a lead surrogate and an odd byte that
// end the input together are one U+FFFD. windows-1252 never produces U+FFFD: every byte has a mapping.
void append_decoded_utf8_lossy(std::string_view bytes, std::string& out);
void append_decoded_utf16le(std::string_view bytes, std::string& out);
void append_decoded_utf16be(std::string_view bytes, std::string& out);
void append_decoded_windows1252(std::string_view bytes, std::string& out);

}  // namespace norvo
