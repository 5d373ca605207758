/*
 * Turns schedule values into short display texts and into typed cells of the BI tables. A text
 * function answers an em dash for a date or number it cannot show, while a cell function answers
 * BiNull. The JSON readers first settle the value's type, and the text, real and date readers pass
 * it on to text_cell, real_cell and date_cell, which hold the rules for what counts as null.
 */
#include "norvo/bi/value_texts.hpp"

#include <cmath>
#include <limits>

#include "norvo/text/datetime_span.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::bi {

std::string_view em_dash() { return "\xE2\x80\x94"; }

// Formats the absolute value first, so that the grouping loop counts digits only, and puts the
// sign back at the end.
std::string format_grouped_number(double x, unsigned decimals) {
  if (!std::isfinite(x)) return std::string(em_dash());
  std::string digits;
  append_fixed_decimals(digits, std::fabs(x), decimals);
  const size_t point = digits.find('.');
  const std::string whole = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: in 1234567 that is before index
    // 1 (six left) and index 4 (three left), giving 1,234,567.
    if (i && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  out += fraction;
  // The minus needs a nonzero digit that survived the rounding, so -0.2 with no decimals reads 0
  // and not -0.
  if (x < 0 && out.find_first_of("123456789") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

std::string signed_days_text(double x) {
  std::string out = x > 0 ? "+" : "";
  out += format_grouped_number(x, 0);
  out += " d";
  return out;
}

namespace {

std::optional<LocalDateTime> read_date(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return parse_xer_datetime(value.get_ref<const std::string&>());
}

}  // namespace

std::string short_date_text(const nlohmann::json& value, bool with_time) {
  auto t = read_date(value);
  if (!t) return std::string(em_dash());
  std::string out;
  if (with_time)
    append_short_datetime(out, *t);
  else
    append_short_date(out, t->date());
  return out;
}

BiValue date_cell_from_json(const nlohmann::json& value) { return date_cell(read_date(value)); }

BiValue text_cell_from_json(const nlohmann::json& value) {
  if (value.is_string()) return text_cell(value.get_ref<const std::string&>());
  if (value.is_boolean()) return std::string(value.get<bool>() ? "true" : "false");
  if (value.is_number()) return value.dump();
  return BiNull{};
}

BiValue integer_cell_from_json(const nlohmann::json& value) {
  // is_number_integer is also true for unsigned values, so they must be caught first, where the
  // range check stops a large one from turning negative in the cast.
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return BiNull{};
    return static_cast<int64_t>(v);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return BiNull{};
}

BiValue real_cell_from_json(const nlohmann::json& value) {
  if (!value.is_number()) return BiNull{};
  double v = 0;
  if (value.is_number_unsigned())
    v = static_cast<double>(value.get<uint64_t>());
  else if (value.is_number_integer())
    v = static_cast<double>(value.get<int64_t>());
  else
    v = value.get<double>();
  return real_cell(v);
}

double round_two_decimals(double x) { return std::round(x * 100.0) / 100.0; }

BiValue bi_days_between(const std::optional<LocalDateTime>& a, const std::optional<LocalDateTime>& b) {
  if (!a || !b) return BiNull{};
  auto minutes = minutes_between(*b, *a);
  if (!minutes) return BiNull{};
  // A day is 1440 minutes around the clock, not working time: 2000 minutes give 1.39.
  return real_cell(round_two_decimals(static_cast<double>(*minutes) / 1440.0));
}

const nlohmann::json& json_field(const nlohmann::json& object, std::string_view key) {
  // Static, so that the reference handed out for a missing key outlives the call. A found field
  // lives only as long as the object passed in.
  static const nlohmann::json null_value;
  if (!object.is_object()) return null_value;
  auto it = object.find(key);
  return it == object.end() ? null_value : *it;
}

BiValue text_cell(std::string_view text) {
  if (text.empty()) return BiNull{};
  return std::string(text);
}

BiValue real_cell(double x) {
  if (!std::isfinite(x)) return BiNull{};
  return x;
}

BiValue date_cell(const std::optional<LocalDateTime>& t) {
  if (!t) return BiNull{};
  return *t;
}

}  // namespace norvo::bi
