/*
 * Checks two calculations: the table of hours per day by calendar id, and the value planned up to
 * a moment, summed over spans that accrue linearly between start and finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/analytics/planned_value.hpp"

namespace norvo::analytics {
namespace {

Calendar calendar(int64_t id, std::optional<double> hours) {
  Calendar c;
  c.id = id;
  c.hours_per_day = hours;
  return c;
}

// Missing, zero, negative and NaN hours all become 8. NaN needs its own case because it fails
// every ordering comparison, so a plain test for "zero or less" would let it through. Six records
// share five ids, hence five entries.
TEST(CalendarHoursPerDay, FallsBackToEightAndKeepsTheLaterOfOneId) {
  Schedule s;
  EXPECT_TRUE(calendar_hours_per_day(s).empty());
  s.calendars = {calendar(1, 10.0),
                 calendar(2, std::nullopt),
                 calendar(3, 0.0),
                 calendar(4, -2.0),
                 calendar(5, std::numeric_limits<double>::quiet_NaN()),
                 calendar(1, 7.5)};
  const HoursPerDayTable t = calendar_hours_per_day(s);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t.at(1), 7.5);
  for (int64_t id : {2, 3, 4, 5}) EXPECT_EQ(t.at(id), 8.0) << id;
}

TEST(PlannedValueAt, AccruesInCalendarMinutes) {
  const LocalDateTime start{2024, 3, 1, 0, 0, 0, 0};
  const LocalDateTime finish{2024, 3, 11, 0, 0, 0, 0};
  const std::vector<ValueSpan> ten_days = {{start, finish, 100.0}};
  // Two and a half of ten days have passed, 3600 of 14400 minutes, so a quarter of 100 is due.
  EXPECT_DOUBLE_EQ(planned_value_at(ten_days, {2024, 3, 3, 12, 0, 0, 0}), 25.0);
  EXPECT_EQ(planned_value_at(ten_days, start), 0.0);
  EXPECT_EQ(planned_value_at(ten_days, finish), 100.0);
  EXPECT_EQ(planned_value_at(ten_days, {2024, 2, 1, 0, 0, 0, 0}), 0.0);

  // Shorter than a whole minute: nothing until the finish, then everything.
  const std::vector<ValueSpan> short_span = {{{2024, 3, 1, 8, 0, 0, 0}, {2024, 3, 1, 8, 0, 40, 0}, 5.0}};
  EXPECT_EQ(planned_value_at(short_span, {2024, 3, 1, 8, 0, 20, 0}), 0.0);
  EXPECT_EQ(planned_value_at(short_span, {2024, 3, 1, 8, 0, 40, 0}), 5.0);

  // A finish before the start counts whole once reached; negative values add as they are.
  const std::vector<ValueSpan> mixed = {{finish, start, 7.0}, {start, finish, -100.0}, {start, finish, 40.0}};
  // Halfway through, the two regular spans give -50 and 20, and the reversed one its full 7, for a
  // total of -23.
  EXPECT_DOUBLE_EQ(planned_value_at(mixed, {2024, 3, 6, 0, 0, 0, 0}), 7.0 - 50.0 + 20.0);
  EXPECT_EQ(planned_value_at({}, start), 0.0);
}

}  // namespace
}  // namespace norvo::analytics
