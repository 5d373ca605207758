#pragma once
// The report's custom theme, "NorvoTheme.json": palette, sentiment colours, text classes and
// default formatting of axes, legends, headers, cards, pages, slicers and tables. It lies over
// Power BI Desktop's shared base theme "CY24SU06", which the report names and does not copy.
#include <nlohmann/json.hpp>

namespace norvo::pbip {

inline constexpr const char* kBaseThemeName = "CY24SU06";
inline constexpr const char* kCustomThemeFile = "NorvoTheme.json";

// A new custom theme document; every call gives the same document.
nlohmann::json pbip_report_theme();

}  // namespace norvo::pbip
