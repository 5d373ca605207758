#include "norvo/text/text_bounds.hpp"

#include <algorithm>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo {
namespace {

// The length of the control character at the start of `text`: 1 for a C0 control other than tab, line
// feed and carriage return, 2 for a C1 control in UTF-8, 0 for anything else.
std::size_t control_at(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20) return c != '\t' && c != '\n' && c != '\r' ? 1 : 0;
  if (c == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) return 2;
  return 0;
}

// The end of the longest start of `text` of at most `limit` bytes that ends between characters.
std::size_t cut_point(std::string_view text, std::size_t limit) {
  std::size_t end = std::min(limit, text.size());
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

BoundedText bound_text(std::string_view text, std::size_t limit, bool trim) {
  BoundedText out;
  std::string& s = out.text;
  // Enough to find a character's start at the limit: what lies beyond is only counted, never copied.
  const std::size_t room = limit + 4;
  std::size_t left = 0;  // bytes after the removal (and, when trimming, the white space at the front)
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && control_at(text, j) == 0) ++j;
    std::string_view run = text.substr(i, j - i);
    if (trim && left == 0) {
      const std::string_view t = trim_white_space(run);
      run = t.empty() ? std::string_view() : run.substr(static_cast<std::size_t>(t.data() - run.data()));
    }
    if (s.size() < room) s.append(run.substr(0, room - s.size()));
    left += run.size();
    i = j;
    for (std::size_t n; i < text.size() && (n = control_at(text, i)) > 0; i += n) ++out.removed;
  }
  if (left > limit) {
    out.cut_from = left;
    s.resize(cut_point(s, limit));
  }
  if (trim) {
    const std::string_view t = trim_white_space(s);
    if (t.size() != s.size()) s = std::string(t);
  }
  return out;
}

std::string bounding_note(std::size_t removed, std::size_t cut_from, std::size_t kept) {
  std::string w;
  if (removed > 0) w += uint_text(removed) + " control characters removed";
  if (removed > 0 && cut_from > 0) w += ", ";
  if (cut_from > 0) w += "cut from " + uint_text(cut_from) + " to " + uint_text(kept) + " bytes";
  return w;
}

}  // namespace norvo
