#pragma once
// The data-visual builder: one `VisualSpec` into its whole "visual.json" document (container,
// query, sort, decoration, formatting objects, visual-level filters), in the report's house style.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

// The document of a visual named `name` (its object name) at position `index` of its page's list
// (page frame included). Pure; every record gives a document.
nlohmann::json pbip_build_visual(std::string_view name, uint64_t index, const VisualSpec& spec);

// {"SourceRef": {"Entity": entity}}.
nlohmann::json pbip_source_ref(std::string_view entity);
// The field expression of a reference: {"Column"|"Measure": {...}} or {"Aggregation": {...}}.
nlohmann::json pbip_field_expr(const FieldRef& field);
// A colour taken from a field: {"solid": {"color": {"expr": field expression}}}.
nlohmann::json pbip_field_color(const FieldRef& field);
// The padding entry list: top as given, bottom 6, left 12, right 12.
nlohmann::json pbip_padding_list(double top);

// The two names of an aggregation code: "Sum" "Avg" "CountNonNull" "Min" "Max" "Count" (query
// reference) and "Sum" "Average" "Count" "Min" "Max" "Count" (display); any other code "Sum".
std::string_view pbip_aggregation_query_name(uint8_t code);
std::string_view pbip_aggregation_display_name(uint8_t code);

// The "position" object: x, y, width, height as floats (null when not finite), z and tabOrder
// index × 1000.
nlohmann::json pbip_visual_position(double x, double y, double width, double height, uint64_t index);

// The colour of a card tone word: "ok", "bad", "warn", "accent", else "#0F172A".
std::string_view pbip_tone_color(std::string_view tone);

}  // namespace norvo::pbip
