#pragma once
// A WorkCalendar with a table of its working time over a span of days, so that the scheduling pass can add,
// subtract, snap and count in constant time instead of walking day by day.
//
// Every operation gives exactly what the WorkCalendar operation of the same name gives. The table answers
// for calendars whose lists are well formed (each period start < end, sorted, not overlapping) and for stamps
// inside its span; anything else goes to the day walks of calendar.hpp. Immutable once built.
#include <cstdint>
#include <vector>

#include "norvo/cpm/calendar.hpp"

namespace norvo::cpm {

class PreparedCalendar {
 public:
  PreparedCalendar() = default;
  // From this many days on, a table looks positions up week by week (see Unit below).
  static constexpr int64_t kWeeksFromDays = 30'000;
  // Tabulates the days first_day..last_day (both included) when the calendar allows it, in weeks when
  // they are at least weeks_from_days.
  PreparedCalendar(WorkCalendar calendar, int64_t first_day, int64_t last_day,
                   int64_t weeks_from_days = kWeeksFromDays);

  const WorkCalendar& calendar() const { return cal_; }
  bool tabulated() const { return mode_ == Mode::Table; }
  // True when every minute is working time: the operations are plain arithmetic.
  bool plain() const { return mode_ == Mode::Plain; }

  int64_t add(int64_t t, int64_t n) const;
  int64_t subtract(int64_t t, int64_t n) const;
  int64_t snap_forward(int64_t t) const;
  int64_t snap_backward(int64_t t) const;
  int64_t between(int64_t a, int64_t b) const;

  // Working-time coordinates, for callers that chain many operations. When direct() holds, no day-walk
  // bound can be reached inside the table, so for stamps t the table covers and 0 <= w < total():
  //   add(t, n) = end_of(worked(t) + n)          (n > 0, worked(t) + n <= total())
  //   subtract(t, n) = start_of(worked(t) - n)   (n > 0, worked(t) >= n)
  //   snap_forward(t) = start_of(worked(t))      (worked(t) < total())
  //   snap_backward(t) = end_of(worked(t))       (worked(t) > 0)
  //   between(a, b) = worked(b) - worked(a)
  // and worked(start_of(w)) = w, worked(end_of(w)) = w.
  bool direct() const { return direct_; }
  // The largest amount the coordinates above add or subtract exactly in a table longer than the day walks
  // (beyond it a walk may stop short); unlimited in a shorter one.
  int64_t reach() const { return reach_; }
  bool covers(int64_t t) const { return t >= lo_stamp_ && t < hi_stamp_; }
  // True when the table looks positions up week by week rather than day by day.
  bool by_week() const { return weekly_; }
  // The units a table looks positions up in.
  static constexpr int64_t kMinutesPerWeek = 7 * kMinutesPerDay;
  int64_t total() const { return total_; }
  int64_t worked(int64_t t) const { return positions().worked(t); }
  int64_t start_of(int64_t w) const { return positions().start_of(w); }
  int64_t end_of(int64_t w) const { return positions().end_of(w); }

  // The average working minutes of a calendar day (at least 1), for sizing spans of days.
  static int64_t minutes_per_day(const WorkCalendar& calendar);

 private:
  enum class Mode : uint8_t { Walk, Plain, Table };
  // The span is looked up in units of a day, or of a week from the table's first day when it is long: the
  // lookups of a long span then read one small entry per week instead of one per day, which keeps them in
  // the processor's caches. Per unit, the working minutes before it and the place of its list: for a day
  // the list of its periods (before_), for a week the list of its days' lists (week_before_, the working
  // minutes before each of its 10,081 minutes). A calendar with more patterns of weeks than
  // kMaxWeekEntries lists is looked up by the day.
  struct Unit {
    uint32_t cum;     // working minutes from the table's start to the unit
    uint32_t before;  // offset of its list
  };
  // The most entries the patterns' lists may take, about 20 patterns of five-day weeks: a calendar whose
  // weeks differ more would list much of its span again.
  static constexpr size_t kMaxWeekEntries = size_t{1} << 18;
  // Lists the weeks when their patterns fit kMaxWeekEntries; false leaves the table as it was.
  bool tabulate_weeks(const std::vector<uint32_t>& day_cum, const std::vector<std::pair<uint32_t, uint32_t>>& day_list);
  // Marks the bucket of the last working minute crowded (see Step).
  void crowd_last_bucket();

  struct WorkDay {
    uint32_t cum;     // working minutes from the table's start to the day
    int32_t day;      // days after the table's first day
    uint32_t minute;  // offset into minute_ of the day's list
  };
  struct Minute {
    int64_t stamp;
    int64_t day;
  };

  Minute minute_at(int64_t w) const {  // the w-th working minute of the table (0 <= w < total)
    const Bucket& b = bucket_[static_cast<size_t>(w >> shift_)];
    uint32_t cum = b.cum, minute = b.minute;
    int32_t day_offset = b.day;
    if (w >= int64_t{b.next_cum}) {  // the bucket reaches into later work days
      size_t j = b.index + 1;
      while (int64_t{work_days_[j + 1].cum} <= w) ++j;
      cum = work_days_[j].cum;
      minute = work_days_[j].minute;
      day_offset = work_days_[j].day;
    }
    const int64_t day = first_day_ + day_offset;
    return {day * kMinutesPerDay + minute_[minute + static_cast<size_t>(w - cum)], day};
  }
  // Per 2^shift working minutes: the work day holding the first of them (a copy of its WorkDay, its place in
  // work_days_ and the working minutes before the next work day).
  struct Bucket {
    uint32_t cum;
    int32_t day;
    uint32_t minute;
    uint32_t next_cum;
    uint32_t index;
  };

  // Per bucket of 2^shift working minutes, for start_of: the unit holding the first of them, as the working
  // minutes before it, its first minute from the table's start, and the place in the unit minute list
  // (minute_ for days, week_minute_ for weeks) of working minute 0 were the unit's list to reach back that
  // far. A minute of bucket k lies in entry k's unit or, from the start of entry k + 1's unit on, in that
  // unit, unless the bucket also holds the start of a unit between those two: then the top bit of entry
  // k + 1's count is set and the bucket goes to minute_at. So is the bucket of the table's last working
  // minute, whose end may be the end of the span: the lookups that place the end of a minute need no test
  // of their own for it.
  struct Step {
    uint32_t cum;
    int32_t base;
    int32_t minute;
    uint32_t unit;  // the unit's place in units_ (base in units)
  };
  static constexpr uint32_t kCrowded = uint32_t{1} << 31;

  WorkCalendar cal_;
  Mode mode_ = Mode::Walk;
  bool direct_ = false;
  int64_t reach_ = INT64_MAX;
  int64_t first_day_ = 0;
  int64_t lo_stamp_ = 0;
  int64_t hi_stamp_ = 0;
  int64_t total_ = 0;
  int shift_ = 0;       // of bucket_, and of step_ for days
  int step_shift_ = 0;  // of step_
  bool weekly_ = false;
  // For every distinct list of periods: the working minutes before each minute of the day (1,441 entries),
  // and the minute of the day of each of its working minutes.
  std::vector<uint16_t> before_;
  std::vector<uint16_t> minute_;
  std::vector<Unit> units_;            // per day of the span and one more for its end, or per week
  std::vector<uint16_t> week_before_;  // per pattern of weeks: the working minutes before each minute,
  std::vector<uint16_t> week_minute_;  // and the minute of the week of each working minute
  std::vector<WorkDay> work_days_;     // the days with work, and one more for the end
  std::vector<Bucket> bucket_;
  std::vector<Step> step_;

 public:
  // The fields the coordinates above read, gathered in one small record: a pass that dates many activities
  // keeps one per calendar side by side. Valid while the calendar lives and is not moved.
  //
  // The lookups that divide a stamp into units come in two forms: with the unit as a constant (worked_in,
  // work_of_in, work_on_in: a day or a week, as the table is built), for loops that know it, and without
  // (worked, work_of, work_on), which read the table's own. Every table of one network steps alike (see
  // CpmNetwork::by_week), so a pass chooses its unit once and its loops carry no test of it.
  struct Positions {
    int64_t lo_stamp = 0;
    int64_t hi_stamp = 0;
    int64_t total = 0;
    const Unit* units = nullptr;
    const uint16_t* before = nullptr;  // before_ or week_before_
    const Step* step = nullptr;
    const uint16_t* minute = nullptr;  // minute_ or week_minute_
    const PreparedCalendar* owner = nullptr;
    int shift = 0;
    bool direct = false;
    bool weekly = false;  // the units are weeks
    // Set by a pass: direct, over the same stamps as every other table of the pass that is direct.
    bool shared_span = false;

    bool covers(int64_t t) const { return t >= lo_stamp && t < hi_stamp; }
    template <int64_t kUnit>
    int64_t worked_in(int64_t t) const {                            // working minutes from the table's start up to t
      const uint64_t offset = static_cast<uint64_t>(t - lo_stamp);  // t is covered: not negative
      const uint64_t k = offset / kUnit;
      const Unit& entry = units[k];
      return int64_t{entry.cum} + before[entry.before + (offset - k * kUnit)];
    }
    int64_t worked(int64_t t) const { return weekly ? worked_in<kMinutesPerWeek>(t) : worked_in<kMinutesPerDay>(t); }
    int64_t start_of(int64_t w) const {  // the start of working minute w (0 <= w < total)
      const Step* s = step + static_cast<size_t>(w >> shift);
      const uint32_t next = s[1].cum;
      if (next >= kCrowded) [[unlikely]]
        return owner->minute_at(w).stamp;
      // Either unit is about as likely, so the choice is an index rather than a branch.
      const Step& unit = s[w >= int64_t{next}];
      return lo_stamp + unit.base + minute[static_cast<size_t>(unit.minute + w)];
    }
    int64_t end_of(int64_t w) const { return start_of(w - 1) + 1; }  // the end of working minute w - 1
    // Whether working minute w - 1 ends where minute w starts (0 < w < total): start_of(w) == end_of(w), the
    // two dates of position w being one. Two minutes of one unit in one step are told apart in its minute
    // list alone.
    [[gnu::always_inline]] bool inside_period(int64_t w) const {
      const Step* s = step + static_cast<size_t>(w >> shift);
      const uint32_t next = s[1].cum;
      if (next < kCrowded && w != int64_t{next} && ((w - 1) >> shift) == (w >> shift)) [[likely]] {
        const uint16_t* m = minute + (s[w > int64_t{next}].minute + w);
        return m[0] == m[-1] + 1;
      }
      return start_of(w) == end_of(w);
    }
    // Asks for the table entry start_of(w) reads, for a w that may be any value.
    void prefetch_start_of(int64_t w) const {
      if (static_cast<uint64_t>(w) < static_cast<uint64_t>(total)) {
        __builtin_prefetch(&step[static_cast<size_t>(w >> shift)]);
        __builtin_prefetch(&step[static_cast<size_t>(w >> shift) + 1].minute);
      }
    }
    // to.work_of(at_end ? end_of(w) : start_of(w), unknown), for calendars tabulated over one span in units
    // of kUnit minutes: the unit and the minute in it come from this table's step and minute lists and go
    // straight into the other table, without the stamp's division into units.
    template <int64_t kUnit>
    [[gnu::always_inline]] int64_t work_on_in(const Positions& to, int64_t w, bool at_end, int64_t unknown) const {
      return work_on_listed<kUnit, false, true>(to, w, at_end, unknown, unknown);
    }
    // work_on_in from a position of this table, which is direct (a position the pass dated on it): when
    // to.shared_span holds, this table shares to's span too. Where the lists cannot tell, the stamp decides,
    // or with kByStamp = false the caller: the value is then by_stamp.
    template <int64_t kUnit, bool kByStamp = true>
    [[gnu::always_inline]] int64_t work_on_direct_in(const Positions& to, int64_t w, bool at_end, int64_t unknown,
                                                     int64_t by_stamp = 0) const {
      return work_on_listed<kUnit, true, kByStamp>(to, w, at_end, unknown, by_stamp);
    }
    // The body of both: over one span the lists give the position, except in a crowded bucket (the last
    // bucket among them, whose end may be the span's end), where the stamp does.
    template <int64_t kUnit, bool kDirect, bool kByStamp>
    [[gnu::always_inline]] int64_t work_on_listed(const Positions& to, int64_t w, bool at_end, int64_t unknown,
                                                  int64_t by_stamp) const {
      const int64_t v = w - at_end;
      if constexpr (!kDirect) {
        if (!(to.shared_span & shared_span) && (!to.direct || to.lo_stamp != lo_stamp || to.hi_stamp != hi_stamp))
            [[unlikely]] {
          return work_on_by_stamp<kUnit>(to, v, at_end, unknown);
        }
      }
      const Step* s = step + static_cast<size_t>(v >> shift);
      const uint32_t next = s[1].cum;
      if ((kDirect && !to.shared_span) || next >= kCrowded) [[unlikely]] {
        if constexpr (kByStamp) return work_on_by_stamp<kUnit>(to, v, at_end, unknown);
        return by_stamp;
      }
      const Step* const later = s + 1;
      const Step& unit = *(v >= int64_t{next} ? later : s);
      // The unit holding the start of minute v; at the end of its last minute its whole list counts.
      const int64_t m = minute[static_cast<size_t>(unit.minute + v)] + int64_t{at_end};
      const Unit& entry = to.units[unit.unit];
      return int64_t{entry.cum} + to.before[entry.before + static_cast<size_t>(m)];
    }
    // work_on_in through the stamp of minute v's start (+ at_end), out of line: the rare cases of
    // work_on_in, so that a caller's common path needs few registers.
    template <int64_t kUnit>
    [[gnu::noinline]] int64_t work_on_by_stamp(const Positions& to, int64_t v, bool at_end, int64_t unknown) const {
      return to.work_of_in<kUnit>(start_of(v) + at_end, unknown);
    }
    int64_t work_on(const Positions& to, int64_t w, bool at_end, int64_t unknown) const {
      if (to.weekly != weekly) return to.work_of(start_of(w - at_end) + at_end, unknown);
      return weekly ? work_on_in<kMinutesPerWeek>(to, w, at_end, unknown)
                    : work_on_in<kMinutesPerDay>(to, w, at_end, unknown);
    }
    // worked(t) when the table answers for t directly, else unknown.
    template <int64_t kUnit>
    int64_t work_of_in(int64_t t, int64_t unknown) const {
      return direct && covers(t) ? worked_in<kUnit>(t) : unknown;
    }
    int64_t work_of(int64_t t, int64_t unknown) const { return direct && covers(t) ? worked(t) : unknown; }
  };
  Positions positions() const {
    return Positions{lo_stamp_,
                     hi_stamp_,
                     total_,
                     units_.data(),
                     weekly_ ? week_before_.data() : before_.data(),
                     step_.data(),
                     weekly_ ? week_minute_.data() : minute_.data(),
                     this,
                     step_shift_,
                     direct_,
                     weekly_};
  }
};

}  // namespace norvo::cpm
