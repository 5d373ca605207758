#pragma once
// Power BI expression encodings of report values.
//
// Formatting properties under "objects" and "visualContainerObjects" hold expressions, not bare
// values: a literal expression is {"expr": {"Literal": {"Value": text}}}, the Value always a JSON
// string in Power BI's literal syntax ("'Segoe UI'", "9.5D", "true"). A solid colour is
// {"solid": {"color": literal "'#RRGGBB'"}}.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace norvo::pbip {

// The literal expression with that Value text, used unchanged.
nlohmann::json pbi_literal_expr(std::string_view value);
// A text literal: the text between single quotes, inner single quotes doubled.
nlohmann::json pbi_text_literal(std::string_view text);
// A number literal: the shortest plain decimal form that reads back to the value, then "D".
nlohmann::json pbi_number_literal(double value);
// The boolean literal "true" or "false".
nlohmann::json pbi_bool_literal(bool value);
// The solid colour of a "#RRGGBB" text (never escaped).
nlohmann::json pbi_solid_color(std::string_view color);

// The number rule of literals and text sizes without the suffix: 7.5 gives "7.5", 10 gives "10".
std::string pbi_number_text(double value);

// A new object hiding every container decoration: "background", "border", "dropShadow", "title"
// and "visualHeader", each one entry with "show" false.
nlohmann::json pbi_hidden_container_objects();

// A formatting entry list of one entry: [{"properties": properties}], optionally with a selector.
nlohmann::json pbi_entry_list(nlohmann::json properties);
nlohmann::json pbi_entry(nlohmann::json properties);
nlohmann::json pbi_entry(nlohmann::json properties, nlohmann::json selector);

// A caption in letter-spaced capitals: full Unicode upper case, U+2009 between the characters of a
// word, three U+00A0 between words (words split at U+0020 only; empty words kept).
std::string letter_spaced_caps(std::string_view text);

}  // namespace norvo::pbip
