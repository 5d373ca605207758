#pragma once
// Small XER texts for builder tests: tables given as field names and rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::testing {

struct TableText {
  std::string name;
  std::vector<std::string> fields;
  std::vector<std::vector<std::string>> rows;
};

inline std::string join_tabs(const std::vector<std::string>& values) {
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) s += '\t';
    s += values[i];
  }
  return s;
}

// An XER text with a full header line, the tables and (unless told otherwise) the end mark.
inline std::string xer_text(const std::vector<TableText>& tables, bool end_mark = true,
                            const std::string& currency = "USD") {
  std::string s = "ERMHDR\t8.2\t2024-01-05\tProject\tadmin\tAdmin User\tdbname\tProject Management\t";
  s += currency;
  s += "\r\n";
  for (const auto& t : tables) {
    s += "%T\t" + t.name + "\r\n";
    s += "%F\t" + join_tabs(t.fields) + "\r\n";
    for (const auto& r : t.rows) s += "%R\t" + join_tabs(r) + "\r\n";
  }
  if (end_mark) s += "%E\r\n";
  return s;
}

inline Schedule build_text(const std::string& text, std::optional<std::string_view> file_name = "test.xer") {
  auto file = read_xer_tables(text);
  EXPECT_TRUE(file.ok()) << file.error().text();
  if (!file) return {};
  return build_schedule(*file, file_name);
}

inline Schedule build_tables(const std::vector<TableText>& tables) { return build_text(xer_text(tables)); }

// P6 calendar text: weekday lists (index 0 Sunday) of "HH:MM" pairs, and exceptions as day numbers
// with their periods.
struct CalendarText {
  std::vector<std::vector<std::pair<std::string, std::string>>> week;  // 7 entries, or none for no DaysOfWeek
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> exceptions;
};

inline std::string periods_text(const std::vector<std::pair<std::string, std::string>>& periods) {
  std::string s;
  for (const auto& [start, finish] : periods) s += "(0||0(s|" + start + "|f|" + finish + ")())";
  return s;
}

inline std::string calendar_data(const CalendarText& c) {
  std::string s = "(0||CalendarData()(";
  if (!c.week.empty()) {
    s += "(0||DaysOfWeek()(";
    for (std::size_t d = 0; d < c.week.size(); ++d)
      s += "(0||" + std::to_string(d + 1) + "()(" + periods_text(c.week[d]) + "))";
    s += "))";
  }
  s += "(0||VIEW(ShowTotal|Y)())";
  if (!c.exceptions.empty()) {
    s += "(0||Exceptions()(";
    for (const auto& [day, periods] : c.exceptions) s += "(0||0(d|" + day + ")(" + periods_text(periods) + "))";
    s += "))";
  }
  s += "))";
  return s;
}

// Monday to Friday 08:00-16:00.
inline CalendarText office_week() {
  CalendarText c;
  c.week.resize(7);
  for (int d = 1; d <= 5; ++d) c.week[d] = {{"08:00", "16:00"}};
  return c;
}

}  // namespace norvo::testing
