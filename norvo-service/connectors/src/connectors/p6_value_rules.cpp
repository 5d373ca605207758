// The value rules that turn P6 API values into XER text forms, and the calendar data text.
#include <algorithm>
#include <array>
#include <optional>

#include "connectors/date_prefix.hpp"
#include "connectors/mapper_run.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

namespace {

char key_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_key_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Whether a name's key is `key` (a name key already), without making the name's.
bool has_name_key(std::string_view name, std::string_view key) {
  std::size_t j = 0;
  for (char c : name) {
    if (!is_key_char(c)) continue;
    if (j == key.size() || key[j] != key_char(c)) return false;
    ++j;
  }
  return j == key.size();
}

// Whether two names have the same name key, without making either.
bool same_name_key(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && !is_key_char(a[i])) ++i;
    while (j < b.size() && !is_key_char(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (key_char(a[i]) != key_char(b[j])) return false;
    ++i;
    ++j;
  }
}

}  // namespace

std::string_view xer_flag(std::string_view text) {
  for (std::string_view no : {"0", "n", "no", "false"})
    if (has_name_key(text, no)) return "N";
  for (std::string_view yes : {"1", "y", "yes", "true"})
    if (has_name_key(text, yes)) return "Y";
  return {};
}

void append_xer_date(std::string& out, std::string_view text) {
  const std::string_view t = trim_white_space(text);
  if (!date_prefix(t)) return;
  std::string_view rest = t.substr(10);
  while (!rest.empty() && (rest.front() == 'T' || rest.front() == ' ')) rest.remove_prefix(1);
  // "yyyy-mm-dd hh:mm": the time is five bytes as they stand, else midnight; a cut through a
  // multi-byte character would not be text, so it gives midnight too.
  char date[16];
  std::copy_n(t.data(), 10, date);
  date[10] = ' ';
  std::copy_n("00:00", 5, date + 11);
  if (rest.size() >= 5 && rest[2] == ':' &&
      std::all_of(rest.begin(), rest.begin() + 5, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    std::copy_n(rest.data(), 5, date + 11);
  out.append(date, sizeof date);
}

namespace {

// The sixteen bytes of a hex GUID in P6's storage order, or none when the text is not one.
std::optional<std::array<unsigned char, 16>> hex_guid_bytes(std::string_view t) {
  std::array<char, 32> digits;
  if (t.size() == 36) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
      if (hyphen_place != (t[i] == '-')) return std::nullopt;
      if (!hyphen_place) digits[n++] = t[i];
    }
  } else if (t.size() == 32) {
    std::copy(t.begin(), t.end(), digits.begin());
  } else {
    return std::nullopt;
  }
  std::array<unsigned char, 16> text_order{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = hex_digit_value(digits[2 * i]);
    const int lo = hex_digit_value(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    text_order[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  // The first group is a 32-bit and the next two are 16-bit numbers, stored least significant byte first.
  static constexpr std::array<std::size_t, 16> kFrom = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < 16; ++i) bytes[i] = text_order[kFrom[i]];
  return bytes;
}

}  // namespace

void append_xer_guid(std::string& out, std::string_view text) {
  std::string_view t = trim_white_space(text);
  while (!t.empty() && (t.front() == '{' || t.front() == '}')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '{' || t.back() == '}')) t.remove_suffix(1);
  const auto bytes = hex_guid_bytes(t);
  if (!bytes) {
    out.append(t);
    return;
  }
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  char b64[22];
  std::size_t n = 0;
  for (std::size_t i = 0; i < 16; i += 3) {
    const unsigned b0 = (*bytes)[i];
    const unsigned b1 = i + 1 < 16 ? (*bytes)[i + 1] : 0u;
    const unsigned b2 = i + 2 < 16 ? (*bytes)[i + 2] : 0u;
    const unsigned group = (b0 << 16) | (b1 << 8) | b2;
    b64[n++] = kAlphabet[(group >> 18) & 63];
    b64[n++] = kAlphabet[(group >> 12) & 63];
    if (i + 1 < 16) b64[n++] = kAlphabet[(group >> 6) & 63];
    if (i + 2 < 16) b64[n++] = kAlphabet[group & 63];
  }
  out.append(b64, n);
}

std::string_view xer_code_view(std::string_view text, CodeTable table) {
  // A name written as the table writes it is the common case; no table holds two names of one key and
  // no name holds "_", so the first exact match is the entry the rules below would find.
  for (const CodeEntry& e : table)
    if (text == e.name) return e.code;
  if (std::none_of(text.begin(), text.end(), is_key_char)) return {};
  const std::string_view trimmed = trim_white_space(text);
  if (text.find('_') != std::string_view::npos) {
    for (const CodeEntry& e : table)
      if (ascii_iequals(trimmed, e.code)) return trimmed;
  }
  for (const CodeEntry& e : table)
    if (same_name_key(e.name, text)) return e.code;
  return {};
}

namespace {

void append_clock(std::string& out, uint16_t minutes) {
  append_zero_padded(out, minutes / 60u, 2);
  out += ':';
  append_zero_padded(out, minutes % 60u, 2);
}

// Days since 30 December 1899, the day count of P6 calendar exceptions.
int64_t p6_day_number(const LocalDate& d) { return days_from_civil(d) - days_from_civil(1899, 12, 30); }

}  // namespace

std::string work_period_text(std::size_t position, const P6WorkTime& time) {
  std::string out = "(0||";
  append_uint(out, position);
  out += "(s|";
  append_clock(out, time.start_min);
  out += "|f|";
  append_clock(out, time.finish_min);
  out += ")())";
  return out;
}

std::string work_times_text(std::span<const P6WorkTime> times) {
  std::string out;
  for (std::size_t j = 0; j < times.size(); ++j) out += work_period_text(j, times[j]);
  return out;
}

std::string clndr_data_text(const P6CalendarObject& calendar) {
  std::string out = "(0||CalendarData()(";
  if (calendar.work_week) {
    out += "(0||DaysOfWeek()(";
    for (std::size_t k = 1; k <= 7; ++k) {
      out += "(0||";
      append_uint(out, k);
      out += "()(";
      out += work_times_text((*calendar.work_week)[k - 1]);
      out += "))";
    }
    out += "))";
  }
  if (!calendar.exceptions.empty()) {
    out += "(0||Exceptions()(";
    for (std::size_t i = 0; i < calendar.exceptions.size(); ++i) {
      const P6CalendarException& e = calendar.exceptions[i];
      out += "(0||";
      append_uint(out, i);
      out += "(d|";
      append_int(out, p6_day_number(e.date));
      out += ")(";
      out += work_times_text(e.work_times);
      out += "))";
    }
    out += "))";
  }
  out += "))";
  return out;
}

TableDraft::TableDraft(std::string name, std::string_view object, std::initializer_list<SourceColumn> columns)
    : table_(std::move(name)) {
  std::vector<std::string> names, fields;
  for (const SourceColumn& c : columns) {
    names.emplace_back(c.column);
    fields.emplace_back(c.field);
  }
  set_fields(table_, std::move(names));
  add_kind(object, std::move(fields));
}

TableDraft::TableDraft(std::string name, std::vector<std::string> columns) : table_(std::move(name)) {
  set_fields(table_, std::move(columns));
}

uint32_t TableDraft::add_kind(std::string_view object, std::vector<std::string> fields) {
  origins_.kinds.push_back(ObjectKind{std::string(object), std::move(fields)});
  return static_cast<uint32_t>(origins_.kinds.size() - 1);
}

void TableDraft::take_rows(TableDraft&& from) {
  table_.take_rows(from.take());
  origins_.rows.insert(origins_.rows.end(), from.origins_.rows.begin(), from.origins_.rows.end());
  from.origins_.rows.clear();
}

}  // namespace norvo::connectors
