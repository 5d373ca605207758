#pragma once
// The one rule for text that no P6 export carries, wherever it comes in (a file's tables as the schedule
// builder copies them, the names and texts a command stores): control characters other than tab, line
// feed and carriage return are removed, C0 (U+0000 to U+001F) and C1 (U+0080 to U+009F, written in UTF-8
// as 0xC2 0x80 to 0xC2 0x9F) alike, and a text far longer than P6 lets its field hold is cut at a
// character's start. DEL (0x7F) stays: P6's memo texts use it for their line breaks. A plain text (short
// enough, no control character) costs one length compare and one scan of its bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace norvo {

// The most bytes a text of each kind keeps, many times what P6 lets its fields hold (in characters of up
// to four bytes each), so nothing an export carries is ever cut:
// ids and codes (activity ids 40 characters, project, WBS and resource ids 20, P6's type codes fewer);
inline constexpr std::size_t kCodeBytes = std::size_t{1} << 10;
// names (activity and code value names 120 characters, WBS and resource names 100, calendar names fewer);
inline constexpr std::size_t kNameBytes = std::size_t{4} << 10;
// any other text (user-field texts 255 characters, scheduling options, header values, notes).
inline constexpr std::size_t kTextBytes = std::size_t{64} << 10;

// Notes of bounded texts listed one by one; the rest are counted in one more.
inline constexpr std::size_t kListedBoundedTexts = 50;

// Whether the text needs no bounding: at most `limit` bytes and no control character other than tab, line
// feed and carriage return.
inline bool plain_text(std::string_view text, std::size_t limit) {
  if (text.size() > limit) return false;
  unsigned control = 0;
  unsigned after_c2 = 0;  // 1 when the byte before was 0xC2, the lead byte of U+0080 to U+00BF
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    control |= static_cast<unsigned>(c < 0x20 && c != '\t' && c != '\n' && c != '\r');
    control |= after_c2 & static_cast<unsigned>((c & 0xE0) == 0x80);
    after_c2 = static_cast<unsigned>(c == 0xC2);
  }
  return control == 0;
}

// A text after bounding, and what bounding did to it.
struct BoundedText {
  std::string text;
  std::size_t removed = 0;   // control characters taken out
  std::size_t cut_from = 0;  // the bytes left after that, when they were cut to the limit; else 0

  bool changed() const { return removed > 0 || cut_from > 0; }
};

// The text with its control characters other than tab, line feed and carriage return removed and, when
// still longer than `limit` bytes, cut to at most `limit` at the start of a character; `trim`: the result
// trimmed of white space again (for the texts that are kept trimmed). What lies past the limit is only
// counted, never copied.
BoundedText bound_text(std::string_view text, std::size_t limit, bool trim = false);

// What bounding did, as the notes word it: "3 control characters removed", "cut from 70000 to 65536
// bytes", or both joined by ", "; `kept` is the bytes the text kept.
std::string bounding_note(std::size_t removed, std::size_t cut_from, std::size_t kept);

}  // namespace norvo
