#pragma once
// The in-memory description of a generated report: pages and their visuals.
//
// Page builders fill these plain records; the report writer reads them once and turns every page
// into its page file and every visual into its visual file. A `RawVisual` carries its finished
// "visual" object (furniture: boxes, text, images, the navigator); a `VisualSpec` is a data visual
// described by its fields and formatting choices, turned into JSON by `pbip_build_visual`.
//
// Positions and sizes are report pixels on a page 1440 wide, origin at the top left.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace norvo::pbip {

enum class FieldKind : uint8_t { Column, Measure, Aggregation };

// Aggregation codes written as the aggregation's function number.
inline constexpr uint8_t kAggSum = 0;
inline constexpr uint8_t kAggAvg = 1;
inline constexpr uint8_t kAggCountNonNull = 2;
inline constexpr uint8_t kAggMin = 3;
inline constexpr uint8_t kAggMax = 4;
inline constexpr uint8_t kAggCount = 5;

// A field of the semantic model: a column, a measure or an aggregated column of a model table.
struct FieldRef {
  FieldKind kind = FieldKind::Column;
  uint8_t function = 0;  // aggregation code; read only for Aggregation
  std::string entity;    // model table name (its label)
  std::string property;  // column or measure name
};

inline FieldRef column_ref(std::string entity, std::string property) {
  return {FieldKind::Column, 0, std::move(entity), std::move(property)};
}
inline FieldRef measure_ref(std::string entity, std::string property) {
  return {FieldKind::Measure, 0, std::move(entity), std::move(property)};
}
inline FieldRef aggregation_ref(uint8_t function, std::string entity, std::string property) {
  return {FieldKind::Aggregation, function, std::move(entity), std::move(property)};
}

// One data role of a visual with the fields bound to it, in display order (may be empty).
struct RoleProjection {
  std::string role;  // "Values", "Category", "Y", "Y2", "X"
  std::vector<FieldRef> fields;
};

enum class SortDirection : uint8_t { Ascending, Descending };

// A categorical filter on one column: a row is kept when the column equals any value. Values are
// Power BI literal texts already ("'delay'", "true").
struct VisualFilter {
  std::vector<std::string> values;
  std::string entity;
  std::string property;
};

// A data visual described by its fields, formatting choices and position.
struct VisualSpec {
  std::string visual_type;
  std::string title;
  std::optional<std::string> subtitle;  // not read for cards and slicers
  double x = 0, y = 0, width = 0, height = 0;
  std::vector<RoleProjection> projections;
  std::vector<VisualFilter> filters;
  FieldRef sort_field;  // read only when sort_direction is set
  std::optional<SortDirection> sort_direction;
  std::optional<double> font_size;            // cards: value font size in points
  std::optional<FieldRef> value_color_field;  // cards: a measure giving the value's colour
  std::optional<std::string> value_color;     // cards: a fixed "#RRGGBB"
  std::optional<std::string> tone;            // cards: "ok", "bad", "warn", "accent"
  std::optional<std::string> accent_color;    // border colour "#RRGGBB"
  std::optional<nlohmann::json> objects;      // formatting objects put over the builder's own
  std::optional<std::string> sync_group;      // slicers
  bool dropdown = false;                      // slicers
  bool bare = false;                          // no container decoration
};

// A visual whose "visual" object is already made.
struct RawVisual {
  nlohmann::json visual;
  double x = 0, y = 0, width = 0, height = 0;
};

using PageVisual = std::variant<RawVisual, VisualSpec>;

// One report page.
struct PageSpec {
  std::vector<PageVisual> visuals;  // drawing order: later entries lie in front
  std::string name;                 // page key, e.g. "overview"
  std::string display_name;         // the page tab's name
  std::string module;               // module id of the user interface, e.g. "project-overview"
  double height = 860;              // the width is always 1440
};

}  // namespace norvo::pbip
