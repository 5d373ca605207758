/*
 * Checks JSON literals and letter-spaced captions by their exact text. Numbers, text and booleans
 * are each wrapped as expr.Literal.Value, which value_of unwraps, while the expected captions come
 * from a local helper that joins letters with thin spaces.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/literals.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

std::string value_of(const json& literal) { return literal.at("expr").at("Literal").at("Value").get<std::string>(); }

TEST(PbipLiterals, NumberLiteralsUseTheShortestPlainForm) {
  // The text must read back to the same double, so 0.1 + 0.2 keeps all 17 digits. No exponent is
  // used either: 1e20 is spelled out in full.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0D"},
               {0.95, "0.95D"},
               {1224, "1224D"},
               {7.5, "7.5D"},
               {4, "4D"},
               {9.5, "9.5D"},
               {0.1 + 0.2, "0.30000000000000004D"},
               {-3.25, "-3.25D"},
               {1e20, "100000000000000000000D"}};
  for (const auto& c : cases) EXPECT_EQ(value_of(pbi_number_literal(c.value)), c.text) << c.value;
}

TEST(PbipLiterals, TextColourAndBooleanLiterals) {
  // A quote inside the text is doubled, since a single one would end the literal early.
  EXPECT_EQ(value_of(pbi_text_literal("O'Neil's")), "'O''Neil''s'");
  EXPECT_EQ(value_of(pbi_text_literal("")), "''");
  EXPECT_EQ(value_of(pbi_text_literal("Segoe UI")), "'Segoe UI'");
  EXPECT_EQ(value_of(pbi_bool_literal(true)), "true");
  EXPECT_EQ(value_of(pbi_bool_literal(false)), "false");
  EXPECT_EQ(pbi_solid_color("#161821").dump(), R"({"solid":{"color":{"expr":{"Literal":{"Value":"'#161821'"}}}}})");
}

TEST(PbipLiterals, HiddenContainerObjectsHideFiveDecorations) {
  const json hidden = pbi_hidden_container_objects();
  std::vector<std::string> keys;
  for (const auto& [key, value] : hidden.items()) {
    keys.push_back(key);
    EXPECT_EQ(value.dump(), R"([{"properties":{"show":{"expr":{"Literal":{"Value":"false"}}}}}])");
  }
  // The json object iterates its keys in sorted order, so this list is alphabetical whatever order
  // they were added in.
  EXPECT_EQ(keys, (std::vector<std::string>{"background", "border", "dropShadow", "title", "visualHeader"}));
}

TEST(PbipLiterals, LetterSpacedCaptions) {
  const std::string thin = "\u2009";
  const std::string gap = "\u00A0\u00A0\u00A0";
  auto spaced = [&](std::initializer_list<const char*> letters) {
    std::string out;
    for (const char* l : letters) {
      if (!out.empty()) out += thin;
      out += l;
    }
    return out;
  };
  // Each space becomes its own gap of three no-break spaces with no thin space beside it, so "a
  // b" gets six. A tab is treated like a letter, and the sharp s turns into two letters that are
  // spaced apart.
  const struct {
    const char* input;
    std::string expected;
  } cases[] = {
      {"Report pages", spaced({"R", "E", "P", "O", "R", "T"}) + gap + spaced({"P", "A", "G", "E", "S"})},
      {"Project", spaced({"P", "R", "O", "J", "E", "C", "T"})},
      {"a  b", "A" + gap + gap + "B"},
      {" a", gap + "A"},
      {"a ", "A" + gap},
      {"stra\u00DFe", spaced({"S", "T", "R", "A", "S", "S", "E"})},
      {"a\tb", spaced({"A", "\t", "B"})},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(letter_spaced_caps(c.input), c.expected) << c.input;
  // Twelve characters become 23: a thin space between letters, three for the word gap.
  const std::string caption = letter_spaced_caps("Report pages");
  std::size_t code_points = 0;
  // Steps by the byte length of each code point, because size() counts UTF-8 bytes: 11 letters, 9
  // thin spaces of 3 bytes and 3 no-break spaces of 2 bytes make 44.
  for (std::size_t pos = 0; pos < caption.size(); ++code_points) pos += utf8_next(caption, pos).length;
  EXPECT_EQ(code_points, 23u);
}

}  // namespace
}  // namespace norvo::pbip
