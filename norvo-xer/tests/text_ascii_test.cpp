/*
 * Pins down case folding, case-blind comparison and hex digit lookup on raw bytes: only A to Z
 * fold, and UTF-8 bytes pass through untouched.
 */
#include <gtest/gtest.h>

#include "norvo/text/ascii.hpp"

namespace norvo {
namespace {

TEST(Ascii, LowerCasesOnlyTheAsciiLetters) {
  EXPECT_EQ(ascii_lower("Project-IDS_09.XER"), "project-ids_09.xer");
  EXPECT_EQ(ascii_lower("\xC3\x84rger @[`{"), "\xC3\x84rger @[`{");  // Ä and the bytes around A..Z stay
  EXPECT_EQ(ascii_lower(""), "");
  static_assert(ascii_lower('Q') == 'q' && ascii_lower('q') == 'q' && ascii_lower('@') == '@');
}

TEST(Ascii, ComparesIgnoringTheCaseOfAsciiLetters) {
  EXPECT_TRUE(ascii_iequals("Default", "DEFAULT"));
  EXPECT_TRUE(ascii_iequals("", ""));
  EXPECT_FALSE(ascii_iequals("default", "defaults"));
  EXPECT_FALSE(ascii_iequals("\xC3\xA4", "\xC3\x84"));  // ä and Ä are not ASCII letters
  // These two differ only in bit 0x20, as a letter's two cases do, so merely masking that bit
  // would call them equal.
  EXPECT_FALSE(ascii_iequals("[", "{"));
}

TEST(Ascii, HexDigitValues) {
  // Covers bytes from 128 up too, which turn negative where char is signed and must still give -1.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    int want = -1;
    if (b >= '0' && b <= '9') want = b - '0';
    if (b >= 'a' && b <= 'f') want = b - 'a' + 10;
    if (b >= 'A' && b <= 'F') want = b - 'A' + 10;
    EXPECT_EQ(hex_digit_value(c), want) << b;
  }
  static_assert(hex_digit_value('/') == -1 && hex_digit_value(':') == -1 && hex_digit_value('G') == -1);
}

}  // namespace
}  // namespace norvo
