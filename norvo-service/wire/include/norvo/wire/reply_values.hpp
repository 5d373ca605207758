#pragma once
// Building reply values. A writer starts with Json::object(), adds its fields with the adders below and
// returns the object; the object's keys come out in ascending byte order whatever order they were added.
//
// Value forms: a number (double) is always a floating value (3.0, never 3) and null when NaN or infinite;
// an absent optional value is null; an empty list is [].
// None of these functions fails.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// Single values.
Json json_number(double value);  // null when not finite
Json json_opt_string(const std::optional<std::string>& text);
Json json_datetime(const LocalDateTime& value);
Json json_date(const LocalDate& value);
Json json_string_array(const std::vector<std::string>& texts);
Json json_array_from_values(const std::vector<Json>& values);
Json json_object_from_value_map(const std::map<std::string, Json>& entries);
Json json_object_from_f64_map(const std::map<std::string, double>& entries);  // non-finite values null

// A list of work periods as [[start, end], ...]; a calendar week (Sunday first) as one such list per day.
Json work_periods_to_json(const std::vector<WorkPeriod>& periods);
Json work_week_to_json(std::span<const std::vector<WorkPeriod>> week);
void write_work_week(ReplyOut& out, std::span<const std::vector<WorkPeriod>> week);  // the same as text

// Field adders: obj[key] = the field's form.
void json_field_bool(Json& obj, std::string_view key, bool value);
void json_field_string(Json& obj, std::string_view key, std::string_view value);
void json_field_opt_string(Json& obj, std::string_view key, const std::optional<std::string>& value);
// A nested value (a record's object, a list of records, a stored JSON value passed through).
void json_field_value(Json& obj, std::string_view key, Json value);

// The first n characters of a text (whole UTF-8 sequences, never a cut one; a byte that starts no valid
// sequence counts as one character).
std::string take_chars(std::string_view text, std::size_t n);

}  // namespace norvo::wire
