// The one rule for text no P6 export carries: control characters (C0 and C1) removed, texts far past a
// limit cut at a character's start.
#include <gtest/gtest.h>

#include <string>

#include "norvo/text/text_bounds.hpp"
#include "support/crafted_texts.hpp"

namespace norvo {
namespace {

using testing::kNuls;
using testing::printable;

// A NUL, then the text.
std::string after_nul(std::string text) {
  text.insert(text.begin(), '\0');
  return text;
}

TEST(TextBoundsRule, BoundText) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool trim;
    std::string kept;
    std::size_t removed;
    std::size_t cut_from;
  };
  const Case cases[] = {
      {"Pump station", 16, false, "Pump station", 0, 0},
      // Tab, line feed and carriage return stay; DEL (the line break of P6's memo texts) is no control here.
      {"a\tb\nc\rd\x7F"
       "e",
       16, false,
       "a\tb\nc\rd\x7F"
       "e",
       0, 0},
      {std::string("a\0b\x01\x1F"
                   "c",
                   6),
       16, false, "abc", 3, 0},
      {"Pump " + kNuls, 4096, false, "Pump ", kNuls.size(), 0},
      // C1 controls (U+0080 to U+009F, two bytes each in UTF-8) go like C0 ones, counted as one character each.
      {"Emb\x0bVT\x0c"
       "FF\xC2\x85NEL",
       64, false, "EmbVTFFNEL", 3, 0},
      {"\xC2\x80\xC2\x9F"
       "x",
       16, false, "x", 2, 0},
      // Their neighbours stay: U+00A0, U+007F, and continuation bytes 0x80 to 0x9F after other lead bytes
      // ("\xE2\x82\xAC" is the euro sign, "\xC3\x85" the letter A with ring).
      {"\xC2\xA0\xC3\x85\xE2\x82\xAC\xE2\x80\x94", 16, false, "\xC2\xA0\xC3\x85\xE2\x82\xAC\xE2\x80\x94", 0, 0},
      // A NEL is white space too: a trimmed field loses it either way.
      {"\xC2\x85 id \xC2\x85", 16, true, "id", 2, 0},
      {std::string(10, 'x'), 4, false, "xxxx", 0, 10},
      // Cut at a character's start: "é" is two bytes, and a cut inside it keeps neither.
      {"ab\xC3\xA9", 3, false, "ab", 0, 4},
      {"ab\xC3\xA9", 4, false, "ab\xC3\xA9", 0, 0},
      // Removal and cut together: the cut counts what the removal left.
      {std::string("\0\0abcdef", 8), 3, false, "abc", 2, 6},
      {"\xC2\x9F"
       "abcdef",
       3, false, "abc", 1, 6},
      // A trimmed field is trimmed again where the removal bared white space, also before a cut.
      {std::string("\0 id \0 ", 7), 16, true, "id", 2, 0},
      {after_nul(std::string(5000, ' ') + "X"), 16, true, "X", 1, 0},
      {after_nul(std::string(20, ' ')), 16, true, "", 1, 0},
  };
  for (const Case& c : cases) {
    const BoundedText b = bound_text(c.text, c.limit, c.trim);
    EXPECT_EQ(b.text, c.kept) << c.text.size();
    EXPECT_EQ(b.removed, c.removed) << c.text.size();
    EXPECT_EQ(b.cut_from, c.cut_from) << c.text.size();
    EXPECT_EQ(b.changed(), c.removed > 0 || c.cut_from > 0);
    EXPECT_EQ(plain_text(c.text, c.limit), c.removed == 0 && c.cut_from == 0 && !c.trim) << c.text.size();
  }
  // A huge text is never copied whole.
  const BoundedText big = bound_text(printable(std::size_t{8} << 20), 4096, false);
  EXPECT_EQ(big.text.size(), 4096u);
  EXPECT_LE(big.text.capacity(), 8192u);
}

TEST(TextBoundsRule, EveryLeadByteBeforeEveryContinuationByte) {
  // Only 0xC2 followed by 0x80 to 0x9F is a C1 control; the scan and the bounding agree on every pair.
  for (int lead = 0xC2; lead <= 0xF4; ++lead) {
    for (int next = 0x80; next <= 0xBF; ++next) {
      const std::string text{'a', static_cast<char>(lead), static_cast<char>(next), 'b'};
      const bool c1 = lead == 0xC2 && next <= 0x9F;
      EXPECT_EQ(plain_text(text, 16), !c1) << lead << " " << next;
      EXPECT_EQ(bound_text(text, 16).removed, c1 ? 1u : 0u) << lead << " " << next;
    }
  }
}

TEST(TextBoundsRule, Notes) {
  EXPECT_EQ(bounding_note(3, 0, 5), "3 control characters removed");
  EXPECT_EQ(bounding_note(0, 70000, 65536), "cut from 70000 to 65536 bytes");
  EXPECT_EQ(bounding_note(1, 6, 3), "1 control characters removed, cut from 6 to 3 bytes");
}

}  // namespace
}  // namespace norvo
