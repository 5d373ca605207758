#include "norvo/cpm/calendar.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "norvo/cpm/prepared_calendar.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

using test::at;
using test_support::periods;

// Runs every operation on the calendar and on its tabulated form and insists they agree.
struct Both {
  WorkCalendar cal;
  PreparedCalendar prep;
  explicit Both(WorkCalendar c, int64_t first_day = day_of(test::at(2023, 1, 1)),
                int64_t last_day = day_of(test::at(2026, 1, 1)),
                int64_t weeks_from_days = PreparedCalendar::kWeeksFromDays)
      : cal(c), prep(std::move(c), first_day, last_day, weeks_from_days) {}
  int64_t add(int64_t t, int64_t n) const {
    const int64_t v = add_working_minutes(cal, t, n);
    EXPECT_EQ(prep.add(t, n), v) << "add " << t << " " << n;
    return v;
  }
  int64_t sub(int64_t t, int64_t n) const {
    const int64_t v = subtract_working_minutes(cal, t, n);
    EXPECT_EQ(prep.subtract(t, n), v) << "subtract " << t << " " << n;
    return v;
  }
  int64_t fwd(int64_t t) const {
    const int64_t v = snap_forward_to_work(cal, t);
    EXPECT_EQ(prep.snap_forward(t), v) << "snap forward " << t;
    return v;
  }
  int64_t back(int64_t t) const {
    const int64_t v = snap_backward_to_work(cal, t);
    EXPECT_EQ(prep.snap_backward(t), v) << "snap backward " << t;
    return v;
  }
  int64_t count(int64_t a, int64_t b) const {
    const int64_t v = working_minutes_between(cal, a, b);
    EXPECT_EQ(prep.between(a, b), v) << "between " << a << " " << b;
    return v;
  }
};

const int64_t kMon = at(2024, 1, 1, 8);  // Monday 2024-01-01 08:00

TEST(WorkCalendar, MondayIsTheDocumentedStamp) {
  EXPECT_EQ(at(2024, 1, 1), 28'401'120);
  EXPECT_EQ(kMon, 28'401'600);
  EXPECT_EQ(weekday_of_day(day_of(kMon)), 1);
  EXPECT_EQ(weekday_of_day(0), 4);
  EXPECT_EQ(day_of(-1), -1);
}

TEST(WorkCalendar, BuildsFromScheduleCalendar) {
  Calendar c = test_support::standard_calendar(7);
  c.exceptions[LocalDate{2024, 1, 3}] = {};
  WorkCalendar w = work_calendar_from(c, false);
  EXPECT_EQ(w.id, 7);
  EXPECT_EQ(w.name, "Standard");
  EXPECT_TRUE(w.has_work_time);
  EXPECT_EQ(w.day_minutes[1], 480);
  EXPECT_EQ(w.day_minutes[0], 0);
  ASSERT_EQ(w.exceptions.size(), 1u);
  EXPECT_EQ(w.exceptions.begin()->first, day_of(at(2024, 1, 3)));
  EXPECT_TRUE(work_calendar_from(c, true).exceptions.empty());

  WorkCalendar cont = continuous_calendar();
  EXPECT_EQ(cont.name, "24 Hour");
  EXPECT_EQ(cont.id, -1);
  EXPECT_EQ(cont.day_minutes[3], 1440);
}

TEST(WorkCalendar, StandardWeekEdgeCases) {
  const Both s(work_calendar_from(test_support::standard_calendar(), false));
  EXPECT_EQ(s.add(kMon, 240), 28'401'840);  // Monday 12:00, not 13:00
  EXPECT_EQ(s.add(at(2024, 1, 1, 12), 1), at(2024, 1, 1, 13, 1));
  EXPECT_EQ(s.add(at(2024, 1, 5, 8), 480), at(2024, 1, 5, 17));
  EXPECT_EQ(s.add(at(2024, 1, 5, 8), 481), at(2024, 1, 8, 8, 1));
  EXPECT_EQ(s.add(at(2024, 1, 6, 10), 0), at(2024, 1, 6, 10));
  EXPECT_EQ(s.add(at(2024, 1, 6, 10), 60), at(2024, 1, 8, 9));
  EXPECT_EQ(s.add(kMon, -1), at(2023, 12, 29, 16, 59));  // a negative amount goes back

  EXPECT_EQ(s.sub(at(2024, 1, 1, 17), 240), at(2024, 1, 1, 13));
  EXPECT_EQ(s.sub(at(2024, 1, 1, 17), 241), at(2024, 1, 1, 11, 59));
  EXPECT_EQ(s.sub(at(2024, 1, 6, 10), 60), at(2024, 1, 5, 16));
  EXPECT_EQ(s.sub(at(2024, 1, 1, 13), -1), at(2024, 1, 1, 13, 1));

  EXPECT_EQ(s.fwd(at(2024, 1, 1, 12)), at(2024, 1, 1, 13));
  EXPECT_EQ(s.fwd(kMon), kMon);
  EXPECT_EQ(s.fwd(at(2024, 1, 6, 11)), at(2024, 1, 8, 8));
  EXPECT_EQ(s.fwd(at(2024, 1, 1, 17)), at(2024, 1, 2, 8));

  EXPECT_EQ(s.back(at(2024, 1, 1, 13)), at(2024, 1, 1, 12));
  EXPECT_EQ(s.back(at(2024, 1, 1, 12)), at(2024, 1, 1, 12));
  EXPECT_EQ(s.back(at(2024, 1, 1, 7)), at(2023, 12, 29, 17));
  EXPECT_EQ(s.back(kMon), at(2023, 12, 29, 17));

  EXPECT_EQ(s.count(kMon, at(2024, 1, 1, 17)), 480);
  EXPECT_EQ(s.count(at(2024, 1, 1, 17), kMon), -480);
  EXPECT_EQ(s.count(kMon, at(2024, 1, 8, 8)), 2'400);
  EXPECT_EQ(s.count(kMon, at(2024, 1, 31, 8)), working_minutes_between_by_day(s.cal, kMon, at(2024, 1, 31, 8)));
  EXPECT_EQ(s.count(kMon, at(2024, 1, 31, 8)), 22 * 480);
}

TEST(WorkCalendar, ExceptionsReplaceTheirWeekday) {
  Calendar c = test_support::standard_calendar();
  c.exceptions[LocalDate{2024, 1, 3}] = {};                     // a Wednesday off
  c.exceptions[LocalDate{2024, 1, 6}] = periods({{480, 600}});  // a Saturday morning on
  c.exceptions[LocalDate{2024, 2, 14}] = {};                    // inside the long span below
  const Both s(work_calendar_from(c, false));
  EXPECT_EQ(s.count(kMon, at(2024, 1, 8, 8)), 2'400 - 480 + 120);
  EXPECT_EQ(s.add(at(2024, 1, 2, 16), 120), at(2024, 1, 4, 9));
  EXPECT_EQ(s.sub(at(2024, 1, 4, 9), 120), at(2024, 1, 2, 16));
  EXPECT_EQ(s.add(at(2024, 1, 5, 17), 60), at(2024, 1, 6, 9));
  EXPECT_EQ(s.fwd(at(2024, 1, 3, 9)), at(2024, 1, 4, 8));
  EXPECT_EQ(s.back(at(2024, 1, 7, 9)), at(2024, 1, 6, 10));
  const int64_t a = at(2024, 1, 2, 10, 17), b = at(2024, 3, 1, 15, 3);
  EXPECT_EQ(s.count(a, b), working_minutes_between_by_day(s.cal, a, b));
}

TEST(WorkCalendar, EmptyWeekIsContinuousTime) {
  Calendar c;
  c.exceptions[LocalDate{2024, 1, 3}] = periods({{480, 600}});  // ignored: no weekday has work
  const Both s(work_calendar_from(c, false));
  EXPECT_FALSE(s.cal.has_work_time);
  EXPECT_EQ(s.add(kMon + 7, 60), kMon + 67);
  EXPECT_EQ(s.sub(kMon, 60), kMon - 60);
  EXPECT_EQ(s.count(kMon, kMon + 100'000), 100'000);
  EXPECT_EQ(s.fwd(kMon + 3), kMon + 3);
}

TEST(WorkCalendar, ContinuousCalendarIsPlainArithmetic) {
  const Both s(continuous_calendar());
  EXPECT_TRUE(s.prep.plain());
  for (int64_t t : {int64_t{0}, kMon + 13, at(2024, 1, 6, 0), int64_t{-1}}) {
    EXPECT_EQ(s.add(t, 12'345), t + 12'345);
    EXPECT_EQ(s.sub(t, 50'000'000), t - 50'000'000);
    EXPECT_EQ(s.add(t, 50'000'000), t + 50'000'000);
    EXPECT_EQ(s.count(t, t + 777'777), 777'777);
    EXPECT_EQ(s.fwd(t), t);
    EXPECT_EQ(s.back(t), t);
  }
}

TEST(WorkCalendar, NoWorkInReachEndsTheWalks) {
  Calendar c = test_support::standard_calendar();
  const int64_t d0 = day_of(kMon);
  for (int64_t d = d0; d < d0 + 36'525; ++d) c.exceptions[civil_from_days(d)] = {};
  const Both s(work_calendar_from(c, false), d0 - 10, d0 + 40'000);
  EXPECT_EQ(s.add(kMon, 10), (d0 + kWalkDays) * kMinutesPerDay + 10);
  EXPECT_EQ(s.fwd(kMon), kMon);                             // nothing within 7,300 days
  EXPECT_EQ(s.back(at(2030, 1, 1)), at(2023, 12, 29, 17));  // six years back: within reach
}

TEST(WorkCalendar, SnapBackwardReachesExactlyItsBound) {
  Calendar c = test_support::standard_calendar();
  const int64_t d0 = day_of(kMon);  // Monday; the Friday before it works
  for (int64_t d = d0; d < d0 + 7'400; ++d) c.exceptions[civil_from_days(d)] = {};
  const Both s(work_calendar_from(c, false), d0 - 100, d0 + 8'000);
  const int64_t friday_end = at(2023, 12, 29, 17);
  // From day d0 + 7,296 the Friday (d0 - 3) is 7,299 days back: found. From d0 + 7,298 it is 7,301 days back.
  EXPECT_EQ(s.back((d0 + 7'296) * kMinutesPerDay + 600), friday_end);
  EXPECT_EQ(s.back((d0 + 7'297) * kMinutesPerDay + 600), friday_end);
  EXPECT_EQ(s.back((d0 + 7'298) * kMinutesPerDay + 600), (d0 + 7'298) * kMinutesPerDay + 600);
  // Forwards the bound is 7,300 days including the day itself.
  Calendar f = test_support::standard_calendar();
  for (int64_t d = d0 - 7'400; d < d0; ++d) f.exceptions[civil_from_days(d)] = {};
  const Both g(work_calendar_from(f, false), d0 - 8'000, d0 + 100);
  EXPECT_EQ(g.fwd((d0 - 7'299) * kMinutesPerDay), kMon);
  EXPECT_EQ(g.fwd((d0 - 7'300) * kMinutesPerDay), (d0 - 7'300) * kMinutesPerDay);
}

TEST(WorkCalendar, PeriodsPastMidnightAreCutAtTheDayEnd) {
  Calendar c;
  c.week[1] = periods({{1320, 1470}});  // Monday 22:00-24:30
  c.week[2] = periods({{1450, 1499}});  // Tuesday 24:10-24:59: nothing of Tuesday
  const WorkCalendar w = work_calendar_from(c, false);
  ASSERT_EQ(w.week[1].size(), 1u);
  EXPECT_EQ(w.week[1][0], (WorkingPeriod{1320, 1440}));
  EXPECT_TRUE(w.week[2].empty());
  EXPECT_EQ(w.day_minutes[1], 120);
  const Both s(w);
  const int64_t mon22 = at(2024, 1, 1, 22);
  EXPECT_EQ(s.add(mon22, 120), at(2024, 1, 2));
  EXPECT_EQ(s.add(mon22, 121), at(2024, 1, 8, 22, 1));
  EXPECT_EQ(s.sub(at(2024, 1, 2, 0, 20), 1), at(2024, 1, 1, 23, 59));
  EXPECT_EQ(s.back(at(2024, 1, 2, 0, 20)), at(2024, 1, 2));
  EXPECT_EQ(s.count(mon22, at(2024, 1, 2, 1)), 120);
}

TEST(WorkCalendar, IrregularPeriodsAreTakenAsTheyStand) {
  Calendar c;
  c.week[1] = periods({{780, 1020}, {480, 720}});  // listed out of order
  c.week[2] = periods({{600, 600}, {480, 720}});   // an empty period first
  c.week[3] = periods({{480, 720}, {600, 900}});   // overlapping
  const Both s(work_calendar_from(c, false));
  EXPECT_FALSE(s.prep.tabulated());
  // Monday: the first listed period whose end lies ahead wins, so 09:00 snaps into 13:00-17:00's list order.
  EXPECT_EQ(s.fwd(at(2024, 1, 1, 9)), at(2024, 1, 1, 13));
  EXPECT_EQ(s.fwd(at(2024, 1, 2, 7)), at(2024, 1, 2, 10));
  EXPECT_EQ(s.cal.day_minutes[3], 540);
  EXPECT_EQ(s.count(at(2024, 1, 3), at(2024, 1, 4)), 540);  // overlaps count twice
}

TEST(WorkCalendar, ExtremeStampsAndAmountsSaturate) {
  const Both s(work_calendar_from(test_support::standard_calendar(), false));
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(s.add(kMax - 5, 100), kMax);
  EXPECT_EQ(s.sub(kMin + 5, 100), kMin);
  EXPECT_EQ(s.add(kMon, kMax), kMax);
  EXPECT_EQ(s.add(kMon, kMin), kMin);
  EXPECT_EQ(s.sub(kMon, kMin), kMax);
  EXPECT_EQ(s.count(kMin, kMax), kMax);
  EXPECT_EQ(s.count(kMax, kMin), -kMax);
  EXPECT_EQ(s.fwd(kMax), kMax);
  EXPECT_EQ(s.back(kMin), kMin);
  // A huge amount walks 29,200 days and then counts on in plain minutes.
  const int64_t big = int64_t{1} << 40;
  const int64_t walked_to = (day_of(kMon) + kWalkDays) * kMinutesPerDay;
  EXPECT_EQ(s.add(kMon, big), walked_to + big - working_minutes_between(s.cal, kMon, walked_to));
}

TEST(WorkCalendar, DateTimeConversions) {
  EXPECT_EQ(datetime_to_minutes(test::dt(1970, 1, 1, 0, 0, 59)), 0);
  EXPECT_EQ(minutes_to_datetime(-1), test::dt(1969, 12, 31, 23, 59));
  EXPECT_EQ(datetime_to_minutes(test::dt(1969, 12, 31, 23, 59, 0)), -1);
  EXPECT_EQ(datetime_to_minutes(test::dt(1969, 12, 31, 23, 59, 30)), 0);  // truncated towards zero
  EXPECT_EQ(datetime_to_minutes(test::dt(2024, 1, 1, 8, 0, 30)), 28'401'600);
  EXPECT_EQ(minutes_to_datetime(28'401'600), test::dt(2024, 1, 1, 8));
  EXPECT_EQ(minutes_to_datetime(std::numeric_limits<int64_t>::min()).minute,
            minutes_to_datetime(std::numeric_limits<int64_t>::min()).minute);  // defined, no overflow
  LocalDateTime far = test::dt(1, 1, 1);
  far.year = int64_t{1} << 50;
  EXPECT_EQ(datetime_to_minutes(far), std::numeric_limits<int64_t>::max());
  for (int64_t t : {int64_t{-10'000'000}, int64_t{-1441}, int64_t{0}, int64_t{1439}, int64_t{99'999'999}}) {
    EXPECT_EQ(datetime_to_minutes(minutes_to_datetime(t)), t);
  }
}

// A random well-formed calendar: sorted, non-overlapping periods on a 15-minute grid, and exceptions.
WorkCalendar random_valid_calendar(std::mt19937_64& rng, int64_t first_day, int64_t days) {
  auto day = [&rng]() {
    std::vector<WorkPeriod> out;
    int at = static_cast<int>(rng() % 8) * 60;
    const int n = static_cast<int>(rng() % 4);
    for (int k = 0; k < n && at < 1440; ++k) {
      const int s = at + static_cast<int>(rng() % 8) * 15;
      const int e = std::min(1440, s + 15 + static_cast<int>(rng() % 40) * 15);
      if (s >= e) break;
      out.push_back({static_cast<uint16_t>(s), static_cast<uint16_t>(e)});
      at = e + static_cast<int>(rng() % 3) * 30;
    }
    return out;
  };
  Calendar c;
  for (auto& w : c.week) w = (rng() % 4 == 0) ? std::vector<WorkPeriod>{} : day();
  const int exceptions = static_cast<int>(rng() % 30);
  for (int k = 0; k < exceptions; ++k) {
    c.exceptions[civil_from_days(first_day + static_cast<int64_t>(rng() % static_cast<uint64_t>(days)))] =
        (rng() % 2) ? std::vector<WorkPeriod>{} : day();
  }
  return work_calendar_from(c, false);
}

TEST(WorkCalendar, WholeWeekCountEqualsDayByDayCount) {
  std::mt19937_64 rng(20240101);
  const int64_t first = day_of(at(2023, 6, 1));
  for (int round = 0; round < 60; ++round) {
    const WorkCalendar cal = random_valid_calendar(rng, first, 400);
    for (int k = 0; k < 40; ++k) {
      const int64_t a = first * kMinutesPerDay + static_cast<int64_t>(rng() % (400 * 1440));
      const int64_t b = a + static_cast<int64_t>(rng() % (120 * 1440)) - 20 * 1440;
      ASSERT_EQ(working_minutes_between(cal, a, b), working_minutes_between_by_day(cal, a, b)) << a << " " << b;
    }
  }
}

// Tables look positions up by the day, or by the week from their first day (long spans); both are run.
constexpr int64_t kByDay = INT64_MAX, kByWeek = 0;

TEST(WorkCalendar, TabulatedOperationsEqualTheDayWalks) {
  for (const int64_t weeks_from : {kByDay, kByWeek}) {
    std::mt19937_64 rng(77);
    const int64_t first = day_of(at(2024, 1, 1));
    int tabulated = 0;
    for (int round = 0; round < 40; ++round) {
      WorkCalendar cal = random_valid_calendar(rng, first - 30, 200);
      if (round % 5 == 4) cal.week[3].push_back({100, 50});  // irregular: walks only
      // A short table, so that walks start inside it and run out of it.
      const Both s(cal, first, first + 120, weeks_from);
      tabulated += s.prep.tabulated() ? 1 : 0;
      for (int k = 0; k < 60; ++k) {
        const int64_t t = (first - 20) * kMinutesPerDay + static_cast<int64_t>(rng() % (170 * 1440));
        const int64_t n = static_cast<int64_t>(rng() % 30'000) - 5'000;
        s.add(t, n);
        s.sub(t, n);
        s.fwd(t);
        s.back(t);
        s.count(t, t + n * 3);
        s.add(t, 0);
        s.add(t, 1);
        s.sub(t, 1);
      }
    }
    EXPECT_GE(tabulated, 25);  // most of them exercise the table
  }
}

// The conversion a pass makes between two direct tables of one unit that it has found to share a span.
int64_t work_on_shared(const PreparedCalendar::Positions& a, PreparedCalendar::Positions b, int64_t w, bool at_end) {
  b.shared_span = true;
  return a.weekly ? a.work_on_direct_in<PreparedCalendar::kMinutesPerWeek>(b, w, at_end, -1)
                  : a.work_on_direct_in<kMinutesPerDay>(b, w, at_end, -1);
}

// Every working position of a must name a working minute with that many working minutes before it, every
// covered minute must count what the day walks count, and a position's conversion into b over the same
// span must give what counting there gives.
void expect_positions_agree(const PreparedCalendar& a, const PreparedCalendar& b, const std::string& label) {
  const PreparedCalendar::Positions pa = a.positions(), pb = b.positions();
  const bool shared = a.direct() && b.direct() && pa.weekly == pb.weekly;
  for (int64_t w = 0; w < a.total(); ++w) {
    const int64_t s = pa.start_of(w);
    ASSERT_EQ(a.worked(s), w) << label << " " << w;
    ASSERT_EQ(a.between(s, s + 1), 1) << label << " " << w;
    ASSERT_EQ(pa.end_of(w + 1), s + 1) << label << " " << w;
    if (w > 0) {
      ASSERT_EQ(pa.inside_period(w), pa.end_of(w) == s) << label << " " << w;
    }
    ASSERT_EQ(pa.work_on(pb, w, false, -1), pb.work_of(s, -1)) << label << " " << w;
    ASSERT_EQ(pa.work_on(pb, w + 1, true, -1), pb.work_of(s + 1, -1)) << label << " " << w;
    if (shared) {
      ASSERT_EQ(work_on_shared(pa, pb, w, false), pb.work_of(s, -1)) << label << " " << w;
      ASSERT_EQ(work_on_shared(pa, pb, w + 1, true), pb.work_of(s + 1, -1)) << label << " " << w;
    }
  }
  const int64_t lo = a.positions().lo_stamp, hi = a.positions().hi_stamp;
  for (int64_t t = lo; t < hi; t += 7) {
    ASSERT_EQ(a.worked(t), working_minutes_between(a.calendar(), lo, t)) << label << " " << t;
  }
}

// Random calendars have idle days and days far shorter than others, so one step of the position table can
// hold the starts of several days or weeks. The tables start on every day of the week and end part way
// through a week; the second calendar is looked up by the day and by the week in turn (and by the day where
// its weeks have too many patterns).
TEST(WorkCalendar, TabulatedPositionsNameEveryWorkingMinute) {
  for (const int64_t weeks_from : {kByDay, kByWeek}) {
    std::mt19937_64 rng(4637);
    int checked = 0, by_week = 0;
    for (int round = 0; round < 42; ++round) {
      const int64_t first = day_of(at(2024, 1, 1)) + round % 7;
      const int64_t days = 140 + round % 11;
      const PreparedCalendar a(random_valid_calendar(rng, first, days), first, first + days - 1, weeks_from);
      const PreparedCalendar b(random_valid_calendar(rng, first, days), first, first + days - 1,
                               round % 2 ? weeks_from : kByDay + kByWeek - weeks_from);
      if (!a.tabulated()) continue;
      ++checked;
      by_week += a.by_week() ? 1 : 0;
      expect_positions_agree(a, b, std::to_string(weeks_from) + " round " + std::to_string(round));
    }
    EXPECT_GE(checked, 30);
    if (weeks_from == kByWeek) {
      EXPECT_GE(by_week, 20);
    } else {
      EXPECT_EQ(by_week, 0);
    }
  }
}

// A table whose last working minute ends at the end of its span: that end lies outside every table of the
// span, so it has no position on another, by either unit.
TEST(WorkCalendar, TheEndOfTheSpanHasNoPositionOnAnotherTable) {
  const int64_t first = day_of(at(2024, 1, 1));
  Calendar round_the_clock;
  for (auto& w : round_the_clock.week) w = {{0, 1440}};
  round_the_clock.exceptions[civil_from_days(first + 3)] = {};  // a holiday, so that it is tabulated
  for (const int64_t weeks_from : {kByDay, kByWeek}) {
    for (const int64_t days : {int64_t{70}, int64_t{68}}) {  // ending on a week's last day, and inside one
      const PreparedCalendar a(work_calendar_from(round_the_clock, false), first, first + days - 1, weeks_from);
      const PreparedCalendar b(work_calendar_from(test_support::standard_calendar(), false), first, first + days - 1,
                               weeks_from);
      ASSERT_TRUE(a.tabulated() && a.direct() && b.direct());
      const PreparedCalendar::Positions pa = a.positions(), pb = b.positions();
      ASSERT_EQ(pa.end_of(a.total()), pa.hi_stamp);
      EXPECT_EQ(pa.work_on(pb, a.total(), true, -1), -1);
      EXPECT_EQ(work_on_shared(pa, pb, a.total(), true), -1);
      EXPECT_EQ(work_on_shared(pa, pb, a.total() - 1, false), b.worked(pa.hi_stamp - 1));
      expect_positions_agree(a, b, "round the clock " + std::to_string(days));
    }
  }
}

// Weeks of one pattern, a few others, and a calendar whose every week differs, which would list its
// span again by the week: it is looked up by the day, and agrees all the same.
TEST(WorkCalendar, WeekPatternsDecideTheUnit) {
  const int64_t first = day_of(at(2024, 1, 3));
  Calendar busy;
  for (auto& w : busy.week) w = {{0, 1430}};
  for (int64_t d = 0; d < 420; d += 3) {
    busy.exceptions[civil_from_days(first + d)] = {{static_cast<uint16_t>(d % 50), static_cast<uint16_t>(1400 - d)}};
  }
  Calendar office = test_support::standard_calendar();
  for (int64_t d = 5; d < 420; d += 40) office.exceptions[civil_from_days(first + d)] = {};
  const PreparedCalendar a(work_calendar_from(busy, false), first, first + 419, kByWeek);
  const PreparedCalendar b(work_calendar_from(office, false), first, first + 419, kByWeek);
  ASSERT_TRUE(a.tabulated() && a.direct() && b.tabulated() && b.direct());
  EXPECT_FALSE(a.by_week());
  EXPECT_TRUE(b.by_week());
  expect_positions_agree(a, b, "by day into by week");
  expect_positions_agree(b, a, "by week into by day");
  for (const Calendar& c : {busy, office}) {
    const Both s(work_calendar_from(c, false), first, first + 419, kByWeek);
    for (int64_t t = first * kMinutesPerDay; t < (first + 430) * kMinutesPerDay; t += 997) {
      s.add(t, 20'000);
      s.sub(t, 20'000);
      s.fwd(t);
      s.back(t);
    }
  }
}

}  // namespace
}  // namespace norvo::cpm
