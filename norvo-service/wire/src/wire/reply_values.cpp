/*
 * Converts plain C++ values into JSON trees and sets members on JSON objects, for code that builds
 * replies by hand. Numbers, dates, maps and work weeks have small converters that build on one
 * another, and the json_field functions share slot() to reach a member. Work weeks can also be
 * written straight into a ReplyOut, in the same nested shape as the tree.
 */
#include "norvo/wire/reply_values.hpp"

#include <cmath>
#include <utility>

#include "norvo/wire/date_text.hpp"

namespace norvo::wire {

// Infinity and NaN become null, as JSON cannot express them.
Json json_number(double value) {
  if (!std::isfinite(value)) return nullptr;
  return Json(value + 0.0);  // a negative zero is written as 0.0, never "-0.0"
}
Json json_opt_string(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
Json json_datetime(const LocalDateTime& value) { return Json(datetime_text(value)); }
Json json_date(const LocalDate& value) { return Json(date_text(value)); }

Json json_string_array(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const auto& t : texts) out.push_back(t);
  return out;
}
Json json_array_from_values(const std::vector<Json>& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(v);
  return out;
}
Json json_object_from_value_map(const std::map<std::string, Json>& entries) {
  Json out = Json::object();
  for (const auto& [k, v] : entries) out[k] = v;
  return out;
}
// Goes through json_number, so a NaN entry keeps its key and gets null instead of disappearing.
Json json_object_from_f64_map(const std::map<std::string, double>& entries) {
  Json out = Json::object();
  for (const auto& [k, v] : entries) out[k] = json_number(v);
  return out;
}

Json work_periods_to_json(const std::vector<WorkPeriod>& periods) {
  Json out = Json::array();
  for (const auto& p : periods) {
    // A period from 480 to 720 becomes [480,720]. The unsigned cast matches the u64 calls in
    // write_work_week, so both routes treat the bounds alike.
    out.push_back(Json::array({static_cast<uint64_t>(p.start_min), static_cast<uint64_t>(p.end_min)}));
  }
  return out;
}
Json work_week_to_json(std::span<const std::vector<WorkPeriod>> week) {
  Json out = Json::array();
  for (const auto& day : week) out.push_back(work_periods_to_json(day));
  return out;
}

// Must mirror work_week_to_json: week, then day, then a pair of bounds. A day without periods
// still gives [], which keeps the later days at their positions.
void write_work_week(ReplyOut& out, std::span<const std::vector<WorkPeriod>> week) {
  out.begin_array();
  for (const auto& day : week) {
    out.begin_array();
    for (const WorkPeriod& p : day) {
      out.begin_array();
      out.u64(static_cast<uint64_t>(p.start_min));
      out.u64(static_cast<uint64_t>(p.end_min));
      out.end_array();
    }
    out.end_array();
  }
  out.end_array();
}

namespace {
// Indexing creates a missing key and returns an existing one, so the json_field functions
// overwrite rather than add duplicates.
Json& slot(Json& obj, std::string_view key) { return obj[std::string(key)]; }
}  // namespace

void json_field_bool(Json& obj, std::string_view key, bool value) { slot(obj, key) = value; }
void json_field_string(Json& obj, std::string_view key, std::string_view value) { slot(obj, key) = std::string(value); }
void json_field_opt_string(Json& obj, std::string_view key, const std::optional<std::string>& value) {
  slot(obj, key) = json_opt_string(value);
}
void json_field_value(Json& obj, std::string_view key, Json value) { slot(obj, key) = std::move(value); }

// Returns at most the first n characters, counting code points rather than bytes, so a valid
// sequence is never cut. With n = 2, the bytes C3 A9 61 62 give C3 A9 61: the first step takes two
// bytes and the second takes one. A stray or incomplete byte counts as one character and is kept.
std::string take_chars(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n && pos < text.size(); ++count) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    std::size_t len = 1;
    if (b0 >= 0xC2 && b0 <= 0xDF)
      len = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
      len = 3;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
      len = 4;
    // Take the whole sequence only when its continuation bytes are all there.
    bool whole = pos + len <= text.size();
    for (std::size_t k = 1; whole && k < len; ++k) {
      whole = (static_cast<unsigned char>(text[pos + k]) & 0xC0) == 0x80;
    }
    pos += whole ? len : 1;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace norvo::wire
