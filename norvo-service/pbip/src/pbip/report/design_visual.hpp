/*
 * Small helpers that nest into one expression: design_visual fills a new spec, while sorted and
 * dropdown take a spec by value, change it and return it.
 */
#pragma once
// Shorthand for the module page builders: a visual in design coordinates.
#include <string>
#include <vector>

#include "norvo/pbip/report/specs.hpp"

namespace norvo::pbip {

inline VisualSpec design_visual(std::string type, std::string title, double x, double y, double width, double height,
                                std::vector<RoleProjection> projections) {
  VisualSpec v;
  v.visual_type = std::move(type);
  v.title = std::move(title);
  v.x = x;
  v.y = y;
  v.width = width;
  v.height = height;
  v.projections = std::move(projections);
  return v;
}

// Field and direction are set together, and every other setting of the spec passes through
// unchanged.
inline VisualSpec sorted(VisualSpec v, FieldRef field, SortDirection direction) {
  v.sort_field = std::move(field);
  v.sort_direction = direction;
  return v;
}

inline VisualSpec dropdown(VisualSpec v) {
  v.dropdown = true;
  return v;
}

}  // namespace norvo::pbip
