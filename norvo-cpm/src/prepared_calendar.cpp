#include "norvo/cpm/prepared_calendar.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "saturating.hpp"

namespace norvo::cpm {
namespace {

// The most days one table holds (about 270 years); longer spans walk beyond it.
constexpr int64_t kMaxTableDays = 100'000;
// Offsets into a table, a week past its last day included, stay below 2^28 minutes, and so fit 32 bits.
static_assert((kMaxTableDays + 7) * kMinutesPerDay < (int64_t{1} << 28));

bool well_formed(const WorkingDay& day) {
  int64_t last_end = 0;
  for (const WorkingPeriod& p : day) {
    if (p.start < last_end || p.start >= p.end || p.end > kMinutesPerDay) return false;
    last_end = p.end;
  }
  return true;
}

bool whole_day(const WorkingDay& day) { return day.size() == 1 && day[0].start == 0 && day[0].end == kMinutesPerDay; }

}  // namespace

int64_t PreparedCalendar::minutes_per_day(const WorkCalendar& calendar) {
  if (!calendar.has_work_time) return kMinutesPerDay;
  int64_t week = 0;
  for (int64_t v : calendar.day_minutes) week = sat::add(week, v);
  return std::max<int64_t>(1, week / 7);
}

PreparedCalendar::PreparedCalendar(WorkCalendar calendar, int64_t first_day, int64_t last_day, int64_t weeks_from_days)
    : cal_(std::move(calendar)) {
  if (!cal_.has_work_time) {
    mode_ = Mode::Plain;
    return;
  }
  bool all_day = true;
  bool regular = true;
  for (const WorkingDay& day : cal_.week) {
    all_day = all_day && whole_day(day);
    regular = regular && well_formed(day);
  }
  for (const auto& [d, day] : cal_.exceptions) all_day = all_day && whole_day(day);
  if (all_day) {
    mode_ = Mode::Plain;
    return;
  }

  first_day = std::max(first_day, day_of(kMinStamp) + 1);
  last_day = std::min({last_day, day_of(kMaxStamp) - 1, first_day + kMaxTableDays - 1});
  if (!regular || last_day < first_day) return;
  auto first_ex = cal_.exceptions.lower_bound(first_day);
  auto end_ex = cal_.exceptions.upper_bound(last_day);
  for (auto it = first_ex; it != end_ex; ++it) {
    if (!well_formed(it->second)) return;
  }

  // One entry per distinct list of periods.
  std::map<WorkingDay, std::pair<uint32_t, uint32_t>> tables;
  auto table_of = [this, &tables](const WorkingDay& day) {
    auto [it, inserted] = tables.try_emplace(day, 0, 0);
    if (inserted) {
      it->second = {static_cast<uint32_t>(before_.size()), static_cast<uint32_t>(minute_.size())};
      const size_t at = before_.size();
      before_.resize(at + kMinutesPerDay + 1, 0);
      uint16_t worked = 0;
      size_t next = 0;
      for (int64_t m = 0; m <= kMinutesPerDay; ++m) {
        before_[at + static_cast<size_t>(m)] = worked;
        while (next < day.size() && day[next].end <= m) ++next;
        if (m < kMinutesPerDay && next < day.size() && day[next].start <= m) {
          minute_.push_back(static_cast<uint16_t>(m));
          ++worked;
        }
      }
    }
    return it->second;
  };

  const size_t days = static_cast<size_t>(last_day - first_day + 1);
  first_day_ = first_day;
  lo_stamp_ = first_day * kMinutesPerDay;
  hi_stamp_ = (last_day + 1) * kMinutesPerDay;
  // Per day of the span and one more for its end: the working minutes before it, and its list.
  std::vector<uint32_t> day_cum(days + 1);
  std::vector<std::pair<uint32_t, uint32_t>> day_list(days);
  int weekday = weekday_of_day(first_day);
  auto ex = first_ex;
  int64_t cum = 0;
  int64_t gap = 0, longest_gap = 0;
  for (size_t i = 0; i < days; ++i) {
    const int64_t d = first_day + static_cast<int64_t>(i);
    const WorkingDay* list = &cal_.week[static_cast<size_t>(weekday)];
    if (ex != end_ex && ex->first == d) {
      list = &ex->second;
      ++ex;
    }
    const auto [before, minute] = table_of(*list);
    day_cum[i] = static_cast<uint32_t>(cum);
    day_list[i] = {before, minute};
    const int64_t length = before_[before + kMinutesPerDay];
    if (length > 0) {
      work_days_.push_back(WorkDay{static_cast<uint32_t>(cum), static_cast<int32_t>(i), minute});
      gap = 0;
    } else {
      longest_gap = std::max(longest_gap, ++gap);
    }
    cum += length;
    weekday = weekday == 6 ? 0 : weekday + 1;
  }
  day_cum[days] = static_cast<uint32_t>(cum);
  work_days_.push_back(WorkDay{static_cast<uint32_t>(cum), static_cast<int32_t>(days), 0});
  total_ = cum;

  // About one bucket per work day.
  const int64_t work_days = static_cast<int64_t>(work_days_.size()) - 1;
  const int64_t average = work_days > 0 ? std::max<int64_t>(1, total_ / work_days) : 1;
  shift_ = 0;
  while ((int64_t{2} << shift_) <= average) ++shift_;
  const size_t buckets = static_cast<size_t>(total_ >> shift_) + 1;
  bucket_.resize(buckets);
  size_t j = 0;
  for (size_t k = 0; k < buckets; ++k) {
    const int64_t w = static_cast<int64_t>(k) << shift_;
    while (j + 1 < work_days_.size() && int64_t{work_days_[j + 1].cum} <= w) ++j;
    const WorkDay& wd = work_days_[j];
    const uint32_t next = j + 1 < work_days_.size() ? work_days_[j + 1].cum : wd.cum;
    bucket_[k] = Bucket{wd.cum, wd.day, wd.minute, next, static_cast<uint32_t>(j)};
  }
  if (static_cast<int64_t>(days) < weeks_from_days || !tabulate_weeks(day_cum, day_list)) {
    units_.resize(days + 1);
    for (size_t i = 0; i < days; ++i) units_[i] = Unit{day_cum[i], day_list[i].first};
    units_[days] = Unit{day_cum[days], 0};
    // The stamps of the span fit 32 bits (at most kMaxTableDays days), and so do the places in minute_
    // less the working minutes before a day; the counts stay below kCrowded (under 2^28 working minutes).
    step_shift_ = shift_;
    step_.resize(buckets + 1);
    for (size_t k = 0; k <= buckets; ++k) {
      const size_t jk = k < buckets ? bucket_[k].index : work_days_.size() - 1;
      const WorkDay& wd = work_days_[jk];
      step_[k] = Step{wd.cum, static_cast<int32_t>(int64_t{wd.day} * kMinutesPerDay),
                      static_cast<int32_t>(int64_t{wd.minute} - int64_t{wd.cum}), static_cast<uint32_t>(wd.day)};
      if (k > 0 && jk > bucket_[k - 1].index + 1) step_[k].cum |= kCrowded;
    }
    crowd_last_bucket();
  }
  mode_ = Mode::Table;
  // Without a run of idle days as long as the snaps search, the snaps' bounds can never be reached. Inside
  // a table shorter than the add and subtract walks neither can theirs; in a longer one, not by an amount
  // below the fewest working minutes of any run of walk days, less one day's.
  direct_ = longest_gap + 1 < kSnapForwardDays;
  if (static_cast<int64_t>(days) >= kWalkDays) {
    int64_t fewest = INT64_MAX;
    for (size_t d = 0; d + static_cast<size_t>(kWalkDays) <= days; ++d) {
      fewest = std::min<int64_t>(fewest, int64_t{day_cum[d + static_cast<size_t>(kWalkDays)]} - day_cum[d]);
    }
    reach_ = std::max<int64_t>(0, fewest - kMinutesPerDay);
  }
}

void PreparedCalendar::crowd_last_bucket() {
  if (total_ == 0) return;
  for (size_t k = static_cast<size_t>((total_ - 1) >> step_shift_) + 1; k < step_.size(); ++k) step_[k].cum |= kCrowded;
}

bool PreparedCalendar::tabulate_weeks(const std::vector<uint32_t>& day_cum,
                                      const std::vector<std::pair<uint32_t, uint32_t>>& day_list) {
  const size_t days = day_list.size();
  const size_t weeks = (days + 6) / 7;
  // Per distinct pattern of a week's lists (its days' places in before_, and past the span's end a day
  // without work): the week's list of working minutes before each minute, and of the minute of each
  // working minute, each once.
  std::map<std::array<uint32_t, 7>, std::pair<uint32_t, uint32_t>> lists;
  std::vector<uint32_t> week_minute_at(weeks);  // per week, the place of its minutes in week_minute_
  std::vector<uint32_t> work_weeks;             // the weeks with work
  units_.resize(weeks);
  for (size_t k = 0; k < weeks; ++k) {
    std::array<uint32_t, 7> pattern{};
    std::array<uint32_t, 7> minutes{};
    std::array<uint32_t, 8> cum{};
    for (size_t d = 0; d < 7; ++d) {
      const size_t i = k * 7 + d;
      if (i < days) {
        pattern[d] = day_list[i].first;
        minutes[d] = day_list[i].second;
        cum[d + 1] = cum[d] + before_[day_list[i].first + kMinutesPerDay];
      } else {
        pattern[d] = UINT32_MAX;  // after the span: no work
        cum[d + 1] = cum[d];
      }
    }
    auto [it, inserted] = lists.try_emplace(pattern, 0, 0);
    if (inserted) {
      if (week_before_.size() + week_minute_.size() + kMinutesPerWeek + 1 + cum[7] > kMaxWeekEntries) {
        units_.clear();
        week_before_.clear();
        week_minute_.clear();
        return false;
      }
      it->second = {static_cast<uint32_t>(week_before_.size()), static_cast<uint32_t>(week_minute_.size())};
      for (size_t d = 0; d < 7; ++d) {
        for (size_t m = 0; m < static_cast<size_t>(kMinutesPerDay); ++m) {
          const uint32_t before = pattern[d] == UINT32_MAX ? 0 : before_[pattern[d] + m];
          week_before_.push_back(static_cast<uint16_t>(cum[d] + before));
        }
        for (uint32_t x = 0; x < cum[d + 1] - cum[d]; ++x) {
          week_minute_.push_back(static_cast<uint16_t>(d * kMinutesPerDay + minute_[minutes[d] + x]));
        }
      }
      week_before_.push_back(static_cast<uint16_t>(cum[7]));
    }
    units_[k] = Unit{day_cum[k * 7], it->second.first};
    week_minute_at[k] = it->second.second;
    if (cum[7] > 0) work_weeks.push_back(static_cast<uint32_t>(k));
  }

  // Buckets of at most half a work week's average, so that a week shorter than a bucket, which crowds it,
  // is rare. The counts stay below kCrowded (under 2^28 working minutes); the stamps of the span and the
  // places in week_minute_ less the working minutes before a week fit 32 bits.
  const int64_t per_week =
      work_weeks.empty() ? 1 : std::max<int64_t>(1, total_ / static_cast<int64_t>(work_weeks.size()) / 2);
  step_shift_ = 0;
  while ((int64_t{2} << step_shift_) <= per_week) ++step_shift_;
  const size_t buckets = static_cast<size_t>(total_ >> step_shift_) + 1;
  step_.resize(buckets + 1);
  size_t at = 0, last_at = 0;  // places in work_weeks; one past them for the end
  for (size_t k = 0; k <= buckets; ++k) {
    if (k < buckets) {
      const int64_t w = static_cast<int64_t>(k) << step_shift_;
      while (at + 1 < work_weeks.size() && int64_t{units_[work_weeks[at + 1]].cum} <= w) ++at;
    } else {
      at = work_weeks.size();
    }
    if (at < work_weeks.size()) {
      const uint32_t week = work_weeks[at];
      step_[k] = Step{units_[week].cum, static_cast<int32_t>(int64_t{week} * kMinutesPerWeek),
                      static_cast<int32_t>(int64_t{week_minute_at[week]} - int64_t{units_[week].cum}), week};
    } else {
      step_[k] = Step{static_cast<uint32_t>(total_), 0, 0, 0};
    }
    if (k > 0 && at > last_at + 1) step_[k].cum |= kCrowded;
    last_at = at;
  }
  crowd_last_bucket();
  weekly_ = true;
  return true;
}

int64_t PreparedCalendar::add(int64_t t, int64_t n) const {
  if (n == 0) return t;
  if (mode_ == Mode::Plain) return sat::add(t, n);
  if (mode_ == Mode::Table) {
    if (n < 0) {
      if (n != sat::kMin) return subtract(t, -n);
    } else if (covers(t)) {
      const int64_t w = worked(t);
      if (n <= total_ - w) {
        const Minute last = minute_at(w + n - 1);
        if (last.day - day_of(t) < kWalkDays) return last.stamp + 1;
      }
    }
  }
  return add_working_minutes(cal_, t, n);
}

int64_t PreparedCalendar::subtract(int64_t t, int64_t n) const {
  if (n == 0) return t;
  if (mode_ == Mode::Plain) return sat::sub(t, n);
  if (mode_ == Mode::Table) {
    if (n < 0) {
      if (n != sat::kMin) return add(t, -n);
    } else if (covers(t)) {
      const int64_t w = worked(t);
      if (n <= w) {
        const Minute first = minute_at(w - n);
        if (day_of(t) - first.day < kWalkDays) return first.stamp;
      }
    }
  }
  return subtract_working_minutes(cal_, t, n);
}

int64_t PreparedCalendar::snap_forward(int64_t t) const {
  if (mode_ == Mode::Plain) return t;
  if (mode_ == Mode::Table && covers(t)) {
    const int64_t w = worked(t);
    if (w < total_) {
      const Minute next = minute_at(w);
      return next.day - day_of(t) < kSnapForwardDays ? next.stamp : t;
    }
  }
  return snap_forward_to_work(cal_, t);
}

int64_t PreparedCalendar::snap_backward(int64_t t) const {
  if (mode_ == Mode::Plain) return t;
  if (mode_ == Mode::Table && covers(t)) {
    const int64_t w = worked(t);
    if (w > 0) {
      const Minute previous = minute_at(w - 1);
      return day_of(t) - previous.day < kSnapBackwardDays ? previous.stamp + 1 : t;
    }
  }
  return snap_backward_to_work(cal_, t);
}

int64_t PreparedCalendar::between(int64_t a, int64_t b) const {
  if (mode_ == Mode::Plain) return a <= b ? sat::sub(b, a) : sat::neg(sat::sub(a, b));
  if (mode_ == Mode::Table && covers(a) && covers(b)) return worked(b) - worked(a);
  return working_minutes_between(cal_, a, b);
}

}  // namespace norvo::cpm
