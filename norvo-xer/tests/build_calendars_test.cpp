// Building calendars with a usable week, inherited holidays, WBS nodes and project names.
#include <gtest/gtest.h>

#include "support/xer_text.hpp"

namespace norvo {
namespace {

using testing::build_tables;
using testing::calendar_data;
using testing::CalendarText;
using testing::office_week;
using testing::TableText;

// Column order for the rows given to calendars(), which supply nine values by position, with an
// empty string for a field that has no value. Changing it means changing the rows of the calendar
// tests below.
const std::vector<std::string> kCalendarFields = {"clndr_id",   "clndr_name",    "clndr_type",
                                                  "proj_id",    "base_clndr_id", "default_flag",
                                                  "day_hr_cnt", "week_hr_cnt",   "clndr_data"};

TableText calendars(std::vector<std::vector<std::string>> rows) {
  return {"CALENDAR", kCalendarFields, std::move(rows)};
}

std::vector<WorkPeriod> day(uint16_t start, uint16_t end) { return {WorkPeriod{start, end}}; }

// Index 1 is Monday and 5 is Friday; 0 and 6 stay empty as the weekend. Times are minutes after
// midnight, so weekdays(480, 960) is 08:00 to 16:00.
WorkWeek weekdays(uint16_t start, uint16_t end) {
  WorkWeek w;
  for (int d = 1; d <= 5; ++d) w[d] = day(start, end);
  return w;
}

// Data that is present but has no DaysOfWeek section. An empty clndr_data field is a different
// case with its own warning.
CalendarText no_week() { return CalendarText{}; }

// The row without a clndr_id is dropped, so three rows give two calendars. Values that do not
// convert ("x", "n/a") become null and the row stays. The flag " Y " is trimmed and counts, "y"
// does not, and the name keeps its spaces.
TEST(BuildCalendars, FieldsAreConverted) {
  const Schedule s =
      build_tables({calendars({{"1", " Std ", "CA_Base", "5", "", " Y ", "8", "40", calendar_data(office_week())},
                               {"", "skipped", "", "", "", "", "", "", ""},
                               {"2", "Other", "", "x", "1", "y", "n/a", "", calendar_data(office_week())}})});
  ASSERT_EQ(s.calendars.size(), 2u);
  const Calendar& c = s.calendars[0];
  EXPECT_EQ(c.id, 1);
  EXPECT_EQ(c.name, " Std ");
  EXPECT_EQ(c.kind, "CA_Base");
  EXPECT_EQ(c.project_id, 5);
  EXPECT_EQ(c.base_calendar_id, std::nullopt);
  EXPECT_TRUE(c.is_default);
  EXPECT_EQ(c.hours_per_day, 8.0);
  EXPECT_EQ(c.hours_per_week, 40.0);
  EXPECT_EQ(c.week, weekdays(480, 960));
  EXPECT_TRUE(c.parse_warnings.empty());
  const Calendar& d = s.calendars[1];
  EXPECT_EQ(d.project_id, std::nullopt);
  EXPECT_EQ(d.base_calendar_id, 1);
  EXPECT_FALSE(d.is_default);
  EXPECT_EQ(d.hours_per_day, std::nullopt);
}

TEST(BuildCalendars, HoursWeekFollowsTheHoursPerDay) {
  struct Case {
    const char* day_hours;
    uint16_t start, end;
    const char* shown;
  };
  // Hours are held between 1 and 24, with 8 for empty, unreadable or nan text. The day starts at
  // 08:00 if it can end by midnight: 7.5 hours end at 480 + 450 = 930 and 16 at 1440. For 20 the
  // start moves back to 1440 - 1200 = 240. Part minutes are dropped: 15.999 hours are 959.94
  // minutes, so the end is 480 + 959 = 1439.
  const Case cases[] = {{"", 480, 960, "8"},     {"abc", 480, 960, "8"},         {"7.5", 480, 930, "7.5"},
                        {"0", 480, 540, "1"},    {"16", 480, 1440, "16"},        {"20", 240, 1440, "20"},
                        {"30", 0, 1440, "24"},   {"nan", 480, 960, "8"},         {"inf", 0, 1440, "24"},
                        {"-inf", 480, 540, "1"}, {"15.999", 480, 1439, "15.999"}};
  for (const auto& c : cases) {
    const Schedule s = build_tables({calendars({{"1", "C", "CA_Base", "", "", "", c.day_hours, "", ""}})});
    ASSERT_EQ(s.calendars.size(), 1u);
    EXPECT_EQ(s.calendars[0].week, weekdays(c.start, c.end)) << c.day_hours;
    EXPECT_EQ(s.calendars[0].parse_warnings,
              (std::vector<std::string>{"calendar data is empty",
                                        std::string("no usable work week — assumed Mon–Fri ") + c.shown + "h/day"}))
        << c.day_hours;
  }
}

TEST(BuildCalendars, AWeekOfEmptyDaysGetsTheHoursWeekButKeepsItsWeekend) {
  CalendarText empty_days;
  // Seven days are present but none has a period, so the assumed week is reported without a
  // warning about a missing section. Ten hours give 480 + 600 = 1080.
  empty_days.week.resize(7);
  empty_days.week[0] = {};
  const Schedule s =
      build_tables({calendars({{"1", "C", "CA_Base", "", "", "", "10", "", calendar_data(empty_days)}})});
  EXPECT_EQ(s.calendars[0].week, weekdays(480, 1080));
  EXPECT_EQ(s.calendars[0].parse_warnings, std::vector<std::string>{"no usable work week — assumed Mon–Fri 10h/day"});
}

// Calendar 2 takes the base week, Saturday included, without a warning. Calendar 3 names base 77,
// which is not in the table, and gets 08:00 to 16:00. Calendar 4 names no base, so its own 6 hours
// a day decide: 480 + 360 = 840.
TEST(BuildCalendars, ACalendarWithoutAWeekTakesItsBaseWeek) {
  CalendarText six_day = office_week();
  six_day.week[6] = {{"09:00", "13:00"}};
  const Schedule s =
      build_tables({calendars({{"1", "Base", "CA_Base", "", "", "", "", "", calendar_data(six_day)},
                               {"2", "Derived", "CA_Project", "", "1", "", "", "", calendar_data(no_week())},
                               {"3", "Orphan", "CA_Project", "", "77", "", "", "", calendar_data(no_week())},
                               {"4", "Alone", "CA_Project", "", "", "", "6", "", calendar_data(no_week())}})});
  ASSERT_EQ(s.calendars.size(), 4u);
  WorkWeek expected = weekdays(480, 960);
  expected[6] = day(540, 780);
  EXPECT_EQ(s.calendars[1].week, expected);
  EXPECT_TRUE(s.calendars[1].parse_warnings.empty());
  EXPECT_EQ(s.calendars[2].week, weekdays(480, 960));
  EXPECT_EQ(
      s.calendars[2].parse_warnings,
      std::vector<std::string>{"work week not stored and base calendar unavailable — assumed Mon–Fri 08:00–16:00"});
  EXPECT_EQ(s.calendars[3].week, weekdays(480, 840));
  EXPECT_EQ(s.calendars[3].parse_warnings, (std::vector<std::string>{"calendar has no DaysOfWeek section",
                                                                     "no usable work week — assumed Mon–Fri 6h/day"}));
}

// A points to B and B to C. B gets the Monday to Thursday week stored in C, but A does not reach C
// through B: B's own data holds no week, so A falls back to the assumed one with a warning.
TEST(BuildCalendars, BaseWeeksResolveOneLevelDeep) {
  CalendarText short_week;
  short_week.week.resize(7);
  for (int d = 1; d <= 4; ++d) short_week.week[d] = {{"07:00", "17:00"}};
  const Schedule s = build_tables({calendars({{"1", "A", "CA_Project", "", "2", "", "", "", calendar_data(no_week())},
                                              {"2", "B", "CA_Project", "", "3", "", "", "", calendar_data(no_week())},
                                              {"3", "C", "CA_Base", "", "", "", "", "", calendar_data(short_week)}})});
  EXPECT_EQ(s.calendars[0].week, weekdays(480, 960));
  EXPECT_EQ(s.calendars[0].parse_warnings.size(), 1u);
  WorkWeek c_week;
  for (int d = 1; d <= 4; ++d) c_week[d] = day(420, 1020);
  EXPECT_EQ(s.calendars[1].week, c_week);
  EXPECT_TRUE(s.calendars[1].parse_warnings.empty());
}

// Calendar 2 inherits from 1, a CA_Base calendar. Calendar 4 gets nothing from 3, which has the
// same exceptions but is CA_Project.
TEST(BuildCalendars, ProjectCalendarsInheritGlobalHolidays) {
  CalendarText base = office_week();
  base.exceptions = {{"45292", {}}, {"45293", {}}};  // 2024-01-01 and 2024-01-02 off
  CalendarText project = office_week();
  project.exceptions = {{"45293", {{"10:00", "12:00"}}}};
  const Schedule s =
      build_tables({calendars({{"1", "Global", "CA_Base", "", "", "", "", "", calendar_data(base)},
                               {"2", "Project", "CA_Project", "", "1", "", "", "", calendar_data(project)},
                               {"3", "ProjectBase", "CA_Project", "", "", "", "", "", calendar_data(base)},
                               {"4", "OfProject", "CA_Project", "", "3", "", "", "", calendar_data(office_week())}})});
  const WorkExceptions& e = s.calendars[1].exceptions;
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e.at(LocalDate{2024, 1, 1}), std::vector<WorkPeriod>{});
  // Both calendars have an entry for this date, and the project's own 10:00 to 12:00 wins over the
  // base's day off.
  EXPECT_EQ(e.at(LocalDate{2024, 1, 2}), day(600, 720));
  EXPECT_TRUE(s.calendars[3].exceptions.empty());
}

// Five Monday periods with unreadable times give five warnings. The calendar keeps them all, while
// the schedule takes the first three after its encoding warning, hence 4.
TEST(BuildCalendars, OnlyThreeParseWarningsPerCalendarReachTheSchedule) {
  CalendarText bad = office_week();
  for (int i = 0; i < 5; ++i) bad.week[1].push_back({std::string(1, static_cast<char>('a' + i)), "y"});
  const Schedule s = build_tables({calendars({{"1", "Bad", "CA_Base", "", "", "", "", "", calendar_data(bad)}})});
  ASSERT_EQ(s.calendars[0].parse_warnings.size(), 5u);
  ASSERT_EQ(s.warnings.size(), 4u);
  EXPECT_EQ(s.warnings[1], "calendar 'Bad': " + s.calendars[0].parse_warnings[0]);
  EXPECT_EQ(s.warnings[3], "calendar 'Bad': " + s.calendars[0].parse_warnings[2]);
}

TEST(BuildCalendars, TheCalendarWarningsOfManyCalendarsAreListedToFiftyThenCounted) {
  CalendarText bad = office_week();
  for (int i = 0; i < 5; ++i) bad.week[1].push_back({std::string(1, static_cast<char>('a' + i)), "y"});
  struct Case {
    int calendars;
    std::size_t listed;
    std::string count;  // the last warning when some are not listed
  };
  // Each calendar offers three warnings. 16 give 48, within the limit of 50; 17 give 51, one too
  // many. 20 give 60, so 10 are left over: the third of calendar 17 and those of 18 to 20, thus 4
  // calendars. For 2000 it is 6000 - 50 = 5950 and 2000 - 16 = 1984.
  const Case cases[] = {
      {16, 48, ""},
      {17, 50, "1 more calendar warnings from 1 calendars are not listed"},
      {20, 50, "10 more calendar warnings from 4 calendars are not listed"},
      {2000, 50, "5950 more calendar warnings from 1984 calendars are not listed"},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < c.calendars; ++i)
      rows.push_back(
          {std::to_string(i + 1), "Bad " + std::to_string(i + 1), "CA_Base", "", "", "", "", "", calendar_data(bad)});
    const Schedule s = build_tables({calendars(rows)});
    ASSERT_EQ(s.calendars.size(), static_cast<std::size_t>(c.calendars));
    EXPECT_EQ(s.calendars.back().parse_warnings.size(), 5u);
    ASSERT_EQ(s.warnings.size(), 1 + c.listed + (c.count.empty() ? 0 : 1)) << c.calendars;
    EXPECT_EQ(s.warnings[1], "calendar 'Bad 1': " + s.calendars[0].parse_warnings[0]);
    // Works out the last listed entry at three per calendar: for 50, calendar 52 / 3 = 17 and
    // index 49 % 3 = 1, its second warning. The first calendar's warnings serve for comparison
    // because the data is the same.
    EXPECT_EQ(s.warnings[c.listed], "calendar 'Bad " + std::to_string((c.listed + 2) / 3) +
                                        "': " + s.calendars[0].parse_warnings[(c.listed - 1) % 3]);
    if (!c.count.empty()) {
      EXPECT_EQ(s.warnings.back(), c.count);
    }
  }
}

// A project is named by its first row flagged "Y", even if that name is empty: project 1 gets ""
// from node 10, not "First" from node 11. Project 2 has only "y" and stays unnamed. Project 3 gets
// "Sea" although parent 99 is absent. Row 30 is dropped for its project id "x".
TEST(BuildWbs, NodesAndProjectNames) {
  const Schedule s = build_tables(
      {{"PROJECT", {"proj_id", "proj_short_name"}, {{"1", "A"}, {"2", "B"}, {"3", "C"}}},
       {"PROJWBS",
        {"wbs_id", "proj_id", "parent_wbs_id", "wbs_short_name", "wbs_name", "seq_num", "proj_node_flag", "guid"},
        {{"10", "1", "", "A", "", "1.5", " Y ", " L56sQzMw10CHnm54Jbc87A "},
         {"11", "1", "10", "A.1", "First", "3", "Y", ""},
         {"20", "2", "", "B", "Bee", "", "y"},
         {"30", "x", "", "C", "Skipped", "", "Y"},
         {"31", "3", "99", "C", "Sea", "", "Y"},
         {"32", "3", "", "C2", "Second", "", "Y"}}}});
  ASSERT_EQ(s.wbs.size(), 5u);
  // The sequence number "1.5" is not a whole number and becomes 0, and the guid is trimmed.
  EXPECT_EQ(s.wbs[0], (WbsNode{10, 1, std::nullopt, "A", "", 0, true, "L56sQzMw10CHnm54Jbc87A"}));
  EXPECT_EQ(s.wbs[1], (WbsNode{11, 1, 10, "A.1", "First", 3, true}));
  EXPECT_FALSE(s.wbs[2].is_project_node);
  EXPECT_EQ(s.projects[0].name, std::optional<std::string>(""));
  EXPECT_EQ(s.projects[1].name, std::nullopt);
  EXPECT_EQ(s.projects[2].name, std::optional<std::string>("Sea"));
}

}  // namespace
}  // namespace norvo
