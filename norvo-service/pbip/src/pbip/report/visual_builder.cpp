/*
 * Turns a VisualSpec into the JSON document of one report visual. pbip_build_visual drives the
 * work: it prepares the container frame, lets one of three formatters fill in the card, slicer or
 * general look, lays the caller's own objects on top, and then adds query, position and filters.
 * Field references pass through pbip_field_expr wherever they occur, so projections, sorting,
 * filters and colours describe a field in the same way. Nothing is kept between calls, and the
 * spec is only read.
 */
#include "norvo/pbip/report/visual_builder.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/report/literals.hpp"
#include "norvo/text/number.hpp"

namespace norvo::pbip {

using nlohmann::json;

namespace {

// JSON has no way to write NaN or infinity, so such a coordinate becomes null.
json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// "{entity}.{property}" or "{F}({entity}.{property})".
std::string query_ref(const FieldRef& f) {
  // A sum of Expected Days in table Risk gives "Sum(Risk.Expected Days)"; a plain column or
  // measure gives just "Risk.Expected Days".
  std::string base = f.entity + "." + f.property;
  if (f.kind != FieldKind::Aggregation) return base;
  return std::string(pbip_aggregation_query_name(f.function)) + "(" + base + ")";
}

// The readable counterpart: the same sum gives "Sum of Expected Days", without the table name.
std::string native_query_ref(const FieldRef& f) {
  if (f.kind != FieldKind::Aggregation) return f.property;
  return std::string(pbip_aggregation_display_name(f.function)) + " of " + f.property;
}

json projection(const FieldRef& f) {
  return json{{"field", pbip_field_expr(f)}, {"queryRef", query_ref(f)}, {"nativeQueryRef", native_query_ref(f)}};
}

json query_of(const VisualSpec& spec) {
  json state = json::object();
  for (const RoleProjection& role : spec.projections) {
    json list = json::array();
    for (const FieldRef& f : role.fields) list.push_back(projection(f));
    // Assigned by role name, so if a spec lists a role twice, the later entry replaces the earlier
    // one. Fields that share a role belong in one RoleProjection.
    state[role.role] = json{{"projections", std::move(list)}};
  }
  json query{{"queryState", std::move(state)}};
  // sort_field counts only when a direction is set; without one the query has no sort definition.
  if (spec.sort_direction) {
    const char* dir = *spec.sort_direction == SortDirection::Ascending ? "Ascending" : "Descending";
    json sort = json::array({json{{"field", pbip_field_expr(spec.sort_field)}, {"direction", dir}}});
    query["sortDefinition"] = json{{"sort", std::move(sort)}, {"isDefaultSort", true}};
  }
  return query;
}

// Returns the bare properties, not yet wrapped in an entry list, so that format_card can still add
// the alignment.
json caption_title(std::string_view text) {
  return json{{"show", pbi_bool_literal(true)},          {"text", pbi_text_literal(letter_spaced_caps(text))},
              {"fontColor", pbi_solid_color("#475569")}, {"fontSize", pbi_number_literal(7.5)},
              {"bold", pbi_bool_literal(true)},          {"fontFamily", pbi_text_literal("Segoe UI Semibold")}};
}

json headline(std::string_view text) {
  return json{{"show", pbi_bool_literal(true)},          {"text", pbi_text_literal(text)},
              {"fontColor", pbi_solid_color("#11223E")}, {"fontSize", pbi_number_literal(12)},
              {"bold", pbi_bool_literal(true)},          {"fontFamily", pbi_text_literal("Trebuchet MS")}};
}

json hidden_list() { return pbi_entry_list(json{{"show", pbi_bool_literal(false)}}); }

// The order is top, bottom, left, right, not the clockwise order known from CSS.
json padding4(double top, double bottom, double left, double right) {
  return pbi_entry_list(json{{"top", pbi_number_literal(top)},
                             {"bottom", pbi_number_literal(bottom)},
                             {"left", pbi_number_literal(left)},
                             {"right", pbi_number_literal(right)}});
}

json border_list(std::string_view color, double radius) {
  return pbi_entry_list(json{
      {"show", pbi_bool_literal(true)}, {"color", pbi_solid_color(color)}, {"radius", pbi_number_literal(radius)}});
}

void format_card(const VisualSpec& spec, json& objects, json& container) {
  // Without an explicit size the font follows the card's width, held between 11 and 20: a width of
  // 180 gives 15, 300 gives 25 and is cut to 20, 96 gives 8 and is raised to 11. The semibold face
  // below starts at 16, which is a width of 192.
  const double size = spec.font_size ? *spec.font_size : std::clamp(spec.width / 12.0, 11.0, 20.0);
  json color;
  // The most specific source of colour wins: a field that supplies it, then a fixed colour, then
  // the tone. A missing tone is passed as an empty string and gets the default text colour.
  if (spec.value_color_field) {
    color = pbip_field_color(*spec.value_color_field);
  } else if (spec.value_color) {
    color = pbi_solid_color(*spec.value_color);
  } else {
    color = pbi_solid_color(pbip_tone_color(spec.tone ? std::string_view(*spec.tone) : std::string_view()));
  }
  objects["labels"] =
      pbi_entry_list(json{{"fontSize", pbi_number_literal(size)},
                          {"fontFamily", pbi_text_literal(size >= 16 ? "Segoe UI Semibold" : "Segoe UI")},
                          {"labelDisplayUnits", pbi_number_literal(1)},
                          {"wordWrap", pbi_bool_literal(true)},
                          {"color", std::move(color)}});
  objects["categoryLabels"] = hidden_list();
  // A bare card hides its title even when the spec has one. An untitled card with an accent colour
  // gets the same tight padding as a bare one, and any other untitled card sets no padding here.
  if (!spec.bare && !spec.title.empty()) {
    json title = caption_title(spec.title);
    title["alignment"] = pbi_text_literal("left");
    container["title"] = pbi_entry_list(std::move(title));
    container["padding"] = pbip_padding_list(8);
  } else if (spec.bare || spec.accent_color) {
    container["title"] = hidden_list();
    container["padding"] = padding4(0, 0, 4, 4);
  } else {
    container["title"] = hidden_list();
  }
}

void format_slicer(const VisualSpec& spec, json& objects, json& container) {
  objects["data"] = pbi_entry_list(json{{"mode", pbi_text_literal(spec.dropdown ? "Dropdown" : "Basic")}});
  objects["header"] = hidden_list();
  if (spec.bare) {
    container["title"] = hidden_list();
    container["padding"] = padding4(0, 0, 6, 6);
  } else {
    container["title"] = pbi_entry_list(caption_title(spec.title));
    container["padding"] = pbip_padding_list(8);
  }
}

void format_general(const VisualSpec& spec, json& objects, json& container) {
  if (!spec.bare) {
    // The title slot is drawn above the subtitle slot, so the two texts swap places: the small
    // spaced caption goes into "title" and the main heading into "subTitle".
    if (spec.subtitle) {
      container["title"] = pbi_entry_list(caption_title(*spec.subtitle));
      container["subTitle"] = pbi_entry_list(headline(spec.title));
    } else {
      container["title"] = pbi_entry_list(headline(spec.title));
    }
    container["divider"] =
        pbi_entry_list(json{{"show", pbi_bool_literal(true)}, {"color", pbi_solid_color("#93A3BE")}});
    container["padding"] = pbip_padding_list(10);
  }
  // Stands outside the bare check, so a table loses its totals row with or without a frame.
  if (spec.visual_type == "tableEx") objects["total"] = pbi_entry_list(json{{"totals", pbi_bool_literal(false)}});
}

// Builds an In condition on one column. The alias "t" must be the same in From and in the column's
// Source, as that is what links the two. Each value sits in its own inner list because a row of
// values has one entry for each expression, and there is one expression. Values are copied as
// literals unchanged, so the caller supplies any quotes that text needs.
json filter_object(std::string_view visual_name, size_t i, const VisualFilter& f) {
  json values = json::array();
  for (const std::string& v : f.values) values.push_back(json::array({json{{"Literal", json{{"Value", v}}}}}));
  json column{{"Column", json{{"Expression", json{{"SourceRef", json{{"Source", "t"}}}}}, {"Property", f.property}}}};
  json in{{"Expressions", json::array({std::move(column)})}, {"Values", std::move(values)}};
  json filter{{"Version", 2},
              {"From", json::array({json{{"Name", "t"}, {"Entity", f.entity}, {"Type", 0}}})},
              {"Where", json::array({json{{"Condition", json{{"In", std::move(in)}}}}})}};
  // The first filter of a visual gets the key "<name>/f0", the next "<name>/f1". The position is
  // part of the key, so reordering the filters changes which key belongs to which.
  std::string key(visual_name);
  key += "/f";
  key += uint_text(i);
  return json{{"field", pbip_field_expr(column_ref(f.entity, f.property))},
              {"filter", std::move(filter)},
              {"howCreated", "User"},
              {"name", pbi_object_id(key)},
              {"type", "Categorical"}};
}

}  // namespace

// Codes without a case of their own, kAggSum among them, come out as "Sum".
std::string_view pbip_aggregation_query_name(uint8_t code) {
  switch (code) {
    case kAggAvg:
      return "Avg";
    case kAggCountNonNull:
      return "CountNonNull";
    case kAggMin:
      return "Min";
    case kAggMax:
      return "Max";
    case kAggCount:
      return "Count";
    default:
      return "Sum";
  }
}

// Differs from the query name in two cases: "Average" for Avg, and plain "Count" for CountNonNull,
// so both kinds of count read alike to the user.
std::string_view pbip_aggregation_display_name(uint8_t code) {
  switch (code) {
    case kAggAvg:
      return "Average";
    case kAggCountNonNull:
      return "Count";
    case kAggMin:
      return "Min";
    case kAggMax:
      return "Max";
    case kAggCount:
      return "Count";
    default:
      return "Sum";
  }
}

// Matching is exact and case-sensitive; an empty or unknown tone falls through to the dark text
// colour.
std::string_view pbip_tone_color(std::string_view tone) {
  if (tone == "ok") return "#15803D";
  if (tone == "bad") return "#B91C1C";
  if (tone == "warn") return "#B45309";
  if (tone == "accent") return "#1D4ED8";
  return "#0F172A";
}

json pbip_source_ref(std::string_view entity) { return json{{"SourceRef", json{{"Entity", std::string(entity)}}}}; }

// Column and measure return from the switch. An aggregation breaks out of it and wraps the column
// in a further level with the numeric function code. The column object is moved on each path, but
// only one path runs.
json pbip_field_expr(const FieldRef& field) {
  json column{{"Expression", pbip_source_ref(field.entity)}, {"Property", field.property}};
  switch (field.kind) {
    case FieldKind::Column:
      return json{{"Column", std::move(column)}};
    case FieldKind::Measure:
      return json{{"Measure", std::move(column)}};
    case FieldKind::Aggregation:
      break;
  }
  return json{{"Aggregation", json{{"Expression", json{{"Column", std::move(column)}}}, {"Function", field.function}}}};
}

json pbip_field_color(const FieldRef& field) {
  return json{{"solid", json{{"color", json{{"expr", pbip_field_expr(field)}}}}}};
}

json pbip_padding_list(double top) { return padding4(top, 6, 12, 12); }

// Depth and tab order both come from the index in steps of 1000, so index 3 gives 3000. Visuals
// with a higher index lie on top and are reached later with the tab key.
json pbip_visual_position(double x, double y, double width, double height, uint64_t index) {
  return json{{"x", finite_or_null(x)},           {"y", finite_or_null(y)}, {"width", finite_or_null(width)},
              {"height", finite_or_null(height)}, {"z", index * 1000},      {"tabOrder", index * 1000}};
}

// The order of the steps matters, as later ones overwrite earlier ones: frame, accent border,
// formatting by type, then the caller's objects.
json pbip_build_visual(std::string_view name, uint64_t index, const VisualSpec& spec) {
  json container;
  if (spec.bare) {
    container = pbi_hidden_container_objects();
  } else {
    container = json::object();
    container["background"] = pbi_entry_list(json{{"show", pbi_bool_literal(true)},
                                                  {"color", pbi_solid_color("#FFFFFF")},
                                                  {"transparency", pbi_number_literal(0)}});
    container["border"] = border_list("#93A3BE", 10);
    container["dropShadow"] = hidden_list();
  }
  // Comes after the frame so that it replaces the standard border, and it also gives a bare visual
  // a border.
  if (spec.accent_color) container["border"] = border_list(*spec.accent_color, 14);

  json objects = json::object();
  if (spec.visual_type == "card") {
    format_card(spec, objects, container);
  } else if (spec.visual_type == "slicer") {
    format_slicer(spec, objects, container);
  } else {
    format_general(spec, objects, container);
  }
  // Replaces whole entries and does not merge them: a card spec that brings its own "labels" loses
  // the size, font and colour set by format_card unless it repeats them. Container settings cannot
  // be changed this way.
  if (spec.objects && spec.objects->is_object()) {
    for (const auto& [key, value] : spec.objects->items()) objects[key] = value;
  }

  json visual{{"drillFilterOtherVisuals", true},
              {"query", query_of(spec)},
              {"visualContainerObjects", std::move(container)},
              {"visualType", spec.visual_type}};
  // Left out when empty, as for a chart whose type adds no objects and whose spec brings none.
  if (!objects.empty()) visual["objects"] = std::move(objects);
  if (spec.sync_group) {
    visual["syncGroup"] = json{{"groupName", *spec.sync_group}, {"fieldChanges", true}, {"filterChanges", true}};
  }

  json doc{{"$schema", pbip_schema("/item/report/definition/visualContainer/1.1.0/schema.json")},
           {"name", std::string(name)},
           {"position", pbip_visual_position(spec.x, spec.y, spec.width, spec.height, index)},
           {"visual", std::move(visual)}};
  if (!spec.filters.empty()) {
    json filters = json::array();
    for (size_t i = 0; i < spec.filters.size(); ++i) filters.push_back(filter_object(name, i, spec.filters[i]));
    doc["filterConfig"] = json{{"filters", std::move(filters)}};
  }
  return doc;
}

}  // namespace norvo::pbip
