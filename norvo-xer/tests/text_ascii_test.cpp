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
  EXPECT_FALSE(ascii_iequals("[", "{"));
}

}  // namespace
}  // namespace norvo
