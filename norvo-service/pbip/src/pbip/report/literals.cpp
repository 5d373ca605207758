/*
 * Builds the JSON fragments that report formatting is made of. Values become text inside a literal
 * expression, with quotes for text and a suffix for numbers, and properties are wrapped into
 * entries, optionally with a selector that limits what they apply to. A separate helper spaces out
 * headings with Unicode characters.
 */
#include "norvo/pbip/report/literals.hpp"

#include "norvo/base/unicode_case.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::pbip {

using nlohmann::json;

json pbi_literal_expr(std::string_view value) {
  return json{{"expr", json{{"Literal", json{{"Value", std::string(value)}}}}}};
}

// A quote inside the text is doubled so that it does not end the literal: O'Neil becomes
// 'O''Neil'.
json pbi_text_literal(std::string_view text) {
  std::string value = "'";
  for (char c : text) {
    if (c == '\'') value += '\'';
    value += c;
  }
  value += '\'';
  return pbi_literal_expr(value);
}

std::string pbi_number_text(double value) { return fixed_number_text(value); }

// The D suffix marks the literal as a double. pbi_number_text leaves it off, so other callers can
// add their own unit.
json pbi_number_literal(double value) { return pbi_literal_expr(pbi_number_text(value) + "D"); }

json pbi_bool_literal(bool value) { return pbi_literal_expr(value ? "true" : "false"); }

json pbi_solid_color(std::string_view color) {
  std::string value = "'";
  value += color;
  value += '\'';
  return json{{"solid", json{{"color", pbi_literal_expr(value)}}}};
}

json pbi_entry(json properties) { return json{{"properties", std::move(properties)}}; }

json pbi_entry(json properties, json selector) {
  return json{{"properties", std::move(properties)}, {"selector", std::move(selector)}};
}

// Formatting objects are arrays of entries even when there is just one, hence the list around a
// single entry without selector.
json pbi_entry_list(json properties) { return json::array({pbi_entry(std::move(properties))}); }

json pbi_hidden_container_objects() {
  json hidden = pbi_entry_list(json{{"show", pbi_bool_literal(false)}});
  json out = json::object();
  // Each key gets its own copy of the hidden entry, so a caller can replace one without affecting
  // the others.
  for (const char* key : {"background", "border", "dropShadow", "title", "visualHeader"}) out[key] = hidden;
  return out;
}

// Letters within a word are separated by a thin space and words by three no-break spaces, so "ab
// c" becomes A, thin space, B, word gap, C. The text is put in upper case first, so the spacing
// falls between the final characters.
std::string letter_spaced_caps(std::string_view text) {
  static constexpr std::string_view kThinSpace = "\u2009";
  static constexpr std::string_view kWordGap = "\u00A0\u00A0\u00A0";
  const std::string upper = base::unicode_upper(text);
  std::string out;
  out.reserve(upper.size() * 4);
  bool word_start = true;
  for (size_t pos = 0; pos < upper.size();) {
    // Stepping by whole UTF-8 characters keeps a thin space from landing inside a multi-byte one.
    const Utf8Step step = utf8_next(upper, pos);
    const std::string_view piece(upper.data() + pos, step.length);
    pos += step.length;
    if (piece == " ") {
      out += kWordGap;
      word_start = true;
      continue;
    }
    if (!word_start) out += kThinSpace;
    out += piece;
    word_start = false;
  }
  return out;
}

}  // namespace norvo::pbip
