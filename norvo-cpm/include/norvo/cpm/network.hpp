#pragma once
// The activity network of one project, prepared once and dated any number of times.
//
// prepare_network does everything of a scheduling pass that does not depend on durations: the work
// calendars (tabulated over the span the project can reach), the calendar of every activity, the kept
// relationships as predecessor and successor lists, the visiting order, the activities a relationship loop
// excludes, the position of every activity id and the whole warning list. Between the edits at the end of this
// file a CpmNetwork does not change and may be shared by any number of threads, each dating it with a CpmPass
// of its own (pass.hpp).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "norvo/cpm/options.hpp"
#include "norvo/cpm/prepared_calendar.hpp"
#include "norvo/cpm/warnings.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::cpm {

// A working-time position that a calendar cannot give directly.
inline constexpr int64_t kUnknownWork = INT64_MIN;

// Activity id to a duration in hours that replaces the activity's remaining duration.
using DurationOverrides = std::unordered_map<int64_t, double>;

// A dated constraint that acts on the passes (ALAP, unknown and undated constraints are left out).
struct NetworkConstraint {
  ConstraintKind kind = ConstraintKind::StartOn;
  int64_t date = 0;
  int64_t work = 0;  // the date in the working time of the activity's calendar, or kUnknownWork
};

// What the dated constraints of an activity allow its dates from working positions alone, in the working
// positions of its calendar (NetworkConstraint::work), worked out with those positions. Each pass reads one
// half: the early dates' fields come first, the late dates' after them.
struct ConstraintBounds {
  // Early dates: the latest start position of the start-on and start-on-or-after constraints and the latest
  // finish position of the finish-on and finish-on-or-after ones (-1 where there is none), the earliest of
  // the latter (INT64_MAX where there is none), and whether positions cannot tell (a mandatory date, or a
  // date of those kinds without a position).
  int64_t early_start = -1;
  int64_t early_finish = -1;
  int64_t early_finish_least = INT64_MAX;
  bool early_unknown = false;
  // Late dates: the earliest and latest start positions of the start-on, start-on-or-before and mandatory
  // start constraints (INT64_MAX and INT64_MIN where there is none), the earliest finish position of the
  // finish-on, finish-on-or-before and mandatory finish ones (INT64_MAX where there is none), and whether
  // positions cannot tell (a date of those kinds without a position).
  int64_t late_start = INT64_MAX;
  int64_t late_start_most = INT64_MIN;
  int64_t late_finish = INT64_MAX;
  bool late_unknown = false;
};

struct NetworkActivity {
  int64_t id = 0;
  ActivityKind kind = ActivityKind::Task;
  uint32_t calendar = 0;  // index into CpmNetwork::calendars
  bool completed = false;
  bool has_actual_start = false;
  bool has_actual_finish = false;
  int64_t actual_start = 0;
  int64_t actual_finish = 0;
  uint8_t constraint_count = 0;  // primary first
  NetworkConstraint constraints[2];
  int64_t duration = 0;       // minutes, with the overrides given to prepare_network
  uint8_t alap_count = 0;     // its As-Late-As-Possible constraints, which the passes ignore
  uint8_t unknown_count = 0;  // likewise its unrecognised ones

  bool milestone() const { return kind == ActivityKind::StartMilestone || kind == ActivityKind::FinishMilestone; }
};

// One kept relationship.
struct NetworkLink {
  int64_t lag = 0;           // minutes; negative for a lead
  uint32_t predecessor = 0;  // network positions
  uint32_t successor = 0;
  uint32_t lag_calendar = 0;  // index into CpmNetwork::calendars
  uint32_t pair = 0;          // the (predecessor, successor) pair it belongs to
  uint32_t index = 0;         // its place in CpmNetwork::links
  RelationshipKind kind = RelationshipKind::FS;
  uint8_t calendars = 0;  // NetworkLinkCalendars flags
};

// How a link's lag calendar relates to the calendars of its two activities.
enum NetworkLinkCalendars : uint8_t {
  kLagOnPredecessorCalendar = 1,
  kLagOnSuccessorCalendar = 2,
  // Both of the above, and the lag is at most kShortLag either way; or no lag between work on one calendar,
  // whatever the lag calendar.
  kLagShortOnOneCalendar = 4,
};

// A lag no working-time table can span (a table holds under 2^28 working minutes), small enough that adding
// it to kUnknownWork cannot reach a working position.
inline constexpr int64_t kShortLag = int64_t{1} << 40;

// Per-activity flags of CpmNetwork::state.
enum NetworkState : uint8_t {
  kStateCompleted = 1,
  kStateStarted = 2,       // has an actual start
  kStateActualFinish = 4,  // has an actual finish
  kStateScheduled = 8,     // not excluded by a relationship loop
  kStateConstrained = 16,  // has a constraint that acts on the passes
  kStateStartMilestone = 32,
  kStateFinishMilestone = 64,
  // Completed, under retained logic, with a predecessor that is not completed: work finished out of
  // sequence. It stays in both passes as work with nothing left (dated from its unfinished predecessors and
  // bounding them in turn); its late dates and floats are not shown.
  kStateHeldInLogic = 128,
};

// No position: an id that is not in the list, an entry left out.
inline constexpr uint32_t kNoPosition = UINT32_MAX;

// Id to position in a list (an activity's in the network, a record's in its table): a table over the ids'
// range where the ids lie close together (as one P6 project's do); else, where they lie in clusters far
// apart (the projects of one export, each numbered where the database stood when it was made), a table per
// page of ids that holds any; else the ids in order, searched. Of two equal ids, the later position.
class PositionIndex {
 public:
  void build(const std::vector<NetworkActivity>& activities);
  // ids[i] is at position i.
  void build(std::span<const int64_t> ids);
  std::optional<uint32_t> find(int64_t id) const {
    const uint64_t at = static_cast<uint64_t>(id) - static_cast<uint64_t>(low_);
    if (form_ == Form::Dense) {
      if (at >= dense_.size() || dense_[at] == kAbsent) return std::nullopt;
      return dense_[at];
    }
    if (form_ == Form::Paged) {
      const uint64_t page = at >> page_bits_;
      if (page >= page_of_.size() || page_of_[page] == kAbsent) return std::nullopt;
      const uint32_t v = dense_[(size_t{page_of_[page]} << page_bits_) + (at & ((uint64_t{1} << page_bits_) - 1))];
      if (v == kAbsent) return std::nullopt;
      return v;
    }
    auto it = std::lower_bound(ids_.begin(), ids_.end(), id,
                               [](const std::pair<int64_t, uint32_t>& e, int64_t v) { return e.first < v; });
    if (it == ids_.end() || it->first != id) return std::nullopt;
    return it->second;
  }

 private:
  static constexpr uint32_t kAbsent = UINT32_MAX;
  enum class Form : uint8_t { Dense, Paged, Sorted };
  Form form_ = Form::Dense;
  int64_t low_ = 0;
  int page_bits_ = 0;
  std::vector<uint32_t> dense_;    // per id - low_, its position or kAbsent; paged, the pages one after another
  std::vector<uint32_t> page_of_;  // paged: per page of ids from low_, its place among the pages or kAbsent
  std::vector<std::pair<int64_t, uint32_t>> ids_;  // sorted: each id once, ascending, with its position
};

struct CpmNetwork {
  int64_t project_id = 0;
  CpmOptions options;
  // One entry per schedule calendar in schedule order, then the continuous fallback. Calendars no activity
  // or lag uses are left as empty placeholders, and so are those with the same working time as an earlier
  // calendar: their activities and lags use that one.
  std::vector<PreparedCalendar> calendars;
  bool by_week = false;  // the calendars' tables look positions up by the week (all alike), else by the day
  uint32_t project_calendar = 0;
  std::vector<NetworkActivity> activities;  // network order: the schedule's activity order
  std::vector<NetworkLink> links;           // the schedule's relationship order
  std::vector<double> link_lag_hrs;         // per link, the lag as stored
  // The same links grouped by successor (each activity's predecessor list) and by predecessor (its successor
  // list), each group in relationship order, so that the passes read them in sequence. Pairs are numbered
  // in the order of out_links.
  std::vector<NetworkLink> in_links;  // links into activity i: in_links[pred_begin[i] .. pred_begin[i + 1])
  std::vector<uint32_t> pred_begin;
  std::vector<NetworkLink> out_links;  // links out of activity i: out_links[succ_begin[i] .. succ_begin[i + 1])
  std::vector<uint32_t> succ_begin;
  // The successor lists without the links to completed or excluded activities, but with those from work
  // that is not completed to work held in logic (kStateHeldInLogic): those the backward pass reads.
  std::vector<NetworkLink> back_links;  // back_links[back_begin[i] .. back_begin[i + 1])
  std::vector<uint32_t> back_begin;
  // Visiting order: every activity after its predecessors, the lowest position first among those ready,
  // so that a pass reads the arrays nearly in sequence. Holds exactly the scheduled activities.
  std::vector<uint32_t> order;
  // Completed work that is not held in logic has its actual dates whatever the durations: the passes date it
  // once each from settled_dates, before the loops, and their loops visit the rest of the order (live_order).
  struct SettledDates {
    int64_t start = 0, finish = 0;            // stamps
    int64_t work_start = 0, work_finish = 0;  // their working positions, where the passes count in them
  };
  std::vector<uint32_t> settled;  // in visiting order
  std::vector<SettledDates> settled_dates;
  // What the range check of every pass would find among them: the latest finish (kSettledNone where there is
  // none) and the first listed whose dates lie outside the supported range (UINT32_MAX where none does).
  static constexpr int64_t kSettledNone = INT64_MIN;
  int64_t settled_finish = kSettledNone;
  uint32_t settled_out_of_range = UINT32_MAX;
  std::vector<uint32_t> live_order;
  // The loops' view of live_order, one record per visit read in sequence: the activity, its calendar and its
  // range of links (in_links forwards, in live_order; back_links backwards, in reverse).
  struct Visit {
    uint32_t activity = 0;
    uint32_t calendar = 0;
    uint32_t link_begin = 0, link_end = 0;
  };
  std::vector<Visit> forward_visits, backward_visits;
  // Per activity, its place in the order of first visits by levels (those ready first, then those they make
  // ready, and so on): the order a result lists its links in and names the first date out of range by.
  std::vector<uint32_t> listing_rank;
  std::vector<uint8_t> scheduled;     // per activity: 0 when a relationship loop excludes it
  std::vector<uint32_t> calendar_of;  // per activity, its calendar (as in activities)
  std::vector<uint8_t> state;         // per activity, NetworkState flags
  // Per activity, the bounds of its constraints (NetworkActivity::constraints) once their positions are
  // known: kept apart from the activities' records, so that the passes read them from a short array.
  std::vector<ConstraintBounds> bounds;
  std::vector<int64_t> work_data_date;      // per calendar, the data date in its working time (or kUnknownWork)
  std::vector<int64_t> work_project_start;  // per calendar, likewise the project start
  std::vector<uint32_t> result_links;       // the links a result lists, in its order, as places in in_links
  uint32_t pair_count = 0;
  // The largest duration or lag the passes may count in working positions (PreparedCalendar::reach of the
  // calendars that count so), and the largest lag either way: a pass with a longer one dates by stamps.
  int64_t position_reach = INT64_MAX;
  int64_t longest_lag = 0;
  std::vector<CpmWarning> warnings;  // every warning of a pass over this network, in result order
  PositionIndex positions;           // activity id to position; of two equal ids the later

  size_t size() const { return activities.size(); }
  std::optional<uint32_t> position_of(int64_t activity_id) const;
  // The activities' durations as prepared, in network order: the starting point for re-dating.
  std::vector<int64_t> durations() const;
  // The duration in minutes that hours give the activity at a position (milestones always 0).
  int64_t duration_minutes(uint32_t position, double hours) const;
};

// Prepares the project's network. Reads the schedule only; never fails.
CpmNetwork prepare_network(const Schedule& schedule, int64_t project_id, const CpmOptions& options,
                           const DurationOverrides* duration_overrides = nullptr);

// Edits of a prepared network, for planners that try one change at a time. After an edit, passes over the
// network give what schedule_project gives for the schedule with the same change made (the warnings too);
// edit a network only while no pass runs over it. Both run in time linear in the network's size.

// The kind and lag of the kept link net.links[link] (its copies in in_links and out_links, its lag as stored
// and its calendar flags follow). Refused when the pair already has another link of that kind. Relationships
// that prepare_network dropped as repeats of one (predecessor, successor, kind) stay dropped.
Status set_link(CpmNetwork& net, uint32_t link, RelationshipKind kind, double lag_hrs);

// The constraints of the activity at a position, as the schedule's primary and secondary constraints.
Status set_constraints(CpmNetwork& net, uint32_t position, const std::optional<Constraint>& primary,
                       const std::optional<Constraint>& secondary);

}  // namespace norvo::cpm
