/*
 * Builds the report theme for Power BI as a single JSON value: palette, status colours, text
 * classes and default styles for the visuals. pbip_report_theme takes no input and keeps no state,
 * so its result is the same at each call. It first fills one local object for each style group,
 * using small helpers for the nesting the format asks for, then moves those objects into the
 * returned value. Formatting that a visual carries itself takes precedence over these defaults.
 */
#include "norvo/pbip/report/theme.hpp"

namespace norvo::pbip {

using nlohmann::json;

namespace {

// Theme colours inside "visualStyles" are plain {"solid": {"color": "#RRGGBB"}} values.
json solid(const char* color) { return json{{"solid", json{{"color", color}}}}; }

// The theme format wants a list of property objects even when there is just one. json::array
// states that outright; plain braces around a single json value can be read as a copy of it
// instead of a list.
json card(json properties) { return json::array({std::move(properties)}); }

// Colour is a bare hex string here, unlike the colours in the visual styles, which need the solid
// wrapper.
json text_class(const char* face, int size, const char* color) {
  return json{{"fontFace", face}, {"fontSize", size}, {"color", color}};
}

}  // namespace

json pbip_report_theme() {
  // Goes under the "*" visual type below, so these settings reach visuals of types that have no
  // entry of their own too.
  json all{
      {"categoryAxis",
       card(json{{"fontSize", 8}, {"labelColor", solid("#475569")}, {"gridlineColor", solid("#E2E8F0")}})},
      {"valueAxis", card(json{{"fontSize", 8},
                              {"labelColor", solid("#475569")},
                              {"gridlineColor", solid("#E2E8F0")},
                              {"gridlineStyle", "dotted"}})},
      {"legend", card(json{{"fontSize", 8}, {"labelColor", solid("#0F172A")}})},
      {"visualHeader",
       card(json{{"background", solid("#FFFFFF")}, {"border", solid("#93A3BE")}, {"foreground", solid("#475569")}})}};
  // Display units of 1 turn off scaling, so a card shows 1500 and not 1.5K. The category label is
  // off because the visual's title already serves as the caption.
  json card_styles{{"categoryLabels", card(json{{"show", false}})}, {"labels", card(json{{"labelDisplayUnits", 1}})}};
  // The background is the page itself and outspace the area around it; a transparency of 0 makes
  // both fully opaque.
  json page{{"background", card(json{{"color", solid("#F2F6FF")}, {"transparency", 0}})},
            {"outspace", card(json{{"color", solid("#E6EDF8")}, {"transparency", 0}})}};
  json slicer{{"items", card(json{{"background", solid("#FFFFFF")},
                                  {"fontColor", solid("#0F172A")},
                                  {"outlineColor", solid("#93A3BE")}})}};
  // Primary and secondary colours alternate between rows. The text colour is the same in both, so
  // just the background makes the bands.
  json table{{"columnHeaders", card(json{{"backColor", solid("#EAF0FA")},
                                         {"fontColor", solid("#11223E")},
                                         {"bold", true},
                                         {"fontFamily", "Segoe UI Semibold"},
                                         {"fontSize", 9},
                                         {"outline", "Bottom only"},
                                         {"outlineColor", solid("#93A3BE")}})},
             {"values", card(json{{"backColorPrimary", solid("#FFFFFF")},
                                  {"backColorSecondary", solid("#F6F9FD")},
                                  {"fontColorPrimary", solid("#0F172A")},
                                  {"fontColorSecondary", solid("#0F172A")},
                                  {"fontSize", 9}})},
             {"grid", card(json{{"gridHorizontal", true},
                                {"gridHorizontalColor", solid("#CBD5E1")},
                                {"gridVertical", false},
                                {"outlineColor", solid("#93A3BE")},
                                {"rowPadding", 4}})},
             {"total", card(json{{"totals", false}})}};
  // Adds the style name level, giving visual type, then "*", then the cards. Without it the card
  // names would be taken for style names.
  auto styles = [](json cards) { return json{{"*", std::move(cards)}}; };
  // The locals are moved from in this expression and must not be read after it. Keys such as
  // "tableEx" and "slicer" have to equal the visual type names used by the page builders, or the
  // styles do not apply.
  return json{{"name", "Norvo"},
              {"dataColors", json::array({"#1D4ED8", "#DC2626", "#F59E0B", "#15803D", "#8B5CF6", "#14B8A6", "#64748B",
                                          "#B45309", "#0EA5E9", "#E11D48"})},
              {"background", "#FFFFFF"},
              {"foreground", "#0F172A"},
              {"tableAccent", "#1D4ED8"},
              {"good", "#15803D"},
              {"neutral", "#B45309"},
              {"bad", "#B91C1C"},
              {"maximum", "#1D4ED8"},
              {"center", "#F59E0B"},
              {"minimum", "#DBEAFE"},
              {"textClasses", json{{"callout", text_class("Segoe UI Semibold", 22, "#0F172A")},
                                   {"title", text_class("Trebuchet MS", 12, "#11223E")},
                                   {"header", text_class("Segoe UI Semibold", 10, "#11223E")},
                                   {"label", text_class("Segoe UI", 9, "#0F172A")}}},
              {"visualStyles", json{{"*", styles(std::move(all))},
                                    {"card", styles(std::move(card_styles))},
                                    {"page", styles(std::move(page))},
                                    {"slicer", styles(std::move(slicer))},
                                    {"tableEx", styles(std::move(table))}}}};
}

}  // namespace norvo::pbip
