#include "norvo/analytics/critical_paths.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "position_groups.hpp"

namespace norvo::analytics {

namespace {

// The flags of an activity's row, without its texts.
struct RowFlags {
  bool critical = false;
  bool near_critical = false;
  bool p6_critical = false;
};

RowFlags row_flags(const CriticalIndex& index, const Activity& a, const cpm::CpmActivityResult* r, double hpd) {
  RowFlags flags;
  if (r) {
    flags.critical = r->critical;
    if (r->total_float_hrs) {
      const double tf = *r->total_float_hrs;
      flags.near_critical =
          tf > index.critical_float_hrs && tf <= index.critical_float_hrs + hpd * index.near_critical_days;
    }
  }
  flags.p6_critical =
      a.status != ActivityStatus::Completed && a.total_float_hrs && *a.total_float_hrs <= index.critical_float_hrs;
  return flags;
}

// Activities and engine results are records of many cache lines, read a few fields at a time: the
// passes over them ask for the fields of the record this far ahead while they read the current one.
constexpr size_t kReadAhead = 16;

template <typename T>
void read_ahead(const T* field) {
  __builtin_prefetch(field);
}

// Per position: its value, when it has one.
struct Floats {
  std::vector<double> value;
  std::vector<uint8_t> known;
};

// Float to a target: the least sum of positive link slacks over any chain from an activity to the
// target. A predecessor is expanded only once all its successors among the target's ancestors are.
void float_to_target(uint32_t target, const LinkGroups& incoming, const std::vector<cpm::CpmLinkResult>& links,
                     const std::vector<uint32_t>& predecessor, Floats& floats) {
  const size_t count = floats.value.size();
  std::vector<uint32_t> pending(count, 0);
  std::vector<uint32_t> queue{target};
  {
    std::vector<uint8_t> expanded(count, 0);
    expanded[target] = 1;
    for (size_t head = 0; head < queue.size(); ++head)
      for (const uint32_t link : incoming.of(queue[head])) {
        const uint32_t p = predecessor[link];
        ++pending[p];
        if (!expanded[p]) {
          expanded[p] = 1;
          queue.push_back(p);
        }
      }
  }
  floats.value[target] = 0.0;
  floats.known[target] = 1;
  std::vector<uint8_t> done(count, 0);
  queue.assign(1, target);
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t a = queue[head];
    if (done[a]) continue;
    done[a] = 1;
    const double here = floats.value[a];
    for (const uint32_t link : incoming.of(a)) {
      const uint32_t p = predecessor[link];
      const double candidate = std::max(links[link].slack_hrs, 0.0) + here;
      if (!floats.known[p]) {
        floats.known[p] = 1;
        floats.value[p] = candidate;
      } else {
        floats.value[p] = std::min(floats.value[p], candidate);
      }
      if (--pending[p] == 0) queue.push_back(p);
    }
  }
  for (size_t p = 0; p < count; ++p)
    if (floats.known[p] && !std::isfinite(floats.value[p])) floats.known[p] = 0;
}

struct Seed {
  double value = 0.0;
  int64_t id = 0;
  uint32_t position = kNoPosition;  // none for a target outside the project
};

// Hands out the seeds by ascending float, then id, sorting only as far as they are taken: a walk that
// stops after a few paths leaves most of them unsorted.
class SeedOrder {
 public:
  explicit SeedOrder(std::vector<Seed> seeds) : seeds_(std::move(seeds)) {}
  const Seed* next() {
    if (taken_ == sorted_) {
      if (taken_ == seeds_.size()) return nullptr;
      const size_t block = std::min(seeds_.size() - sorted_, std::max<size_t>(kFirstBlock, sorted_));
      const auto first = seeds_.begin() + static_cast<std::ptrdiff_t>(sorted_);
      const auto last = first + static_cast<std::ptrdiff_t>(block);
      if (last != seeds_.end()) std::nth_element(first, last, seeds_.end(), less);
      std::sort(first, last, less);
      sorted_ += block;
    }
    return &seeds_[taken_++];
  }

 private:
  static constexpr size_t kFirstBlock = 256;
  static bool less(const Seed& x, const Seed& y) { return x.value != y.value ? x.value < y.value : x.id < y.id; }
  std::vector<Seed> seeds_;
  size_t taken_ = 0;
  size_t sorted_ = 0;
};

}  // namespace

const cpm::CpmActivityResult* CriticalIndex::result_of(int64_t activity_id) const {
  const std::optional<uint32_t> at = results_aligned ? positions.find(activity_id) : result_positions.find(activity_id);
  return at ? &results[*at] : nullptr;
}

CriticalIndex build_critical_index(const Schedule& schedule, int64_t project_id,
                                   const std::vector<cpm::CpmActivityResult>& results, double near_critical_days) {
  CriticalIndex index;
  const Project* project = find_project(schedule, project_id);
  // Hours per day by calendar, the later of equal ids; the project's calendar for an activity without one.
  std::vector<int64_t> ids;
  std::vector<double> calendar_hours;
  ids.reserve(schedule.calendars.size());
  calendar_hours.reserve(schedule.calendars.size());
  for (const Calendar& calendar : schedule.calendars) {
    ids.push_back(calendar.id);
    calendar_hours.push_back(calendar_day_hours(calendar));
  }
  cpm::PositionIndex calendars;
  calendars.build(ids);
  double default_hours = 8.0;
  if (project && project->default_calendar_id)
    if (const std::optional<uint32_t> c = calendars.find(*project->default_calendar_id))
      default_hours = calendar_hours[*c];

  // One read of each activity, checking on the way that the engine answered them in the same order.
  index.activities.reserve(schedule.activities.size());
  index.ids.reserve(schedule.activities.size());
  index.hours_per_day.reserve(schedule.activities.size());
  bool aligned = true;
  std::optional<int64_t> last_calendar;
  double last_hours = default_hours;
  const size_t total = schedule.activities.size();
  for (size_t k = 0; k < total; ++k) {
    if (k + kReadAhead < total) {
      read_ahead(&schedule.activities[k + kReadAhead].project_id);
      read_ahead(&schedule.activities[k + kReadAhead].calendar_id);
    }
    if (k + kReadAhead < results.size()) read_ahead(&results[k + kReadAhead].activity_id);
    const Activity& a = schedule.activities[k];
    if (a.project_id != project_id) continue;
    const size_t position = index.ids.size();
    aligned = aligned && position < results.size() && results[position].activity_id == a.id;
    index.activities.push_back(&a);
    index.ids.push_back(a.id);
    // Runs of activities share a calendar: the last one found is looked up again only when it changes.
    if (a.calendar_id != last_calendar) {
      last_calendar = a.calendar_id;
      last_hours = default_hours;
      if (a.calendar_id)
        if (const std::optional<uint32_t> c = calendars.find(*a.calendar_id)) last_hours = calendar_hours[*c];
    }
    index.hours_per_day.push_back(last_hours);
  }
  index.positions.build(index.ids);
  index.results = results;
  index.results_aligned = aligned && results.size() == index.ids.size();
  if (!index.results_aligned) {
    ids.clear();
    ids.reserve(results.size());
    for (const cpm::CpmActivityResult& r : results) ids.push_back(r.activity_id);
    index.result_positions.build(ids);
  }

  ids.clear();
  for (const WbsNode& node : schedule.wbs) ids.push_back(node.id);
  index.wbs_positions.build(ids);
  index.wbs = &schedule.wbs;
  index.critical_float_hrs = project && project->critical_float_hrs ? *project->critical_float_hrs : 0.0;
  index.near_critical_days = near_critical_days;
  return index;
}

std::optional<CriticalActivityRow> build_activity_row(const CriticalIndex& index, int64_t activity_id,
                                                      std::optional<double> float_to_target_hrs,
                                                      std::optional<uint64_t> path) {
  const std::optional<uint32_t> position = index.position_of(activity_id);
  if (!position) return std::nullopt;
  const Activity& a = *index.activities[*position];
  const double hpd = index.hours_per_day[*position];
  const cpm::CpmActivityResult* r = index.result_at(*position);
  const RowFlags flags = row_flags(index, a, r, hpd);

  CriticalActivityRow row;
  row.id = a.id;
  row.code = a.code;
  row.name = a.name;
  if (a.wbs_id) {
    if (const std::optional<uint32_t> w = index.wbs_positions.find(*a.wbs_id)) {
      const WbsNode& node = (*index.wbs)[*w];
      row.wbs = node.code + " " + node.name;
    }
  }
  row.kind = a.kind;
  row.status = a.status;
  row.start = a.actual_start ? a.actual_start : (r ? r->early_start : std::nullopt);
  row.finish = a.actual_finish ? a.actual_finish : (r ? r->early_finish : std::nullopt);
  if (r) {
    row.late_start = r->late_start;
    row.late_finish = r->late_finish;
    if (r->total_float_hrs) row.total_float_days = *r->total_float_hrs / hpd;
  }
  row.critical = flags.critical;
  row.near_critical = flags.near_critical;
  row.remaining_days = a.remaining_duration_hrs / hpd;
  if (a.total_float_hrs) row.p6_total_float_days = *a.total_float_hrs / hpd;
  if (float_to_target_hrs) row.float_to_target_days = *float_to_target_hrs / hpd;
  row.path = path;
  row.p6_critical = flags.p6_critical;
  return row;
}

namespace {

// What the pass over the engine's answers gathers per position.
constexpr uint8_t kIncomplete = 1, kNearCritical = 2;

struct AnswerPass {
  std::vector<uint8_t> state;        // kIncomplete, kNearCritical
  std::vector<uint32_t> incomplete;  // positions, in the engine's order
  std::vector<uint32_t> milestones;  // positions, in schedule order
  Floats floats;
  std::vector<Seed> seeds;
};

// Asks for the fields the answer pass reads of answer i, kReadAhead answers before it gets there.
void read_ahead_answer(const CriticalIndex& index, const std::vector<cpm::CpmActivityResult>& answers, size_t i) {
  if (i + kReadAhead >= answers.size()) return;
  const cpm::CpmActivityResult& ahead = answers[i + kReadAhead];
  read_ahead(&ahead.total_float_hrs);
  read_ahead(&ahead.scheduled);
  if (index.results_aligned) {
    read_ahead(&index.activities[i + kReadAhead]->kind);
    read_ahead(&index.activities[i + kReadAhead]->total_float_hrs);
  }
}

void count_agreement(const RowFlags& flags, PathAgreement& agreement) {
  if (flags.critical && flags.p6_critical)
    ++agreement.both;
  else if (flags.critical)
    ++agreement.norvo_only;
  else if (flags.p6_critical)
    ++agreement.p6_only;
  else
    ++agreement.neither;
}

// One pass over the engine's answers: the scheduled activities that are not completed, each id once in
// the engine's order, with their counts, their near-critical flags and, to the finish, their floats.
// The milestones are gathered on the way when the answers stand in schedule order.
AnswerPass pass_over_answers(const CriticalIndex& index, const cpm::CpmResult& result, bool to_finish,
                             CriticalPathResult& out) {
  const size_t count = index.activities.size();
  const std::vector<cpm::CpmActivityResult>& answers = result.activities;
  AnswerPass pass{
      std::vector<uint8_t>(count, 0), {}, {}, {std::vector<double>(count, 0.0), std::vector<uint8_t>(count, 0)}, {}};
  pass.incomplete.reserve(answers.size());
  if (to_finish) pass.seeds.reserve(answers.size());
  if (!index.results_aligned)
    for (uint32_t p = 0; p < count; ++p)
      if (is_milestone(index.activities[p]->kind)) pass.milestones.push_back(p);
  for (size_t i = 0; i < answers.size(); ++i) {
    read_ahead_answer(index, answers, i);
    const cpm::CpmActivityResult& answer = answers[i];
    if (index.results_aligned && is_milestone(index.activities[i]->kind))
      pass.milestones.push_back(static_cast<uint32_t>(i));
    if (!answer.scheduled) continue;
    const std::optional<uint32_t> at = index.position_of(index.results_aligned ? index.ids[i] : answer.activity_id);
    if (!at || pass.state[*at]) continue;
    const uint32_t p = *at;
    const Activity& a = *index.activities[p];
    if (a.status == ActivityStatus::Completed) continue;
    pass.state[p] = kIncomplete;
    pass.incomplete.push_back(p);
    const cpm::CpmActivityResult* r = index.result_at(p);
    const RowFlags flags = row_flags(index, a, r, index.hours_per_day[p]);
    out.critical_count += flags.critical;
    if (flags.near_critical) {
      ++out.near_critical_count;
      pass.state[p] |= kNearCritical;
    }
    count_agreement(flags, out.agreement);
    if (to_finish && r && r->total_float_hrs && std::isfinite(*r->total_float_hrs)) {
      pass.floats.value[p] = *r->total_float_hrs;
      pass.floats.known[p] = 1;
      pass.seeds.push_back({*r->total_float_hrs, index.ids[p], p});
    }
  }
  out.incomplete_count = pass.incomplete.size();
  return pass;
}

// The engine's links with the positions of both ends, and those between two incomplete activities
// grouped by successor and by predecessor.
struct LinkEnds {
  std::vector<uint32_t> predecessor, successor;
  LinkGroups incoming, outgoing;
};

LinkEnds links_between_incomplete(const CriticalIndex& index, const std::vector<cpm::CpmLinkResult>& links,
                                  const std::vector<uint8_t>& state) {
  const size_t count = index.activities.size();
  LinkEnds ends;
  ends.predecessor.resize(links.size());
  ends.successor.resize(links.size());
  std::vector<uint8_t> between(links.size(), 0);
  for (size_t i = 0; i < links.size(); ++i) {
    const uint32_t p = index.position_of(links[i].predecessor_id).value_or(kNoPosition);
    const uint32_t s = index.position_of(links[i].successor_id).value_or(kNoPosition);
    ends.predecessor[i] = p;
    ends.successor[i] = s;
    between[i] = p != kNoPosition && s != kNoPosition && (state[p] & kIncomplete) && (state[s] & kIncomplete);
  }
  ends.incoming =
      group_links(links.size(), count, [&](size_t i) { return between[i] ? ends.successor[i] : kNoPosition; });
  ends.outgoing =
      group_links(links.size(), count, [&](size_t i) { return between[i] ? ends.predecessor[i] : kNoPosition; });
  return ends;
}

// The paths and who is on them: path_of[p] is the path of position p (0: on no path), row_ids the ids
// of every member with its position, the target outside the project at kNoPosition.
struct PathWalk {
  std::vector<uint32_t> path_of;
  std::vector<std::pair<int64_t, uint32_t>> row_ids;
};

// The path of a target that is not an activity of the project: the target alone, at its float.
CriticalPath outside_target_path(const CriticalIndex& index, const Seed& seed, uint64_t number) {
  CriticalPath path;
  path.index = number;
  path.activity_ids.push_back(seed.id);
  if (const cpm::CpmActivityResult* r = index.result_of(seed.id)) {
    path.start = r->early_start;
    path.finish = r->early_finish;
  }
  path.float_days = seed.value / 8.0;
  return path;
}

// Members of the path grown from a seed: the neighbours over driving links at the seed's float,
// breadth first, in the order reached.
void grow_path(const Seed& seed, uint32_t number, const std::vector<cpm::CpmLinkResult>& links, const LinkEnds& ends,
               const Floats& floats, std::vector<uint32_t>& path_of, std::vector<uint32_t>& members) {
  path_of[seed.position] = number;
  members.assign(1, seed.position);
  auto consider = [&](uint32_t neighbour, const cpm::CpmLinkResult& link) {
    if (path_of[neighbour] || !link.driving) return;
    if (!floats.known[neighbour] || !(std::fabs(floats.value[neighbour] - seed.value) < 0.05)) return;
    path_of[neighbour] = number;
    members.push_back(neighbour);
  };
  for (size_t head = 0; head < members.size(); ++head) {
    const uint32_t a = members[head];
    for (const uint32_t link : ends.incoming.of(a)) consider(ends.predecessor[link], links[link]);
    for (const uint32_t link : ends.outgoing.of(a)) consider(ends.successor[link], links[link]);
  }
}

// A path's span and its members by early start (none first), then id.
void order_members(const CriticalIndex& index, const std::vector<uint32_t>& members, CriticalPath& path,
                   std::vector<std::pair<int64_t, uint32_t>>& row_ids) {
  struct Member {
    std::optional<LocalDateTime> start;
    int64_t id;
  };
  std::vector<Member> sorted;
  sorted.reserve(members.size());
  for (const uint32_t p : members) {
    row_ids.emplace_back(index.ids[p], p);
    const cpm::CpmActivityResult* r = index.result_at(p);
    sorted.push_back({r ? r->early_start : std::nullopt, index.ids[p]});
    if (!r) continue;
    if (r->early_start && (!path.start || *r->early_start < *path.start)) path.start = r->early_start;
    if (r->early_finish && (!path.finish || *r->early_finish > *path.finish)) path.finish = r->early_finish;
  }
  std::sort(sorted.begin(), sorted.end(), [](const Member& x, const Member& y) {
    if (x.start != y.start) return x.start < y.start;
    return x.id < y.id;
  });
  path.activity_ids.reserve(sorted.size());
  for (const Member& m : sorted) path.activity_ids.push_back(m.id);
}

// The paths by ascending seed float, up to max_paths: a seed already on a path starts none.
PathWalk walk_paths(const CriticalIndex& index, const std::vector<cpm::CpmLinkResult>& links, const LinkEnds& ends,
                    const Floats& floats, std::vector<Seed> seeds, uint64_t max_paths, CriticalPathResult& out) {
  PathWalk walk{std::vector<uint32_t>(index.activities.size(), 0), {}};
  std::vector<uint32_t> members;
  SeedOrder order(std::move(seeds));
  while (out.paths.size() < max_paths) {
    const Seed* seed = order.next();
    if (!seed) break;
    const uint64_t number = out.paths.size() + 1;
    if (seed->position == kNoPosition) {
      out.paths.push_back(outside_target_path(index, *seed, number));
      walk.row_ids.emplace_back(seed->id, kNoPosition);
      continue;
    }
    if (walk.path_of[seed->position]) continue;
    CriticalPath path;
    path.index = number;
    grow_path(*seed, static_cast<uint32_t>(number), links, ends, floats, walk.path_of, members);
    order_members(index, members, path, walk.row_ids);
    path.float_days = seed->value / index.hours_per_day[seed->position];
    out.paths.push_back(std::move(path));
  }
  return walk;
}

// The rows (every activity on a path and every near-critical one, by id, each once; the lowest ids
// when there are too many) and the links between two of them.
void collect_rows(const CriticalIndex& index, const std::vector<cpm::CpmLinkResult>& links, const LinkEnds& ends,
                  const AnswerPass& pass, PathWalk& walk, std::optional<int64_t> target_id, CriticalPathResult& out) {
  std::vector<std::pair<int64_t, uint32_t>>& row_ids = walk.row_ids;
  for (const uint32_t p : pass.incomplete)
    if ((pass.state[p] & kNearCritical) && !walk.path_of[p]) row_ids.emplace_back(index.ids[p], p);
  if (row_ids.size() > kMaxCriticalRows) {
    out.truncated = true;
    std::nth_element(row_ids.begin(), row_ids.begin() + kMaxCriticalRows, row_ids.end());
    row_ids.resize(kMaxCriticalRows);
  }
  std::sort(row_ids.begin(), row_ids.end());
  std::vector<uint8_t> kept(index.activities.size(), 0);
  bool target_kept = false;
  out.activities.reserve(row_ids.size());
  for (const auto& [id, p] : row_ids) {
    if (p == kNoPosition) {
      target_kept = true;
      continue;
    }
    kept[p] = 1;
    std::optional<double> to_target;
    if (pass.floats.known[p]) to_target = pass.floats.value[p];
    std::optional<uint64_t> path;
    if (walk.path_of[p]) path = walk.path_of[p];
    if (auto row = build_activity_row(index, id, to_target, path)) out.activities.push_back(std::move(*row));
  }
  auto is_kept = [&](uint32_t p, int64_t id) {
    return p != kNoPosition ? kept[p] != 0 : target_kept && id == *target_id;
  };
  for (size_t i = 0; i < links.size(); ++i)
    if (is_kept(ends.predecessor[i], links[i].predecessor_id) && is_kept(ends.successor[i], links[i].successor_id))
      out.relationships.push_back(links[i]);
}

// Open milestones with their engine early finish: by date (none first), then by code.
std::vector<CriticalTarget> open_milestones(const CriticalIndex& index, const AnswerPass& pass) {
  std::vector<CriticalTarget> targets;
  for (const uint32_t p : pass.milestones) {
    const uint32_t named = *index.position_of(index.ids[p]);
    if (!(pass.state[named] & kIncomplete)) continue;
    const Activity& a = *index.activities[p];
    const cpm::CpmActivityResult* r = index.result_at(named);
    targets.push_back({index.ids[p], a.code, a.name, r ? r->early_finish : std::nullopt});
  }
  std::stable_sort(targets.begin(), targets.end(), [](const CriticalTarget& x, const CriticalTarget& y) {
    if (x.date != y.date) return x.date < y.date;
    return x.code < y.code;
  });
  return targets;
}

}  // namespace

CriticalPathResult find_critical_paths(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                                       const cpm::ReconcileReport& report, std::optional<int64_t> target_id,
                                       uint64_t max_paths, double near_critical_days) {
  const CriticalIndex index = build_critical_index(schedule, project_id, result.activities, near_critical_days);
  const std::optional<uint32_t> target = target_id ? index.position_of(*target_id) : std::nullopt;
  CriticalPathResult out;
  AnswerPass pass = pass_over_answers(index, result, !target_id, out);
  const LinkEnds ends = links_between_incomplete(index, result.links, pass.state);

  // The seeds: to the finish, every incomplete activity at its float (gathered above); to a target,
  // every activity that reaches it at its float to the target.
  if (target) {
    float_to_target(*target, ends.incoming, result.links, ends.predecessor, pass.floats);
    for (uint32_t p = 0; p < index.activities.size(); ++p)
      if (pass.floats.known[p]) pass.seeds.push_back({pass.floats.value[p], index.ids[p], p});
  } else if (target_id) {
    // A target that is not an activity of the project keeps its id: it has no links, so its one path
    // holds it alone at float 0, while the target record names the project finish.
    pass.seeds.push_back({0.0, *target_id, kNoPosition});
  }

  PathWalk walk = walk_paths(index, result.links, ends, pass.floats, std::move(pass.seeds), max_paths, out);
  collect_rows(index, result.links, ends, pass, walk, target_id, out);
  out.targets = open_milestones(index, pass);

  if (target) {
    const Activity& t = *index.activities[*target];
    const cpm::CpmActivityResult* r = index.result_at(*target);
    out.target = {t.id, t.code, t.name, r ? r->early_finish : std::nullopt};
  } else {
    out.target = {std::nullopt, std::nullopt, "Project finish", result.project_finish};
  }
  out.engine_verdict = report.verdict;
  out.engine_note = report.note;
  out.norvo_finish = result.project_finish;
  if (const Project* p = find_project(schedule, project_id)) out.p6_finish = p->scheduled_end;
  out.data_date = result.data_date;
  out.near_critical_days = near_critical_days;
  return out;
}

}  // namespace norvo::analytics
