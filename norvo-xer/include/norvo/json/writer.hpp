#pragma once
// The compact JSON writer of the stored schedule payload: values are appended straight into one growing
// string, with no white space outside strings. Nothing here fails.
//
// String escaping: `"` as \", `\` as \\, U+0008 U+0009 U+000A U+000C U+000D as \b \t \n \f \r, every
// other character below U+0020 as \u00XX (lower-case hex); everything else (the solidus, U+007F and all
// non-ASCII text) is copied as it is.
// Numbers: the payload form of number.hpp; a value that is not finite is written as null.
// Date-times: the payload form of datetime_text.hpp, as a JSON string.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"

namespace norvo::json {

void write_json_string(std::string& out, std::string_view text);
// The payload number form, or null when `value` is not finite.
void write_json_number(std::string& out, double value);
void write_json_int(std::string& out, int64_t value);
void write_json_uint(std::string& out, uint64_t value);
void write_json_bool(std::string& out, bool value);
void write_json_null(std::string& out);
// The payload date-time text as a JSON string.
void write_json_datetime(std::string& out, const LocalDateTime& value);

// The output of one object being written and whether it has a key yet. Whoever opens the object writes
// "{" and makes a fresh writer; each field writer adds one key; whoever closes the object writes "}".
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(std::string& out) : out_(&out) {}
  std::string& out() { return *out_; }
  bool has_key() const { return has_key_; }
  // Writes "," unless this is the first key, then the key as a JSON string and ":". The caller then
  // appends the value to out() (used by list writers and by values of their own form).
  void key(std::string_view key);

 private:
  std::string* out_;
  bool has_key_ = false;
};

// Field writers: "," unless first, the key, ":", the value in its kind's form.
void write_string_field(JsonObjectWriter& w, std::string_view key, std::string_view value);
void write_opt_string_field(JsonObjectWriter& w, std::string_view key, const std::optional<std::string>& value);
void write_int_field(JsonObjectWriter& w, std::string_view key, int64_t value);
void write_opt_int_field(JsonObjectWriter& w, std::string_view key, std::optional<int64_t> value);
void write_uint_field(JsonObjectWriter& w, std::string_view key, uint64_t value);
void write_minute_field(JsonObjectWriter& w, std::string_view key, uint16_t value);
// Not finite: null.
void write_number_field(JsonObjectWriter& w, std::string_view key, double value);
// None or not finite: null.
void write_opt_number_field(JsonObjectWriter& w, std::string_view key, std::optional<double> value);
void write_bool_field(JsonObjectWriter& w, std::string_view key, bool value);
void write_opt_bool_field(JsonObjectWriter& w, std::string_view key, std::optional<bool> value);
void write_opt_datetime_field(JsonObjectWriter& w, std::string_view key, const std::optional<LocalDateTime>& value);
// An enumeration: the variant's spelling as a JSON string.
void write_enum_field(JsonObjectWriter& w, std::string_view key, std::string_view spelling);
// A list of texts as an array of JSON strings.
void write_string_list_field(JsonObjectWriter& w, std::string_view key, const std::vector<std::string>& values);
// The schedule's key "warnings" with its list of texts.
void write_warnings_field(JsonObjectWriter& w, const std::vector<std::string>& warnings);

// "[" then each text as a JSON string, separated by ",", then "]".
void write_json_string_array(const std::vector<std::string>& values, std::string& out);
// "[" then each period as {"start_min":N,"end_min":N}, separated by ",", then "]".
void write_work_period_json(const std::vector<WorkPeriod>& periods, std::string& out);

}  // namespace norvo::json
