#pragma once
// Card visuals: KPI tiles and cards that show one row of the model table "KPI" by its key, and the
// row of summary cards across the top of a module page.
#include <string>
#include <string_view>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

// The filter keeping the "KPI" row of that key: 'KPI'[KPI Key] in 'key' (the key is not escaped;
// keys are fixed lower-case identifiers).
VisualFilter pbip_kpi_filter(std::string_view key);

// A headline tile: a framed value card with a title (coloured by the row's tone) and a bare
// sub-text card inside its lower part, in that order.
std::vector<VisualSpec> pbip_kpi_tile(double x, double y, std::string_view title, std::string_view key);

// One bare card showing the value (or, with `sub`, the sub-text) of the row of that key.
VisualSpec pbip_kpi_card(double x, double y, double width, double height, std::string_view key, bool sub,
                         double font_size, std::string_view value_color);

// One card of a summary row: its title (which also decides its tone) and its field.
struct SummaryCardItem {
  std::string title;
  FieldRef field;
};

// The tone of a summary card's title: "bad", "warn", "ok" for the fixed titles, else empty.
std::string_view pbip_summary_tone(std::string_view title);

// The summary row in design coordinates: n equal cards from x 16 at y 84, 96 high, 12 apart,
// spanning to x 1264.
std::vector<VisualSpec> pbip_card_row(std::vector<SummaryCardItem> items);

}  // namespace norvo::pbip
