#pragma once
// Cells built from analysis results (JSON) and the display texts that BI rows carry.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/bi/row_writer.hpp"
#include "norvo/text/datetime.hpp"

namespace norvo::bi {

// The text of a missing or unreadable value: U+2014.
std::string_view em_dash();

// |x| to `decimals` places (exact value, ties to even), integer digits grouped by "," in threes, "-"
// only when a non-zero digit remains; not finite gives the em dash. 1234567.891, 1 -> "1,234,567.9".
std::string format_grouped_number(double x, unsigned decimals);
// "+" when x > 0, the grouped number to 0 places, " d": 12.4 -> "+12 d", -3 -> "-3 d", 0.3 -> "+0 d".
std::string signed_days_text(double x);
// A readable date-time text as "05-Mar-24" (with the time: "05-Mar-24 14:30"); anything else the em dash.
std::string short_date_text(const nlohmann::json& value, bool with_time);

// A JSON string the date-time reader reads; else null.
BiValue date_cell_from_json(const nlohmann::json& value);
// A non-empty string; a boolean as "true"/"false"; a number as its JSON text; else null.
BiValue text_cell_from_json(const nlohmann::json& value);
// A JSON integer within the signed 64-bit range; else null (3.0 too).
BiValue integer_cell_from_json(const nlohmann::json& value);
// Any finite JSON number; else null.
BiValue real_cell_from_json(const nlohmann::json& value);

// x*100 rounded half away from zero, divided by 100.
double round_two_decimals(double x);
// a - b in calendar days (whole minutes, truncated), to two decimals; null when either is missing.
BiValue bi_days_between(const std::optional<LocalDateTime>& a, const std::optional<LocalDateTime>& b);

// The field of a JSON object by key; JSON null when `object` is not an object or lacks the key.
const nlohmann::json& json_field(const nlohmann::json& object, std::string_view key);

// Cell helpers for model values: an empty text is null; a real that is not finite is null.
BiValue text_cell(std::string_view text);
BiValue real_cell(double x);
BiValue date_cell(const std::optional<LocalDateTime>& t);
template <class T>
BiValue optional_cell(const std::optional<T>& v) {
  if (!v) return BiNull{};
  return BiValue(*v);
}

}  // namespace norvo::bi
