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
  // Tabulates the days first_day..last_day (both included) when the calendar allows it.
  PreparedCalendar(WorkCalendar calendar, int64_t first_day, int64_t last_day);

  const WorkCalendar& calendar() const { return cal_; }
  bool tabulated() const { return mode_ == Mode::Table; }
  // True when every minute is working time: the operations are plain arithmetic.
  bool plain() const { return mode_ == Mode::Plain; }

  int64_t add(int64_t t, int64_t n) const;
  int64_t subtract(int64_t t, int64_t n) const;
  int64_t snap_forward(int64_t t) const;
  int64_t snap_backward(int64_t t) const;
  int64_t between(int64_t a, int64_t b) const;

  // The average working minutes of a calendar day (at least 1), for sizing spans of days.
  static int64_t minutes_per_day(const WorkCalendar& calendar);

 private:
  enum class Mode : uint8_t { Walk, Plain, Table };
  struct Span {
    uint32_t first = 0;
    uint32_t count = 0;
  };
  struct Period {
    int32_t start = 0;
    int32_t end = 0;
  };
  struct Minute {
    int64_t stamp;
    int64_t day;
  };

  bool in_table(int64_t t) const { return t >= lo_stamp_ && t < hi_stamp_; }
  int64_t worked_before(int64_t t) const;  // working minutes from the table's start up to t
  Minute minute_at(int64_t w) const;       // the w-th working minute of the table (0 <= w < total)

  WorkCalendar cal_;
  Mode mode_ = Mode::Walk;
  int64_t first_day_ = 0;
  int64_t lo_stamp_ = 0;
  int64_t hi_stamp_ = 0;
  int64_t total_ = 0;
  int shift_ = 0;
  std::vector<Period> pool_;         // the periods of every distinct list
  std::vector<Span> lists_;          // 0..6 the weekdays, then one per exception in the span
  std::vector<uint32_t> day_list_;   // per day of the span
  std::vector<int64_t> day_cum_;     // working minutes before each day; one more entry for the end
  std::vector<int32_t> work_day_;    // the days with work, as offsets into the span
  std::vector<int64_t> work_cum_;    // working minutes before each of them; one more entry for the end
  std::vector<uint32_t> bucket_;     // per 2^shift working minutes: the first work day reaching into them
};

}  // namespace norvo::cpm
