/*
 * Builds the card visuals of the report in two styles. KPI cards all read the same few measures of
 * the KPI table, and a filter on the key decides which figure a card shows. Summary cards carry
 * their own field each and share one row of equal widths, with a tone picked from the title.
 */
#include "norvo/pbip/report/kpi_cards.hpp"

namespace norvo::pbip {

namespace {

VisualSpec kpi_base(double x, double y, double width, double height, std::string_view key, bool sub) {
  VisualSpec v;
  v.visual_type = "card";
  v.x = x;
  v.y = y;
  v.width = width;
  v.height = height;
  v.projections = {{"Values", {measure_ref("KPI", sub ? "KPI Sub" : "KPI Value")}}};
  v.filters = {pbip_kpi_filter(key)};
  return v;
}

}  // namespace

// The filter value is a quoted text literal, so critical becomes 'critical'. The key goes in
// unchanged and must hold no quote of its own.
VisualFilter pbip_kpi_filter(std::string_view key) {
  std::string value = "'";
  value += key;
  value += '\'';
  return VisualFilter{{std::move(value)}, "KPI", "KPI Key"};
}

// A tile is two cards with the same key: the value card of 186 by 104, and a smaller one for the
// sub line placed inside its lower part, from y + 74 to y + 100. The value card comes first in the
// list.
std::vector<VisualSpec> pbip_kpi_tile(double x, double y, std::string_view title, std::string_view key) {
  VisualSpec value = kpi_base(x, y, 186, 104, key, false);
  value.title = std::string(title);
  value.value_color_field = measure_ref("KPI", "KPI Color");
  VisualSpec sub = kpi_base(x + 8, y + 74, 170, 26, key, true);
  sub.font_size = 7.5;
  sub.value_color = "#475569";
  sub.bare = true;
  std::vector<VisualSpec> out;
  out.push_back(std::move(value));
  out.push_back(std::move(sub));
  return out;
}

VisualSpec pbip_kpi_card(double x, double y, double width, double height, std::string_view key, bool sub,
                         double font_size, std::string_view value_color) {
  VisualSpec v = kpi_base(x, y, width, height, key, sub);
  v.font_size = font_size;
  v.value_color = std::string(value_color);
  v.bare = true;
  return v;
}

// The match is on the exact title, so rewording a card title also drops its tone unless the text
// is changed here as well. Other titles get an empty tone.
std::string_view pbip_summary_tone(std::string_view title) {
  if (title == "Critical" || title == "Critical activities" || title == "Flagged activities" ||
      title == "Checks failed") {
    return "bad";
  }
  if (title == "Near-critical") return "warn";
  if (title == "Completed" || title == "Checks passed") return "ok";
  return "";
}

std::vector<VisualSpec> pbip_card_row(std::vector<SummaryCardItem> items) {
  // An empty list counts as one to keep the division valid, and the result is then simply empty.
  const double count = items.empty() ? 1.0 : static_cast<double>(items.size());
  // The cards and their gaps of 12 fill 1248 from x 16. Four cards give (1248 - 36) / 4 = 303
  // each, at x 16, 331, 646 and 961.
  const double width = (1248.0 - 12.0 * (count - 1.0)) / count;
  const double step = width + 12.0;
  std::vector<VisualSpec> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    VisualSpec v;
    v.visual_type = "card";
    v.title = std::move(items[i].title);
    // The tone is read from the new card, because the title has just been moved out of the item.
    v.tone = std::string(pbip_summary_tone(v.title));
    v.x = 16.0 + static_cast<double>(i) * step;
    v.y = 84;
    v.width = width;
    v.height = 96;
    v.projections = {{"Values", {std::move(items[i].field)}}};
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace norvo::pbip
