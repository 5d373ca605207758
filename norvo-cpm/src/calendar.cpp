/*
 * Turns imported calendars into working periods per weekday and per exception day, and counts
 * working time on them in minutes from 1970. The day walks rely on a day's periods standing in
 * ascending order without overlap. Where a calendar has no work time or a stamp is out of range,
 * the arithmetic uses plain minutes and the snaps return the stamp unchanged.
 */
#include "norvo/cpm/calendar.hpp"

#include <algorithm>

#include "saturating.hpp"

namespace norvo::cpm {
namespace {

// Exceptions this far out can never be reached by a stamp in range; they are left out so that their day
// numbers cannot overflow.
constexpr int64_t kFarYear = 1'000'000'000'000;

// Cuts at midnight: 1320 to 1560 becomes 1320 to 1440, and the part cut off does not move to the
// next day.
WorkingDay widen(const std::vector<WorkPeriod>& periods) {
  WorkingDay out;
  out.reserve(periods.size());
  for (const WorkPeriod& p : periods) {
    if (p.start_min >= kMinutesPerDay) continue;  // wholly after 24:00
    out.push_back({p.start_min, std::min<int64_t>(p.end_min, kMinutesPerDay)});
  }
  return out;
}

int64_t length_of(const WorkingDay& day) {
  int64_t sum = 0;
  for (const WorkingPeriod& p : day) sum = sat::add(sum, p.end - p.start);
  return sum;
}

// Working minutes of day d that fall inside [a, b].
int64_t overlap_of_day(const WorkCalendar& cal, int64_t d, int64_t a, int64_t b) {
  const int64_t base = d * kMinutesPerDay;
  int64_t sum = 0;
  for (const WorkingPeriod& p : cal.periods_of_day(d)) {
    const int64_t lo = std::max(base + p.start, a);
    const int64_t hi = std::min(base + p.end, b);
    if (hi > lo) sum = sat::add(sum, hi - lo);
  }
  return sum;
}

}  // namespace

// An exception replaces its weekday's periods as a whole, so an empty list makes the day
// non-working.
const WorkingDay& WorkCalendar::periods_of_day(int64_t day) const {
  if (!exceptions.empty()) {
    auto it = exceptions.find(day);
    if (it != exceptions.end()) return it->second;
  }
  return week[static_cast<size_t>(weekday_of_day(day))];
}

WorkCalendar work_calendar_from(const Calendar& calendar, bool ignore_exceptions) {
  WorkCalendar out;
  out.name = calendar.name;
  out.id = calendar.id;
  for (size_t w = 0; w < 7; ++w) {
    out.week[w] = widen(calendar.week[w]);
    out.day_minutes[w] = length_of(out.week[w]);
    // Only the week decides this: without weekly work time the arithmetic below counts plain
    // minutes, whatever the exceptions hold.
    if (!out.week[w].empty()) out.has_work_time = true;
  }
  if (!ignore_exceptions) {
    for (const auto& [date, periods] : calendar.exceptions) {
      if (date.year > kFarYear || date.year < -kFarYear) continue;
      out.exceptions.insert_or_assign(days_from_civil(date), widen(periods));
    }
  }
  return out;
}

WorkCalendar continuous_calendar() {
  WorkCalendar out;
  out.name = "24 Hour";
  out.id = -1;
  for (size_t w = 0; w < 7; ++w) {
    out.week[w] = {{0, kMinutesPerDay}};
    out.day_minutes[w] = kMinutesPerDay;
  }
  out.has_work_time = true;
  return out;
}

// Uses up n period by period. With work from 08:00 to 12:00 and 13:00 to 17:00, 120 minutes from
// 11:00 take 60 up to 12:00 and end at 14:00. An amount that just fills a period stops at its end:
// 60 minutes from 11:00 give 12:00, not 13:00.
int64_t add_working_minutes(const WorkCalendar& cal, int64_t t, int64_t n) {
  if (n == 0) return t;
  if (n < 0) return subtract_working_minutes(cal, t, sat::neg(n));
  if (!cal.has_work_time || !stamp_in_range(t)) return sat::add(t, n);
  const int64_t d0 = day_of(t);
  for (int64_t d = d0; d < d0 + kWalkDays; ++d) {
    const int64_t base = d * kMinutesPerDay;
    for (const WorkingPeriod& p : cal.periods_of_day(d)) {
      const int64_t from = std::max(t, base + p.start);
      const int64_t to = base + p.end;
      if (from < to) {
        if (to - from >= n) return from + n;
        n -= to - from;
        t = to;
      }
    }
    // Matters only when the walk runs out: the rest of n is then added as plain minutes from the
    // end of the last day walked.
    t = std::max(t, base + kMinutesPerDay);
  }
  return sat::add(t, n);
}

// The mirror walk, last period first: on the same day, 120 minutes back from 14:00 end at 11:00,
// while 60 end at 13:00, not at 12:00.
int64_t subtract_working_minutes(const WorkCalendar& cal, int64_t t, int64_t n) {
  if (n == 0) return t;
  if (n < 0) return add_working_minutes(cal, t, sat::neg(n));
  if (!cal.has_work_time || !stamp_in_range(t)) return sat::sub(t, n);
  const int64_t d0 = day_of(t);
  for (int64_t d = d0; d > d0 - kWalkDays; --d) {
    const int64_t base = d * kMinutesPerDay;
    const WorkingDay& day = cal.periods_of_day(d);
    for (auto it = day.rbegin(); it != day.rend(); ++it) {
      const int64_t to = std::min(t, base + it->end);
      const int64_t from = base + it->start;
      if (from < to) {
        if (to - from >= n) return to - n;
        n -= to - from;
        t = from;
      }
    }
    t = std::min(t, base);
  }
  return sat::sub(t, n);
}

// A stamp on a period's end counts as outside it and moves to the next start; one inside or on a
// start stays. If no work is found within kSnapForwardDays, t comes back unchanged.
int64_t snap_forward_to_work(const WorkCalendar& cal, int64_t t) {
  if (!cal.has_work_time || !stamp_in_range(t)) return t;
  const int64_t d0 = day_of(t);
  for (int64_t d = d0; d < d0 + kSnapForwardDays; ++d) {
    const int64_t base = d * kMinutesPerDay;
    for (const WorkingPeriod& p : cal.periods_of_day(d)) {
      if (t < base + p.end) return std::max(t, base + p.start);
    }
  }
  return t;
}

// Here a period's start is the outside edge: with work from Monday to Friday, Monday's start goes
// back to Friday's end.
int64_t snap_backward_to_work(const WorkCalendar& cal, int64_t t) {
  if (!cal.has_work_time || !stamp_in_range(t)) return t;
  const int64_t d0 = day_of(t);
  for (int64_t d = d0; d > d0 - kSnapBackwardDays; --d) {
    const int64_t base = d * kMinutesPerDay;
    const WorkingDay& day = cal.periods_of_day(d);
    for (auto it = day.rbegin(); it != day.rend(); ++it) {
      if (base + it->start < t) return std::min(t, base + it->end);
    }
  }
  return t;
}

int64_t working_minutes_between_by_day(const WorkCalendar& cal, int64_t a, int64_t b) {
  if (a == b) return 0;
  if (b < a) return sat::neg(working_minutes_between_by_day(cal, b, a));
  if (!cal.has_work_time || !stamp_in_range(a) || !stamp_in_range(b)) return sat::sub(b, a);
  int64_t sum = 0;
  for (int64_t d = day_of(a), db = day_of(b); d <= db; ++d) sum = sat::add(sum, overlap_of_day(cal, d, a, b));
  return sum;
}

int64_t working_minutes_between(const WorkCalendar& cal, int64_t a, int64_t b) {
  if (a == b) return 0;
  if (b < a) return sat::neg(working_minutes_between(cal, b, a));
  if (!cal.has_work_time || !stamp_in_range(a) || !stamp_in_range(b)) return sat::sub(b, a);
  const int64_t da = day_of(a);
  const int64_t db = day_of(b);
  // The split below needs two different end days; on a single day it would count the overlap twice
  // and make m -1.
  if (db - da <= 14) return working_minutes_between_by_day(cal, a, b);

  int64_t sum = sat::add(overlap_of_day(cal, da, a, b), overlap_of_day(cal, db, a, b));
  // The whole days strictly between the end days: 20 of them count as two full weeks and the six
  // weekdays from da + 1.
  const int64_t m = db - da - 1;
  int64_t week_sum = 0;
  for (int64_t v : cal.day_minutes) week_sum = sat::add(week_sum, v);
  sum = sat::add(sum, sat::mul(m / 7, week_sum));
  const int first = weekday_of_day(da + 1);
  for (int64_t k = 0; k < m % 7; ++k) sum = sat::add(sum, cal.day_minutes[static_cast<size_t>((first + k) % 7)]);
  // The weekly sums took these days at their weekday's length, so each is corrected by the
  // difference: a holiday on a 480-minute weekday adds -480. The end days stay out because
  // overlap_of_day has already read their exceptions.
  for (auto it = cal.exceptions.lower_bound(da + 1); it != cal.exceptions.end() && it->first <= db - 1; ++it) {
    sum =
        sat::add(sum, sat::sub(length_of(it->second), cal.day_minutes[static_cast<size_t>(weekday_of_day(it->first))]));
  }
  return sum;
}

// Half a minute before and half a minute after the start of 1970 both give 0: 23:59:30 first
// counts as -1 and is then lifted.
int64_t datetime_to_minutes(const LocalDateTime& t) {
  // A year this large has no stamp; 10^13 years of minutes still fit in 64 bits.
  constexpr int64_t kYearLimit = 10'000'000'000'000;
  if (t.year > kYearLimit) return sat::kMax;
  if (t.year < -kYearLimit) return sat::kMin;
  int64_t m =
      days_from_civil(t.year, t.month, t.day) * kMinutesPerDay + int64_t{t.hour} * 60 + t.minute + t.second / 60;
  // The count runs towards zero: before 1970 any seconds left over lift it to the next whole minute.
  if (m < 0 && (t.second % 60 != 0 || t.nanosecond != 0)) m += 1;
  return m;
}

LocalDateTime minutes_to_datetime(int64_t t) {
  const int64_t day = day_of(t);
  int64_t rest = t % kMinutesPerDay;
  // The remainder of a negative stamp is negative: -1 becomes 1439, which is 23:59.
  if (rest < 0) rest += kMinutesPerDay;
  const LocalDate d = civil_from_days(day);
  return LocalDateTime{d.year, d.month, d.day, static_cast<uint8_t>(rest / 60), static_cast<uint8_t>(rest % 60), 0, 0};
}

}  // namespace norvo::cpm
