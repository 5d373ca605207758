/*
 * Pins how P6 values are turned into the texts an XER file holds: flags, GUIDs, dates, codes and
 * calendar data. The value tests are tables of input and expected text, where an empty result
 * mostly means the input was not recognised. The calendar tests first compare whole strings, built
 * up from period to day to calendar, and then write random calendars and read them back through
 * parse_calendar_data, so writer and parser must agree on numbering, dates and minutes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/xer/calendar.hpp"

namespace norvo::connectors {
namespace {

// The rules write onto the end of a row's text: each case is written after a text already there.
std::string date_written(std::string_view text) {
  // The four bytes "row\t" stand for earlier columns; substr(4) takes off just these, so a
  // function that cleared the text instead of appending would give a wrong result.
  std::string out = "row\t";
  append_xer_date(out, text);
  return out.substr(4);
}
std::string guid_written(std::string_view text) {
  std::string out = "row\t";
  append_xer_guid(out, text);
  return out.substr(4);
}

// name_key keeps ASCII letters and digits, in lower case, and drops everything else, including
// both bytes of a UTF-8 "é" and the underscore. xer_flag takes only whole words: "t" and "01" give
// an empty flag, not a guess.
TEST(P6ValueRules, NameKeyAndFlag) {
  EXPECT_EQ(name_key("Finish to Start"), "finishtostart");
  EXPECT_EQ(name_key("24 Hour"), "24hour");
  EXPECT_EQ(name_key("Fixed Units/Time"), "fixedunitstime");
  EXPECT_EQ(name_key("Caf\xC3\xA9-1_A"), "caf1a");
  struct Case {
    std::string text;
    std::string flag;
  };
  for (const Case& c : std::vector<Case>{{"true", "Y"},
                                         {"Yes", "Y"},
                                         {"1", "Y"},
                                         {"Y", "Y"},
                                         {" y ", "Y"},
                                         {"false", "N"},
                                         {"0", "N"},
                                         {"NO", "N"},
                                         {"n", "N"},
                                         {"maybe", ""},
                                         {"", ""},
                                         {"01", ""},
                                         {"t", ""}}) {
    EXPECT_EQ(xer_flag(c.text), c.flag) << c.text;
  }
}

// The hex GUIDs of the P6 API sources become the XER's base-64 form; the pairs are one activity and
// one resource exported by P6 both ways.
TEST(P6ValueRules, GuidsInTheXerForm) {
  struct Case {
    std::string text;
    std::string guid;
  };
  // A GUID is converted only with 32 hex digits, either unbroken or with hyphens in the usual
  // places; otherwise the text stays, less its outer spaces and braces. The first three groups are
  // written low byte first: DD2EB94A becomes 4A B9 2E DD, whose first three bytes give "Srku".
  // Sixteen bytes make 22 characters without padding, and a text already in that form passes
  // through.
  for (const Case& c :
       std::vector<Case>{{"{DD2EB94A-20C5-4D55-9AC0-64890EDB5155}", "Srku3cUgVU2awGSJDttRVQ"},
                         {" {af3cdbbf-7e11-4f17-a41b-692c0d64422f} ", "v9s8rxF+F0+kG2ksDWRCLw"},
                         {"AF3CDBBF7E114F17A41B692C0D64422F", "v9s8rxF+F0+kG2ksDWRCLw"},
                         {"Srku3cUgVU2awGSJDttRVQ", "Srku3cUgVU2awGSJDttRVQ"},
                         {"{{0A1B-22}}", "0A1B-22"},
                         {"DD2EB94A-20C5-4D55-9AC0-64890EDB515G", "DD2EB94A-20C5-4D55-9AC0-64890EDB515G"},
                         {"DD2EB94A20C5-4D55-9AC0-64890EDB5155-", "DD2EB94A20C5-4D55-9AC0-64890EDB5155-"},
                         {"", ""}}) {
    EXPECT_EQ(guid_written(c.text), c.guid) << c.text;
  }
}

TEST(P6ValueRules, Dates) {
  struct Case {
    std::string text;
    std::string date;
  };
  // The date must be a real one written with full digits: 1900 is no leap year, as it divides by
  // 100 but not by 400, while 2000 is. The time is looser: without two digits for the hour it
  // falls back to 00:00, yet 99:99 is copied unchecked. Seconds are cut and an offset is ignored,
  // so 17:30:59.123+02:00 gives 17:30.
  const std::vector<Case> cases = {
      {"2025-01-06T08:00:00", "2025-01-06 08:00"},
      {"2025-01-06", "2025-01-06 00:00"},
      {"2025-01-06 8:00:00", "2025-01-06 00:00"},
      {"2025-01-06 8:00", "2025-01-06 00:00"},
      {" 2025-01-06T T 17:30:59.123+02:00 ", "2025-01-06 17:30"},
      {"2025-01-06T99:99", "2025-01-06 99:99"},
      {"2025-02-03T07:30:00", "2025-02-03 07:30"},
      {"2025-01-06T\xC3\xA9:\xC3\xA9", "2025-01-06 00:00"},
      {"06/01/2025", ""},
      {"2025-02-30T08:00", ""},
      {"2024-02-29T08:00:00", "2024-02-29 08:00"},
      {"2000-02-29", "2000-02-29 00:00"},
      {"2023-02-29", ""},
      {"1900-02-29", ""},
      {"2025-00-10", ""},
      {"2025-13-01", ""},
      {"2025-01-00", ""},
      {"0000-01-01", "0000-01-01 00:00"},
      {"9999-12-31T23:59:59", "9999-12-31 23:59"},
      {"+2025-01-06", ""},
      {"2025-1-6", ""},
      {"2025-1-06T08:00", ""},
      {"soon", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(date_written(c.text), c.date) << c.text;
}

TEST(P6ValueRules, Codes) {
  struct Case {
    std::string text;
    CodeTable table;
    std::string code;
  };
  // Names match by their letters and digits as a whole, so "Fixed Duration and Units" and "Fixed
  // Duration and Units/Time" stay apart, and "&" in place of "and" matches nothing. A text that
  // already carries the table's code prefix is trimmed and passed on in its own case, as
  // "ct_drivpath" shows; another prefix, as in "XX_Unknown", gives nothing.
  const std::vector<Case> cases = {
      {"Longest Path", kCriticalPathTypes, "CT_DrivPath"},
      {"longest-path", kCriticalPathTypes, "CT_DrivPath"},
      {"LONGEST PATH", kCriticalPathTypes, "CT_DrivPath"},
      {"Critical Float", kCriticalPathTypes, "CT_TotFloat"},
      {"Total Float", kCriticalPathTypes, "CT_TotFloat"},
      {"CT_DrivPath", kCriticalPathTypes, "CT_DrivPath"},
      {" ct_drivpath ", kCriticalPathTypes, "ct_drivpath"},
      {"Float", kCriticalPathTypes, ""},
      {"Finish Float", kFloatTypes, "FT_FF"},
      {"Smallest of Start Float and Finish Float", kFloatTypes, "FT_SmFl"},
      {"task dependent", kTaskTypes, "TT_Task"},
      {"TT_Mile", kTaskTypes, "TT_Mile"},
      {"tt_mile", kTaskTypes, "tt_mile"},
      {"Milestone", kTaskTypes, ""},
      {"Fixed Duration and Units", kDurationTypes, "DT_FixedDUR2"},
      {"Fixed Duration and Units/Time", kDurationTypes, "DT_FixedDrtn"},
      {"fixed-duration-and-units/time", kDurationTypes, "DT_FixedDrtn"},
      {"Fixed Duration & Units/Time", kDurationTypes, ""},
      {"Fixed Units/Time", kDurationTypes, "DT_FixedRate"},
      {"Global", kCalendarTypes, "CA_Base"},
      {"Shared", kCalendarTypes, "CA_Rsrc"},
      {"CA_Project", kCalendarTypes, "CA_Project"},
      {"Personal", kCalendarTypes, ""},
      {"project", kCodeScopes, "AS_Project"},
      {"AS_EPS", kCodeScopes, "AS_EPS"},
      {"Enterprise", kCodeScopes, ""},
      {"FS", kRelationshipTypes, "PR_FS"},
      {"Finish-to-Start", kRelationshipTypes, "PR_FS"},
      {"PR_SF", kRelationshipTypes, "PR_SF"},
      {"Nonlabor", kResourceTypes, "RT_Equip"},
      {"Mandatory Finish", kConstraintTypes, "CS_MANDFIN"},
      {"Normal", kPriorities, "PT_Normal"},
      {"", kPriorities, ""},
      {"_", kPriorities, ""},
      {"XX_Unknown", kPriorities, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(xer_code_view(c.text, c.table), c.code) << c.text;
  // Every name of every table gives its own entry's code, written exactly or not.
  for (CodeTable table :
       {CodeTable(kCriticalPathTypes), CodeTable(kFloatTypes), CodeTable(kCalendarTypes), CodeTable(kTaskTypes),
        CodeTable(kStatuses), CodeTable(kDurationTypes), CodeTable(kPercentCompleteTypes), CodeTable(kConstraintTypes),
        CodeTable(kPriorities), CodeTable(kRelationshipTypes), CodeTable(kResourceTypes), CodeTable(kCodeScopes)}) {
    // This also catches two names in one table that reduce to the same key but have different
    // codes: the lookup could return only one of them. New table entries are covered without a new
    // case, but a new table has to be added to the list above.
    for (const CodeEntry& e : table) {
      EXPECT_EQ(xer_code_view(e.name, table), e.code) << e.name;
      std::string loose = " ";
      loose.append(name_key(e.name)).append(" ");
      EXPECT_EQ(xer_code_view(loose, table), e.code) << e.name;
    }
  }
}

TEST(P6CalendarText, ThePartsAndTheWholeExample) {
  EXPECT_EQ(work_period_text(0, {0, 1440}), "(0||0(s|00:00|f|24:00)())");
  // The first number is the period's position, and the minutes become hours and minutes: 450 is 7
  // * 60 + 30, so 07:30, and 1005 is 16 * 60 + 45, so 16:45.
  EXPECT_EQ(work_period_text(10, {450, 1005}), "(0||10(s|07:30|f|16:45)())");
  EXPECT_EQ(work_times_text({}), "");
  EXPECT_EQ(clndr_data_text(P6CalendarObject{}), "(0||CalendarData()())");

  P6CalendarObject c;
  P6WorkWeek week;
  // Index 1 is Monday here, but the text numbers days from 1 for Sunday, so indexes 1 to 5 appear
  // as days 2 to 6.
  for (int d = 1; d <= 5; ++d) week[d] = {{480, 720}, {780, 1020}};
  c.work_week = week;
  c.exceptions = {{LocalDate{2025, 12, 25}, {}}, {LocalDate{2025, 12, 27}, {{480, 720}}}};
  // Exception dates are written as days since 1899-12-30, which makes 2025-12-25 day 46016. An
  // exception without times is still written, as a day with an empty list.
  EXPECT_EQ(clndr_data_text(c),
            "(0||CalendarData()((0||DaysOfWeek()((0||1()())(0||2()((0||0(s|08:00|f|12:00)())(0||1(s|13:00|f|17:00)())))"
            "(0||3()((0||0(s|08:00|f|12:00)())(0||1(s|13:00|f|17:00)())))(0||4()((0||0(s|08:00|f|12:00)())(0||1(s|13:"
            "00|f|17:00)())))(0||5()((0||0(s|08:00|f|12:00)())(0||1(s|13:00|f|17:00)())))(0||6()((0||0(s|08:00|f|12:"
            "00)())(0||1(s|13:00|f|17:00)())))(0||7()())))(0||Exceptions()((0||0(d|46016)())(0||1(d|46018)((0||0(s|08:"
            "00|f|12:00)())))))))");

  P6CalendarObject dates;
  // Dates around the zero day fix the count: 1899-12-30 is 0 and 1900-01-01 is 2. Exceptions keep
  // the order given and are numbered by position, not sorted by date.
  dates.exceptions = {{LocalDate{1900, 1, 1}, {}}, {LocalDate{1899, 12, 30}, {}}, {LocalDate{1899, 12, 31}, {}}};
  EXPECT_EQ(clndr_data_text(dates), "(0||CalendarData()((0||Exceptions()((0||0(d|2)())(0||1(d|0)())(0||2(d|1)())))))");

  P6CalendarObject seven_empty;
  // A week that is present but empty still writes all seven days, unlike the calendar without a
  // week above, which writes no DaysOfWeek part.
  seven_empty.work_week = P6WorkWeek{};
  EXPECT_EQ(clndr_data_text(seven_empty),
            "(0||CalendarData()((0||DaysOfWeek()((0||1()())(0||2()())(0||3()())(0||4()())(0||5()())(0||6()())(0||7()()"
            ")))))");

  // Eleven periods take the position into two digits. The last has index 10 and runs from 600 to
  // 630, so 10:00 to 10:30, and no index 11 may appear.
  std::vector<P6WorkTime> eleven;
  for (uint16_t i = 0; i < 11; ++i)
    eleven.push_back({static_cast<uint16_t>(i * 60), static_cast<uint16_t>(i * 60 + 30)});
  const std::string text = work_times_text(eleven);
  EXPECT_NE(text.find("(0||10(s|10:00|f|10:30)())"), std::string::npos);
  EXPECT_EQ(text.find("(0||11("), std::string::npos);
}

// Working times that neither overlap nor touch, as the calendar parser keeps them.
std::vector<P6WorkTime> random_times(std::mt19937& rng) {
  std::vector<P6WorkTime> out;
  unsigned at = std::uniform_int_distribution<unsigned>(0, 300)(rng);
  const unsigned count = std::uniform_int_distribution<unsigned>(0, 4)(rng);
  // A day may end up with fewer periods than drawn, or none, since the loop stops once the next
  // start is too near midnight.
  for (unsigned i = 0; i < count && at < 1430; ++i) {
    // A length of at least 1 keeps each period from being empty, and the cap keeps it within the
    // day: from 1200 a length of 400 ends at 1440, not 1600.
    const unsigned end = std::min(1440u, at + std::uniform_int_distribution<unsigned>(1, 400)(rng));
    out.push_back({static_cast<uint16_t>(at), static_cast<uint16_t>(end)});
    // The gap is at least 1 minute, so the next start is always past this finish. Periods that
    // touched could come back joined and fail the comparison although nothing was lost.
    at = end + std::uniform_int_distribution<unsigned>(1, 120)(rng);
  }
  return out;
}

// Copies the minutes into the parser's own period type, so that both sides can be compared
// directly.
std::vector<WorkPeriod> as_periods(const std::vector<P6WorkTime>& times) {
  std::vector<WorkPeriod> out;
  for (const auto& t : times) out.push_back({t.start_min, t.finish_min});
  return out;
}

TEST(P6CalendarText, ReadsBackThroughTheCalendarParser) {
  std::mt19937 rng(20251219);
  for (int round = 0; round < 200; ++round) {
    P6CalendarObject c;
    P6WorkWeek week;
    for (auto& day : week) day = random_times(rng);
    c.work_week = week;
    const int64_t first = std::uniform_int_distribution<int64_t>(7000, 33000)(rng);
    const unsigned count = std::uniform_int_distribution<unsigned>(0, 6)(rng);
    // Dates three days apart are all different. The parsed exceptions are looked up by date, so a
    // repeated date could make the count below differ.
    for (unsigned i = 0; i < count; ++i) c.exceptions.push_back({civil_from_days(first + 3 * i), random_times(rng)});

    const ParsedCalendarData parsed = parse_calendar_data(clndr_data_text(c));
    ASSERT_TRUE(parsed.parsed);
    // The streamed message is evaluated only when the check fails, that is, when there is a
    // warning; front() is therefore never called on an empty list.
    EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings.front();
    for (std::size_t d = 0; d < 7; ++d) EXPECT_EQ(parsed.week[d], as_periods(week[d])) << round << " day " << d;
    ASSERT_EQ(parsed.exceptions.size(), c.exceptions.size()) << round;
    // Each exception is found by its date and not by position, so the check does not depend on the
    // order in which the parser holds them.
    for (const auto& e : c.exceptions) {
      const auto it = parsed.exceptions.find(e.date);
      ASSERT_NE(it, parsed.exceptions.end()) << round;
      EXPECT_EQ(it->second, as_periods(e.work_times)) << round;
    }
  }
}

}  // namespace
}  // namespace norvo::connectors
