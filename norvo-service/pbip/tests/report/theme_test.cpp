/*
 * Checks the generated report theme as a JSON document, including its key order, its style cards
 * and the integer or text form of its values. The walk over visualStyles gathers the visual types
 * and counts the cards, so an added or lost card is noticed even where its content is not
 * compared.
 */
#include <gtest/gtest.h>

#include "norvo/pbip/report/theme.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

TEST(PbipTheme, CustomThemeDocument) {
  const json theme = pbip_report_theme();
  EXPECT_EQ(theme, pbip_report_theme());
  // JSON objects keep their keys sorted here, so the first and last key bound the whole set of
  // top-level names.
  EXPECT_EQ(theme.begin().key(), "background");
  EXPECT_EQ((--theme.end()).key(), "visualStyles");
  EXPECT_EQ(theme.at("dataColors").size(), 10u);
  EXPECT_EQ(theme.at("dataColors").at(0), "#1D4ED8");
  EXPECT_EQ(theme.at("textClasses").at("callout").dump(),
            R"({"color":"#0F172A","fontFace":"Segoe UI Semibold","fontSize":22})");
  std::vector<std::string> types;
  size_t cards = 0;
  for (const auto& [type, styles] : theme.at("visualStyles").items()) {
    types.push_back(type);
    for (const auto& [card, entries] : styles.at("*").items()) {
      ++cards;
      ASSERT_TRUE(entries.is_array()) << type << "/" << card;
      // Each card is a list holding a single entry, which is why the checks below read index 0.
      EXPECT_EQ(entries.size(), 1u) << type << "/" << card;
    }
  }
  EXPECT_EQ(types, (std::vector<std::string>{"*", "card", "page", "slicer", "tableEx"}));
  EXPECT_EQ(cards, 13u);
  const json& grid = theme.at("visualStyles").at("tableEx").at("*").at("grid").at(0);
  EXPECT_TRUE(grid.at("rowPadding").is_number_integer());
  EXPECT_EQ(grid.at("gridHorizontalColor").dump(), R"({"solid":{"color":"#CBD5E1"}})");
  EXPECT_TRUE(
      theme.at("visualStyles").at("page").at("*").at("background").at(0).at("transparency").is_number_integer());
  EXPECT_TRUE(
      theme.at("visualStyles").at("card").at("*").at("labels").at(0).at("labelDisplayUnits").is_number_integer());
}

}  // namespace
}  // namespace norvo::pbip
