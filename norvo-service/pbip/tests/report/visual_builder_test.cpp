/*
 * Builds single visuals with pbip_build_visual and checks the JSON that comes out: formatting
 * objects, container styling, query, position and filters. Each test fills a VisualSpec, often
 * starting from the card helper, and changes the few fields whose effect it checks. Small
 * accessors reach into the nested document with at(), so a missing member throws and fails the
 * test. Many comparisons use dump(), which also fixes whether a number is written as an integer or
 * a float.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/report/visual_builder.hpp"

namespace norvo::pbip {
namespace {

using nlohmann::json;

// Formatting values are strings in a literal notation: numbers end in D ("16D"), texts carry their
// own single quotes ("'left'"), and booleans are bare words.
std::string value_of(const json& literal) { return literal.at("expr").at("Literal").at("Value").get<std::string>(); }

// A card with one measure in its Values role and neither title, accent nor tone, so a test sees
// the defaults until it sets more.
VisualSpec card(double width) {
  VisualSpec v;
  v.visual_type = "card";
  v.width = width;
  v.height = 96;
  v.projections = {{"Values", {measure_ref("KPI", "KPI Value")}}};
  return v;
}

// Returns a reference into the document. With a document built in the same expression, the result
// must be used or copied before that expression ends.
const json& labels(const json& doc) { return doc.at("visual").at("objects").at("labels").at(0).at("properties"); }
const json& container(const json& doc) { return doc.at("visual").at("visualContainerObjects"); }

TEST(PbipVisualBuilder, CardFontSizeFollowsWidthUnlessGiven) {
  // The size is width / 12 held between 11 and 20: 186 gives 15.5, 192 gives 16, 100 would give
  // 8.3 and is raised to 11, 300 would give 25 and is lowered to 20. A given size is taken as it
  // is, even below 11. The semibold family goes with 16 and 20, the regular one with 15.5 and
  // less.
  const struct {
    double width;
    std::optional<double> given;
    const char* size;
    const char* family;
  } cases[] = {{186, {}, "15.5D", "'Segoe UI'"},
               {192, {}, "16D", "'Segoe UI Semibold'"},
               {100, {}, "11D", "'Segoe UI'"},
               {300, {}, "20D", "'Segoe UI Semibold'"},
               {300, 7.5, "7.5D", "'Segoe UI'"}};
  for (const auto& c : cases) {
    VisualSpec v = card(c.width);
    v.font_size = c.given;
    const json doc = pbip_build_visual("n", 0, v);
    EXPECT_EQ(value_of(labels(doc).at("fontSize")), c.size) << c.width;
    EXPECT_EQ(value_of(labels(doc).at("fontFamily")), c.family) << c.width;
  }
}

TEST(PbipVisualBuilder, CardValueColourPrecedence) {
  VisualSpec both = card(186);
  // With both set, the colour measure wins and the fixed colour does not appear in the output.
  both.value_color_field = measure_ref("KPI", "KPI Color");
  both.value_color = "#475569";
  EXPECT_EQ(
      labels(pbip_build_visual("n", 0, both)).at("color").dump(),
      R"({"solid":{"color":{"expr":{"Measure":{"Expression":{"SourceRef":{"Entity":"KPI"}},"Property":"KPI Color"}}}}})");
  // Tones are matched case-sensitively. "OK", an empty tone and no tone all end in the same dark
  // default instead of an error.
  const struct {
    std::optional<std::string> tone;
    const char* color;
  } tones[] = {{"ok", "'#15803D'"}, {"bad", "'#B91C1C'"}, {"warn", "'#B45309'"},      {"accent", "'#1D4ED8'"},
               {"OK", "'#0F172A'"}, {"", "'#0F172A'"},    {std::nullopt, "'#0F172A'"}};
  for (const auto& t : tones) {
    VisualSpec v = card(186);
    v.tone = t.tone;
    EXPECT_EQ(value_of(labels(pbip_build_visual("n", 0, v)).at("color").at("solid").at("color")), t.color);
  }
}

TEST(PbipVisualBuilder, CardContainerByTitleAccentAndBareness) {
  VisualSpec titled = card(186);
  titled.title = "Data date";
  titled.accent_color = "#1D4ED8";
  // Copied out of the temporary document; c is assigned again for the other two cards of this
  // test.
  json c = container(pbip_build_visual("n", 0, titled));
  EXPECT_EQ(value_of(c.at("title").at(0).at("properties").at("alignment")), "'left'");
  EXPECT_EQ(value_of(c.at("padding").at(0).at("properties").at("top")), "8D");
  EXPECT_EQ(value_of(c.at("border").at(0).at("properties").at("radius")), "14D");
  EXPECT_EQ(value_of(c.at("border").at(0).at("properties").at("color").at("solid").at("color")), "'#1D4ED8'");

  VisualSpec accented = card(186);
  accented.accent_color = "#93A3BE";
  c = container(pbip_build_visual("n", 0, accented));
  EXPECT_EQ(value_of(c.at("title").at(0).at("properties").at("show")), "false");
  // A reference into c, usable only until c is assigned again below.
  const json& pad = c.at("padding").at(0).at("properties");
  // Joining the four values checks them in one comparison: no padding at top and bottom, 4 at left
  // and right.
  EXPECT_EQ(value_of(pad.at("top")) + value_of(pad.at("bottom")) + value_of(pad.at("left")) + value_of(pad.at("right")),
            "0D0D4D4D");

  // The plain card: with neither title nor accent there is no padding entry, and the border radius
  // is 10 instead of the 14 of the titled, accented card.
  c = container(pbip_build_visual("n", 0, card(186)));
  EXPECT_FALSE(c.contains("padding"));
  EXPECT_EQ(value_of(c.at("title").at(0).at("properties").at("show")), "false");
  EXPECT_EQ(value_of(c.at("border").at(0).at("properties").at("radius")), "10D");
}

// Bare switches off the background, shadow, header and title, even though a title is given; the
// border still shows, with an accent colour set.
TEST(PbipVisualBuilder, BareAccentedDropdownSlicerInASyncGroup) {
  VisualSpec v;
  v.visual_type = "slicer";
  v.title = "Project";
  v.accent_color = "#1D4ED8";
  v.dropdown = true;
  v.bare = true;
  v.sync_group = "norvo-project";
  const json doc = pbip_build_visual("n", 0, v);
  const json& c = container(doc);
  for (const char* hidden : {"background", "dropShadow", "visualHeader", "title"}) {
    EXPECT_EQ(value_of(c.at(hidden).at(0).at("properties").at("show")), "false") << hidden;
  }
  EXPECT_EQ(value_of(c.at("border").at(0).at("properties").at("show")), "true");
  EXPECT_EQ(value_of(c.at("border").at(0).at("properties").at("radius")), "14D");
  const json& pad = c.at("padding").at(0).at("properties");
  // Left and right are 6, top is 0.
  EXPECT_EQ(value_of(pad.at("left")) + value_of(pad.at("right")) + value_of(pad.at("top")), "6D6D0D");
  EXPECT_EQ(value_of(doc.at("visual").at("objects").at("data").at(0).at("properties").at("mode")), "'Dropdown'");
  EXPECT_EQ(value_of(doc.at("visual").at("objects").at("header").at(0).at("properties").at("show")), "false");
  EXPECT_EQ(doc.at("visual").at("syncGroup").dump(),
            R"({"fieldChanges":true,"filterChanges":true,"groupName":"norvo-project"})");
}

TEST(PbipVisualBuilder, GeneralVisualsTitlesTablesAndExtraObjects) {
  VisualSpec chart;
  chart.visual_type = "clusteredColumnChart";
  chart.title = "Total float distribution";
  chart.subtitle = "Top-level WBS";
  json c = container(pbip_build_visual("n", 0, chart));
  // With a subtitle present the main title moves to the subTitle slot at size 12, and the title
  // slot, which is drawn above it, takes the smaller 7.5.
  EXPECT_EQ(value_of(c.at("subTitle").at(0).at("properties").at("text")), "'Total float distribution'");
  EXPECT_EQ(value_of(c.at("subTitle").at(0).at("properties").at("fontSize")), "12D");
  EXPECT_EQ(value_of(c.at("title").at(0).at("properties").at("fontSize")), "7.5D");
  EXPECT_EQ(value_of(c.at("padding").at(0).at("properties").at("top")), "10D");
  EXPECT_TRUE(c.contains("divider"));
  // A chart without formatting of its own has no objects member at all, rather than an empty one.
  EXPECT_FALSE(pbip_build_visual("n", 0, chart).at("visual").contains("objects"));

  VisualSpec upper = card(186);
  // The type name is compared case-sensitively: "Card" is styled as a general visual, with the
  // general title font and no card labels.
  upper.visual_type = "Card";
  upper.title = "Runs";
  const json doc = pbip_build_visual("n", 0, upper);
  EXPECT_EQ(value_of(container(doc).at("title").at(0).at("properties").at("fontFamily")), "'Trebuchet MS'");
  EXPECT_FALSE(doc.at("visual").contains("objects"));

  VisualSpec table;
  table.visual_type = "tableEx";
  table.bare = true;
  const json t = pbip_build_visual("n", 0, table);
  // Bare affects the container; the table's own formatting, here totals switched off, is still
  // written.
  EXPECT_EQ(value_of(t.at("visual").at("objects").at("total").at(0).at("properties").at("totals")), "false");
  // Passes whether the title entry is missing or is present without a text.
  EXPECT_FALSE(container(t).contains("title") && container(t).at("title").at(0).at("properties").contains("text"));

  VisualSpec over = card(186);
  // An object given by the caller replaces the built one of the same name as a whole: none of the
  // default font or colour properties survive in labels.
  over.objects = json{{"labels", json::array({json{{"properties", json{{"show", true}}}}})}};
  EXPECT_EQ(pbip_build_visual("n", 0, over).at("visual").at("objects").at("labels").dump(),
            R"([{"properties":{"show":true}}])");
  // Extra objects that are not a JSON object are ignored, and the card keeps its defaults.
  over.objects = json::array();
  EXPECT_TRUE(pbip_build_visual("n", 0, over).at("visual").at("objects").contains("categoryLabels"));
}

TEST(PbipVisualBuilder, QueryProjectionsSortAndAggregationNames) {
  VisualSpec v;
  v.visual_type = "clusteredColumnChart";
  v.projections = {{"Category", {column_ref("Float Distribution", "Float Bin")}},
                   {"Y",
                    {aggregation_ref(kAggSum, "Float Distribution", "Activities in Bin"),
                     aggregation_ref(9, "Float Distribution", "Odd"), aggregation_ref(kAggAvg, "T", "A"),
                     aggregation_ref(kAggCountNonNull, "T", "B")}},
                   {"Tooltips", {}}};
  v.sort_field = column_ref("Float Distribution", "Float Bin");
  json query = pbip_build_visual("n", 0, v).at("visual").at("query");
  // A sort field alone does nothing; the sort definition appears once a direction is set as well.
  EXPECT_FALSE(query.contains("sortDefinition"));
  // Refers into query, so these checks must come before query is assigned again.
  const json& y = query.at("queryState").at("Y").at("projections");
  EXPECT_EQ(query.at("queryState").at("Category").at("projections").at(0).at("queryRef"),
            "Float Distribution.Float Bin");
  EXPECT_EQ(query.at("queryState").at("Category").at("projections").at(0).at("nativeQueryRef"), "Float Bin");
  // The two names use different words for one function: queryRef has the short form around table
  // and column, nativeQueryRef a readable phrase with the column alone, as in "Avg(T.A)" and
  // "Average of A".
  EXPECT_EQ(y.at(0).at("queryRef"), "Sum(Float Distribution.Activities in Bin)");
  EXPECT_EQ(y.at(0).at("nativeQueryRef"), "Sum of Activities in Bin");
  EXPECT_EQ(y.at(1).at("queryRef"), "Sum(Float Distribution.Odd)");
  EXPECT_EQ(y.at(1).at("field").at("Aggregation").at("Function"), 9);
  EXPECT_EQ(y.at(2).at("queryRef"), "Avg(T.A)");
  EXPECT_EQ(y.at(2).at("nativeQueryRef"), "Average of A");
  EXPECT_EQ(y.at(3).at("queryRef"), "CountNonNull(T.B)");
  EXPECT_EQ(y.at(3).at("nativeQueryRef"), "Count of B");
  EXPECT_EQ(query.at("queryState").at("Tooltips").dump(), R"({"projections":[]})");

  v.sort_direction = SortDirection::Descending;
  query = pbip_build_visual("n", 0, v).at("visual").at("query");
  EXPECT_EQ(
      query.at("sortDefinition").dump(),
      R"({"isDefaultSort":true,"sort":[{"direction":"Descending","field":{"Column":{"Expression":{"SourceRef":{"Entity":"Float Distribution"}},"Property":"Float Bin"}}}]})");
}

TEST(PbipVisualBuilder, PositionFiltersAndNames) {
  VisualSpec v = card(186);
  // NaN and infinity have no JSON form, so they come out as null in the dump instead of breaking
  // the document.
  v.x = std::numeric_limits<double>::quiet_NaN();
  v.y = 10;
  v.height = std::numeric_limits<double>::infinity();
  // Filter values are passed ready-made in literal notation: the text brings its own quotes, the
  // booleans have none.
  v.filters = {VisualFilter{{"'delay'"}, "Scenario", "Scenario Type"},
               VisualFilter{{"true", "false"}, "Activity", "Is Critical"}};
  const json doc = pbip_build_visual("abc", 3, v);
  // Index 3 gives z and tabOrder 3000 as integers, while the coordinates stay floats, so 10 is
  // written as 10.0.
  EXPECT_EQ(doc.at("position").dump(), R"({"height":null,"tabOrder":3000,"width":186.0,"x":null,"y":10.0,"z":3000})");
  EXPECT_TRUE(doc.at("position").at("y").is_number_float());
  EXPECT_TRUE(doc.at("position").at("z").is_number_integer());
  EXPECT_EQ(doc.at("name"), "abc");
  const json& filters = doc.at("filterConfig").at("filters");
  ASSERT_EQ(filters.size(), 2u);
  // A filter's id is derived from the visual's name and the filter's position, so it repeats
  // between exports and differs between filters of one visual.
  EXPECT_EQ(filters.at(0).at("name"), pbi_object_id("abc/f0"));
  EXPECT_EQ(filters.at(1).at("name"), pbi_object_id("abc/f1"));
  EXPECT_EQ(filters.at(0).dump(),
            R"({"field":{"Column":{"Expression":{"SourceRef":{"Entity":"Scenario"}},"Property":"Scenario Type"}},)"
            R"("filter":{"From":[{"Entity":"Scenario","Name":"t","Type":0}],"Version":2,"Where":[{"Condition":{"In":{)"
            R"("Expressions":[{"Column":{"Expression":{"SourceRef":{"Source":"t"}},"Property":"Scenario Type"}}],)"
            R"("Values":[[{"Literal":{"Value":"'delay'"}}]]}}}]},"howCreated":"User","name":")" +
                filters.at(0).at("name").get<std::string>() + R"(","type":"Categorical"})");
  // Each value is a row of its own with one column, hence the nested lists.
  EXPECT_EQ(filters.at(1).at("filter").at("Where").at(0).at("Condition").at("In").at("Values").dump(),
            R"([[{"Literal":{"Value":"true"}}],[{"Literal":{"Value":"false"}}]])");
  // Without filters the member is left out altogether.
  EXPECT_FALSE(pbip_build_visual("abc", 0, card(186)).contains("filterConfig"));
}

}  // namespace
}  // namespace norvo::pbip
