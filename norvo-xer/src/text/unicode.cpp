// UTF-8 stepping, validation, encoding and white-space trimming.
#include "norvo/text/unicode.hpp"

#include "text/ascii_scan.hpp"

namespace norvo {

namespace {

using text_detail::kHighBits;
using text_detail::load8;

inline bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Requires pos < text.size(). The length is at least 1 even for malformed input, so a caller that
// adds it to its position always moves on.
Utf8Step utf8_next(std::string_view text, std::size_t pos) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char b = s[pos];
  if (b < 0x80) return {b, 1, true};

  // The WHATWG UTF-8 decoder: the lead byte fixes how many continuation bytes follow and the
  // range the first of them must lie in (this excludes overlong forms, surrogates and values
  // above U+10FFFF). A byte outside the range ends the malformed sequence before it.
  std::size_t need;
  unsigned char lower = 0x80, upper = 0xBF;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lower = 0xA0;
    if (b == 0xED) upper = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;
  } else {
    // 0x80 to 0xC1 and 0xF5 to 0xFF cannot start a character; each such byte is an error of its
    // own.
    return {kReplacementCharacter, 1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    // Input that ends inside a sequence is one error covering the k bytes present.
    if (pos + k >= n) return {kReplacementCharacter, k, false};
    const unsigned char c = s[pos + k];
    // The offending byte is left out of the length and read afresh: in E2 82 41 the step fails at
    // k = 2 with length 2, and 41 is then read as "A".
    if (c < lower || c > upper) return {kReplacementCharacter, k, false};
    // Only the first continuation byte has a narrowed range.
    lower = 0x80;
    upper = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, need + 1, true};
}

bool is_valid_utf8(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, 16 bytes at a time.
    while (i + 16 <= n && ((load8(p + i) | load8(p + i + 8)) & kHighBits) == 0) i += 16;
    if (i >= n) break;
    // The block that stopped the run may still begin with ASCII, which is stepped over bytewise;
    // so are the last bytes when fewer than 16 remain.
    if (static_cast<unsigned char>(p[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = utf8_next(bytes, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF have no UTF-8 form; U+E000 to U+10FFFF pass unchanged.
  if (c >= 0xD800 && (c <= 0xDFFF || c > 0x10FFFF)) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char buf[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 2);
  } else if (c < 0x10000) {
    const char buf[3] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 3);
  } else {
    const char buf[4] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                         static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(buf, 4);
  }
}

// Counts code points, not bytes, with a malformed sequence counting as one. The cut falls between
// steps, so no character is split, and a count beyond the end gives the whole text.
std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) {
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : utf8_next(text, i).length;
  }
  return text.substr(0, i);
}

// Returns a view into `text`, so it lives no longer than those bytes. Malformed bytes are not
// white space and stop the trimming at either end.
std::string_view text_detail::trim_white_space_at_ends(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[begin]);
    if (b < 0x80) {
      if (!is_white_space(b)) break;
      ++begin;
      continue;
    }
    const Utf8Step step = utf8_next(text, begin);
    if (!step.valid || !is_white_space(step.code_point)) break;
    begin += step.length;
  }
  std::size_t end = text.size();
  // Stopping at `begin` leaves an empty view when the text is all white space.
  while (end > begin) {
    const unsigned char b = static_cast<unsigned char>(text[end - 1]);
    if (b < 0x80) {
      if (!is_white_space(b)) break;
      --end;
      continue;
    }
    // Find where the last code point starts: at most three continuation bytes back.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const Utf8Step step = utf8_next(text, start);
    // The step must end exactly at `end`: in E3 80 80 80 the search goes back to E3, but that
    // character takes three bytes, so the stray fourth byte stays and trimming stops.
    if (!step.valid || start + step.length != end || !is_white_space(step.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace norvo
