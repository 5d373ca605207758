#pragma once
// The engine's working-time calendar and its arithmetic on minute stamps.
//
// A minute stamp counts whole minutes since 1970-01-01 00:00 of the schedule's own local time; there is no
// time zone and every day has 1,440 minutes. Day d starts at stamp d * 1440; weekday 0 is Sunday.
//
// Periods of a day are used in the order the calendar lists them; they are neither sorted nor merged.
// A period that ends after 24:00 (the calendar text allows clock times up to 24:59) is cut at 24:00, and one
// that begins at or after 24:00 is left out: a period never reaches into the next day, so walking forwards,
// walking backwards and counting always agree about which minutes of a day are working time.
//
// Every operation is total: stamps or amounts whose results leave the 64-bit range saturate at its ends, and
// stamps beyond the representable date range (see stamp_in_range) are treated as plain minutes. The scheduling
// pass reports such results as its date-range error.
#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "norvo/model/calendar.hpp"
#include "norvo/text/datetime.hpp"

namespace norvo::cpm {

inline constexpr int64_t kMinutesPerDay = 1440;

// The stamps the engine can turn into date-times: those whose count of seconds still fits 64 bits.
inline constexpr int64_t kMaxStamp = std::numeric_limits<int64_t>::max() / 60;
inline constexpr int64_t kMinStamp = std::numeric_limits<int64_t>::min() / 60;
constexpr bool stamp_in_range(int64_t t) { return t >= kMinStamp && t <= kMaxStamp; }

// Bounds on the day walks, so that a calendar without working time in reach cannot stall a pass.
inline constexpr int64_t kWalkDays = 29'200;
inline constexpr int64_t kSnapForwardDays = 7'300;
inline constexpr int64_t kSnapBackwardDays = 7'301;

// Minutes of a day from start (included) to end (excluded).
struct WorkingPeriod {
  int64_t start = 0;
  int64_t end = 0;
  auto operator<=>(const WorkingPeriod&) const = default;
};

using WorkingDay = std::vector<WorkingPeriod>;

struct WorkCalendar {
  std::string name;                          // "24 Hour" for the continuous calendar
  std::array<WorkingDay, 7> week;            // index 0 = Sunday
  int64_t id = -1;                           // -1 for the continuous calendar
  std::map<int64_t, WorkingDay> exceptions;  // by day number (days since 1970-01-01); replaces the weekday
  std::array<int64_t, 7> day_minutes{};      // sum of (end - start) of each weekday's periods, as they stand
  bool has_work_time = false;                // some weekday has a period; false: all time is working time
  bool operator==(const WorkCalendar&) const = default;

  // The periods of day d: its exception when there is one (even an empty one), else its weekday's list.
  const WorkingDay& periods_of_day(int64_t day) const;
};

// Builds the engine calendar from a schedule calendar; exceptions are left out when ignore_exceptions is set.
WorkCalendar work_calendar_from(const Calendar& calendar, bool ignore_exceptions);

// "24 Hour": every weekday one period 00:00-24:00, id -1, no exceptions.
WorkCalendar continuous_calendar();

// Day number of a stamp (rounded towards minus infinity) and weekday of a day number (0 = Sunday).
constexpr int64_t day_of(int64_t t) {
  int64_t q = t / kMinutesPerDay;
  return (t % kMinutesPerDay < 0) ? q - 1 : q;
}
constexpr int weekday_of_day(int64_t day) {
  int64_t w = (day + 4) % 7;  // day 0, 1970-01-01, is a Thursday
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// The stamp n working minutes after t (n < 0 goes backwards). n = 0 gives t unchanged, even outside work.
// An amount that runs out exactly at a period's end gives that end.
int64_t add_working_minutes(const WorkCalendar& cal, int64_t t, int64_t n);
// The stamp n working minutes before t (n < 0 goes forwards). An amount that runs out at a period's start
// gives that start.
int64_t subtract_working_minutes(const WorkCalendar& cal, int64_t t, int64_t n);
// t when it lies inside a working period (a period's end is not inside), else the next period's start;
// t unchanged when no period starts within 7,300 days.
int64_t snap_forward_to_work(const WorkCalendar& cal, int64_t t);
// t when it lies after a period's start and not after its end, else the previous period's end; t unchanged
// when there is none within 7,301 days.
int64_t snap_backward_to_work(const WorkCalendar& cal, int64_t t);
// Working minutes from a to b; negative when b is before a.
int64_t working_minutes_between(const WorkCalendar& cal, int64_t a, int64_t b);

// The day-by-day count that working_minutes_between shortens with whole weeks for spans of 15 days or more.
// Kept public so that the two can be checked against each other.
int64_t working_minutes_between_by_day(const WorkCalendar& cal, int64_t a, int64_t b);

// Whole minutes from 1970-01-01 00:00:00 to the date-time, truncated towards zero (so 1969-12-31 23:59:30
// gives 0); saturates for years beyond any stamp.
int64_t datetime_to_minutes(const LocalDateTime& t);
// The date-time of a stamp, seconds zero. Defined for every stamp; the engine only shows those in range.
LocalDateTime minutes_to_datetime(int64_t t);

}  // namespace norvo::cpm
