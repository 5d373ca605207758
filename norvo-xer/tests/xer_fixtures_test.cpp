// Reading real P6 exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/xer.hpp"

namespace norvo {
namespace {

// Checks for the file first, so a fixture that is absent comes back as nullopt and LOAD_FIXTURE
// can skip the test instead of failing it.
std::optional<std::string> fixture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(NORVO_FIXTURES_DIR) / name;
  if (!std::filesystem::exists(path)) return std::nullopt;
  return test_support::read_file_bytes(path);
}

// Gives the first table of that name, or nullptr. The pointer leads into f.tables, so f must
// outlive it.
const XerTable* table(const XerFile& f, std::string_view name) {
  for (const XerTable& t : f.tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

// Keyed by name: if a file had two tables of one name, the later count would replace the earlier
// one, not add to it. Comparing the whole map also catches a missing or an extra table name.
std::map<std::string, std::size_t> row_counts(const XerFile& f) {
  std::map<std::string, std::size_t> out;
  for (const XerTable& t : f.tables) out[t.name] = t.row_count();
  return out;
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, which must be the
// test itself. It expands to two statements, so it cannot be the body of an unbraced if.
#define LOAD_FIXTURE(var, name)                         \
  const std::optional<std::string> var = fixture(name); \
  if (!var) GTEST_SKIP() << "P6 fixture " << name << " not found in " NORVO_FIXTURES_DIR

TEST(XerFixtures, TaktIsUtf8) {
  LOAD_FIXTURE(bytes, "takt.xer");
  Result<XerFile> r = read_xer_tables(*bytes);
  ASSERT_TRUE(r.ok()) << r.error().text();
  const XerFile& f = r.value();
  EXPECT_EQ(f.encoding, "utf-8");
  EXPECT_TRUE(f.warnings.empty());
  // Header values count from 1, beginning with the one right after the ERMHDR tag.
  EXPECT_EQ(f.header_value(1), "8.2");
  EXPECT_EQ(f.header_value(2), "2013-09-18");
  EXPECT_EQ(f.header_value(4), "admin");
  EXPECT_EQ(f.header_value(6), "dbxDatabaseNoName");
  EXPECT_EQ(f.header_value(8), "EP");
  const std::map<std::string, std::size_t> expected = {
      {"CURRTYPE", 17},    {"OBS", 1},      {"UDFTYPE", 3},  {"PROJECT", 1},  {"CALENDAR", 2},
      {"SCHEDOPTIONS", 1}, {"PROJWBS", 6},  {"RSRC", 1},     {"RSRCRATE", 1}, {"TASK", 25},
      {"TASKPRED", 40},    {"TASKRSRC", 1}, {"UDFVALUE", 75}};
  EXPECT_EQ(row_counts(f), expected);
  // The pound sign of the first currency is a multi-byte character that survives.
  EXPECT_EQ(xer_row_field(table(f, "CURRTYPE")->row(0), "curr_symbol"), "\xEF\xBF\xBD");

  // The base calendar: Monday to Friday 08:00-12:00 and 13:00-17:00, and a holiday week.
  const XerTable* cal = table(f, "CALENDAR");
  ASSERT_NE(cal, nullptr);
  const ParsedCalendarData c = parse_calendar_data(xer_row_field(cal->row(0), "clndr_data"));
  EXPECT_TRUE(c.parsed);
  EXPECT_TRUE(c.warnings.empty());
  EXPECT_TRUE(c.week[0].empty());
  EXPECT_TRUE(c.week[6].empty());
  // Periods are in minutes from midnight: 480 is 8 * 60, so 08:00, and 1020 is 17:00. The week
  // starts at index 0 with Sunday, so index 1 is Monday.
  EXPECT_EQ(c.week[1], (std::vector<WorkPeriod>{{480, 720}, {780, 1020}}));
  std::vector<LocalDate> holidays;
  // An exception without periods is a day off. Dates with periods of their own are passed over
  // here, so this test does not pin them.
  for (const auto& [date, periods] : c.exceptions) {
    if (periods.empty()) holidays.push_back(date);
  }
  EXPECT_EQ(holidays,
            (std::vector<LocalDate>{{2021, 12, 27}, {2021, 12, 28}, {2021, 12, 29}, {2021, 12, 30}, {2021, 12, 31}}));
}

TEST(XerFixtures, Wk2IsWindows1252) {
  LOAD_FIXTURE(bytes, "wk2.xer");
  Result<XerFile> r = read_xer_tables(*bytes);
  ASSERT_TRUE(r.ok()) << r.error().text();
  const XerFile& f = r.value();
  EXPECT_EQ(f.encoding, "windows-1252");
  EXPECT_TRUE(f.warnings.empty());
  const std::map<std::string, std::size_t> expected = {
      {"COSTTYPE", 1},   {"CURRTYPE", 19}, {"OBS", 1},        {"POBS", 9},         {"RCATTYPE", 3},  {"UMEASURE", 6},
      {"RCATVAL", 4},    {"PROJECT", 1},   {"CALENDAR", 1},   {"SCHEDOPTIONS", 1}, {"PROJWBS", 1},   {"RSRC", 59},
      {"ACTVTYPE", 4},   {"RSRCRATE", 58}, {"RSRCRCAT", 10},  {"TASK", 198},       {"ACTVCODE", 34}, {"PROJCOST", 10},
      {"TASKPRED", 301}, {"TASKPROC", 6},  {"TASKRSRC", 596}, {"TASKACTV", 792}};
  EXPECT_EQ(row_counts(f), expected);
  // The table pointer is asserted before use, because a null one would end the whole test program
  // and not just this test.
  const XerTable* task = table(f, "TASK");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->fields().size(), 59u);
  EXPECT_EQ(parse_xer_id(xer_row_field(task->row(0), "task_id")), 106071);
  EXPECT_EQ(parse_xer_datetime(xer_row_field(task->row(0), "early_start_date")),
            (LocalDateTime{2013, 9, 16, 12, 0, 0, 0}));

  // A six-day week without Friday, with 79 dated exceptions.
  const XerTable* cal = table(f, "CALENDAR");
  ASSERT_NE(cal, nullptr);
  const ParsedCalendarData c = parse_calendar_data(xer_row_field(cal->row(0), "clndr_data"));
  EXPECT_TRUE(c.parsed);
  EXPECT_TRUE(c.warnings.empty());
  // Index 5, Friday, is left out of the list and checked on its own below. 480 to 960 is 08:00 to
  // 16:00.
  for (int d : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(c.week[d], (std::vector<WorkPeriod>{{480, 960}})) << d;
  EXPECT_TRUE(c.week[5].empty());
  EXPECT_EQ(c.exceptions.size(), 79u);
  // The serial day counts from 1899-12-30: 36892 is 2001-01-01, and five days more give
  // 2001-01-06.
  EXPECT_EQ(c.exceptions.begin()->first, (LocalDate{2001, 1, 6}));  // day 36897
}

}  // namespace
}  // namespace norvo
