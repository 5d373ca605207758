// Steps 8, 9 and 11: activities, relationships and the reference checks.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builder/row_ranges.hpp"
#include "builder/steps.hpp"
#include "builder/table_access.hpp"
#include "norvo/builder/value_conversions.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::builder {
namespace {

// Activity type and status codes are compared as written: untrimmed, case-sensitive.
ActivityKind activity_kind_from_code(std::string_view code) {
  if (code == "TT_Task") return ActivityKind::Task;
  if (code == "TT_Rsrc") return ActivityKind::ResourceDependent;
  if (code == "TT_Mile") return ActivityKind::StartMilestone;
  if (code == "TT_FinMile") return ActivityKind::FinishMilestone;
  if (code == "TT_LOE") return ActivityKind::LevelOfEffort;
  if (code == "TT_WBS") return ActivityKind::WbsSummary;
  return ActivityKind::Unknown;
}

ActivityStatus activity_status_from_code(std::string_view code) {
  if (code == "TK_Active") return ActivityStatus::InProgress;
  if (code == "TK_Complete") return ActivityStatus::Completed;
  return ActivityStatus::NotStarted;
}

std::optional<RelationshipKind> relationship_kind_from_code(std::string_view trimmed) {
  if (trimmed == "PR_FS") return RelationshipKind::FS;
  if (trimmed == "PR_SS") return RelationshipKind::SS;
  if (trimmed == "PR_FF") return RelationshipKind::FF;
  if (trimmed == "PR_SF") return RelationshipKind::SF;
  return std::nullopt;
}

std::string count_warning(std::size_t count, std::string_view text) {
  std::string w = uint_text(count);
  w += text;
  return w;
}

}  // namespace

namespace {

// The fields of TASK that an activity is built from, each located once.
struct TaskColumns {
  TaskColumns(const XerTable& t, TextBounds& bounds)
      : task_id(t, "task_id"),
        proj_id(t, "proj_id"),
        wbs_id(t, "wbs_id"),
        clndr_id(t, "clndr_id"),
        rsrc_id(t, "rsrc_id"),
        task_code(t, "task_code", kCodeBytes, bounds),
        task_name(t, "task_name", kNameBytes, bounds),
        task_type(t, "task_type"),
        status_code(t, "status_code"),
        duration_type(t, "duration_type", kCodeBytes, bounds),
        pct_type(t, "complete_pct_type", kCodeBytes, bounds),
        target_drtn(t, "target_drtn_hr_cnt"),
        remain_drtn(t, "remain_drtn_hr_cnt"),
        phys_pct(t, "phys_complete_pct"),
        act_start(t, "act_start_date"),
        act_end(t, "act_end_date"),
        early_start(t, "early_start_date"),
        early_end(t, "early_end_date"),
        late_start(t, "late_start_date"),
        late_end(t, "late_end_date"),
        target_start(t, "target_start_date"),
        target_end(t, "target_end_date"),
        restart(t, "restart_date"),
        reend(t, "reend_date"),
        expect_end(t, "expect_end_date"),
        suspend(t, "suspend_date"),
        resume(t, "resume_date"),
        total_float(t, "total_float_hr_cnt"),
        free_float(t, "free_float_hr_cnt"),
        cstr_type(t, "cstr_type", kCodeBytes, bounds),
        cstr_date(t, "cstr_date"),
        cstr_type2(t, "cstr_type2", kCodeBytes, bounds),
        cstr_date2(t, "cstr_date2"),
        driving(t, "driving_path_flag"),
        float_path(t, "float_path"),
        float_path_order(t, "float_path_order"),
        priority(t, "priority_type", kCodeBytes, bounds),
        guid(t, "guid", kCodeBytes, bounds) {}
  Column task_id, proj_id, wbs_id, clndr_id, rsrc_id;
  TextColumn task_code, task_name;
  Column task_type, status_code;
  TextColumn duration_type, pct_type;
  Column target_drtn, remain_drtn, phys_pct, act_start, act_end, early_start, early_end, late_start, late_end,
      target_start, target_end, restart, reend, expect_end, suspend, resume, total_float, free_float;
  TextColumn cstr_type;
  Column cstr_date;
  TextColumn cstr_type2;
  Column cstr_date2, driving, float_path, float_path_order;
  TextColumn priority, guid;
};

// A constraint from its P6 code, kept trimmed, and its date: none without a code.
std::optional<Constraint> constraint_of(const TextColumn& code, const Column& date, const XerRow& row) {
  std::optional<std::string> text = code.trimmed(row);
  if (!text) return std::nullopt;
  const auto kind = constraint_kind_from_p6_code(*text);
  if (!kind) return std::nullopt;
  return Constraint{*kind, parse_xer_datetime(date.value(row)), std::move(*text)};
}

// The activity of one TASK row; false for a row without its ids, which gives none.
bool build_activity(const TaskColumns& c, const XerRow& row, Activity& a) {
  const auto id = parse_xer_id(c.task_id.value(row));
  const auto project = parse_xer_id(c.proj_id.value(row));
  if (!id || !project) return false;
  a.id = *id;
  a.project_id = *project;
  a.wbs_id = parse_xer_id(c.wbs_id.value(row));
  a.calendar_id = parse_xer_id(c.clndr_id.value(row));
  a.primary_resource_id = parse_xer_id(c.rsrc_id.value(row));
  a.code = c.task_code.text(row);
  a.kind = activity_kind_from_code(c.task_type.value(row));
  a.status = activity_status_from_code(c.status_code.value(row));
  a.duration_type = c.duration_type.trimmed(row);
  a.percent_complete_type = c.pct_type.trimmed(row);
  a.original_duration_hrs = xer_number_or_zero(c.target_drtn.value(row));
  a.remaining_duration_hrs = xer_number_or_zero(c.remain_drtn.value(row));
  a.physical_percent_complete = xer_number(c.phys_pct.value(row));
  a.actual_start = parse_xer_datetime(c.act_start.value(row));
  a.actual_finish = parse_xer_datetime(c.act_end.value(row));
  a.early_start = parse_xer_datetime(c.early_start.value(row));
  a.early_finish = parse_xer_datetime(c.early_end.value(row));
  a.late_start = parse_xer_datetime(c.late_start.value(row));
  a.late_finish = parse_xer_datetime(c.late_end.value(row));
  a.planned_start = parse_xer_datetime(c.target_start.value(row));
  a.planned_finish = parse_xer_datetime(c.target_end.value(row));
  a.remaining_early_start = parse_xer_datetime(c.restart.value(row));
  a.remaining_early_finish = parse_xer_datetime(c.reend.value(row));
  a.expected_finish = parse_xer_datetime(c.expect_end.value(row));
  a.suspend_date = parse_xer_datetime(c.suspend.value(row));
  a.resume_date = parse_xer_datetime(c.resume.value(row));
  a.total_float_hrs = xer_number(c.total_float.value(row));
  a.free_float_hrs = xer_number(c.free_float.value(row));
  a.primary_constraint = constraint_of(c.cstr_type, c.cstr_date, row);
  a.secondary_constraint = constraint_of(c.cstr_type2, c.cstr_date2, row);
  a.driving_path = xer_y_flag(c.driving.value(row));
  a.float_path = parse_xer_id(c.float_path.value(row));
  a.float_path_order = parse_xer_id(c.float_path_order.value(row));
  a.priority = c.priority.trimmed(row);
  return true;
}

// The activity's texts that are too long to stay inside their strings, taken on one thread after the
// rows: on several at once, their allocations would wait for one another.
void name_activity(const TaskColumns& c, const XerRow& row, Activity& a) {
  a.name = c.task_name.text(row);
  a.guid = c.guid.trimmed(row);
}

struct TaskPredColumns {
  explicit TaskPredColumns(const XerTable& t)
      : pred_id(t, "task_pred_id"),
        task_id(t, "task_id"),
        pred_task_id(t, "pred_task_id"),
        proj_id(t, "proj_id"),
        pred_proj_id(t, "pred_proj_id"),
        pred_type(t, "pred_type"),
        lag(t, "lag_hr_cnt") {}
  Column pred_id, task_id, pred_task_id, proj_id, pred_proj_id, pred_type, lag;
};

// The relationship of one TASKPRED row; false for a row without its ids or with an unknown type.
bool build_relationship(const TaskPredColumns& c, const XerRow& row, Relationship& r) {
  const auto id = parse_xer_id(c.pred_id.value(row));
  const auto successor = parse_xer_id(c.task_id.value(row));
  const auto predecessor = parse_xer_id(c.pred_task_id.value(row));
  if (!id || !successor || !predecessor) return false;
  const auto kind = relationship_kind_from_code(trim_white_space(c.pred_type.value(row)));
  if (!kind) return false;
  r.id = *id;
  r.successor_id = *successor;
  r.predecessor_id = *predecessor;
  r.project_id = xer_id_or_zero(c.proj_id.value(row));
  r.predecessor_project_id = parse_xer_id(c.pred_proj_id.value(row)).value_or(r.project_id);
  r.kind = *kind;
  r.lag_hrs = xer_number_or_zero(c.lag.value(row));
  return true;
}

// The records of every row of `t` that builds one, in row order, appended to `out`; the count of rows
// that built none. Long tables are built on several threads.
// `finish_one`, when given, completes each record that was built, on the calling thread, in row order.
template <class T, class Columns, class BuildOne>
std::size_t build_rows(const XerTable& t, const Columns& columns, BuildOne build_one, std::vector<T>& out,
                       void (*finish_one)(const Columns&, const XerRow&, T&) = nullptr) {
  const std::size_t n = t.row_count();
  std::vector<T> built(n);
  std::vector<char> kept(n, 0);
  for_each_row_range(n, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) kept[i] = build_one(columns, t.row(i), built[i]) ? 1 : 0;
  });
  if (finish_one != nullptr) {
    for (std::size_t i = 0; i < n; ++i)
      if (kept[i]) finish_one(columns, t.row(i), built[i]);
  }
  keep_flagged(built, kept);
  const std::size_t skipped = n - built.size();
  if (out.empty()) {
    out = std::move(built);
  } else {
    out.insert(out.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  }
  return skipped;
}

}  // namespace

namespace {

// An activity's project and its Activity ID as the schedule keeps it.
struct ProjectCode {
  int64_t project = 0;
  std::string_view code;
  bool operator==(const ProjectCode&) const = default;
};

struct ProjectCodeHash {
  std::size_t operator()(const ProjectCode& k) const noexcept {
    return std::hash<std::string_view>{}(k.code) ^ (static_cast<std::size_t>(k.project) * 0x9E3779B97F4A7C15ull);
  }
};

// Notes the rows whose Activity ID bounding made equal to that of an earlier row of the same project
// although the file wrote them apart, each with the first row of that ID. Only a table some of whose
// Activity IDs were bounded is looked at again.
void note_codes_made_equal(const XerTable& t, const TaskColumns& c, TextBounds& bounds) {
  if (c.task_code.bounded_values() == 0) return;
  std::deque<std::string> bounded;  // the codes that bounding changed, where the index's views see them
  std::unordered_map<ProjectCode, std::size_t, ProjectCodeHash> first;  // to the first row of each
  first.reserve(t.row_count());
  for (std::size_t i = 0; i < t.row_count(); ++i) {
    const XerRow row = t.row(i);
    const auto id = parse_xer_id(c.task_id.value(row));
    const auto project = parse_xer_id(c.proj_id.value(row));
    if (!id || !project) continue;  // a row that gives no activity
    const std::string_view written = c.task_code.value(row);
    std::string_view code = written;
    if (!plain_text(written, kCodeBytes)) code = bounded.emplace_back(bound_text(written, kCodeBytes).text);
    const auto [at, added] = first.try_emplace(ProjectCode{*project, code}, i);
    if (!added && c.task_code.value(t.row(at->second)) != written)
      bounds.note_made_equal(c.task_code.place(at->second), c.task_code.place(i));
  }
}

}  // namespace

void build_activities(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "TASK");
  if (!t) return;
  const TaskColumns columns(*t, bounds);
  build_rows(*t, columns, build_activity, s.activities, name_activity);
  note_codes_made_equal(*t, columns, bounds);
}

void build_relationships(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "TASKPRED");
  if (!t) return;
  const std::size_t skipped = build_rows(*t, TaskPredColumns(*t), build_relationship, s.relationships);
  if (skipped > 0)
    s.warnings.push_back(count_warning(skipped, " TASKPRED rows skipped (missing ids or unknown relationship type)"));
}

namespace {

// A set of ids in one flat array (open addressing): the reference checks look up tens of thousands of
// ids, which a node-based set pays for with an allocation per id.
class IdSet {
 public:
  template <class Range, class Id>
  IdSet(const Range& items, Id id_of) {
    std::size_t capacity = 16;
    while (capacity < 2 * items.size()) capacity *= 2;
    slots_.assign(capacity, kEmpty);
    mask_ = capacity - 1;
    for (const auto& item : items) insert(id_of(item));
  }

  bool contains(int64_t id) const {
    if (id == kEmpty) return has_empty_;
    for (std::size_t i = slot_of(id);; i = (i + 1) & mask_) {
      if (slots_[i] == id) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }

 private:
  static constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();

  std::size_t slot_of(int64_t id) const {
    return static_cast<std::size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  void insert(int64_t id) {
    if (id == kEmpty) {
      has_empty_ = true;
      return;
    }
    std::size_t i = slot_of(id);
    while (slots_[i] != kEmpty && slots_[i] != id) i = (i + 1) & mask_;
    slots_[i] = id;
  }

  std::vector<int64_t> slots_;
  std::size_t mask_ = 0;
  bool has_empty_ = false;
};

}  // namespace

void check_references(Schedule& s) {
  const IdSet activities(s.activities, [](const Activity& a) { return a.id; });
  std::size_t external = 0, missing = 0;
  for (const auto& r : s.relationships) {
    if (activities.contains(r.predecessor_id) && activities.contains(r.successor_id)) continue;
    if (r.project_id != r.predecessor_project_id)
      ++external;
    else
      ++missing;
  }
  if (external > 0)
    s.warnings.push_back(count_warning(
        external, " relationships reference activities in projects not included in this file (external dependencies)"));
  if (missing > 0)
    s.warnings.push_back(count_warning(missing, " relationships reference activities missing from the file"));

  const IdSet calendars(s.calendars, [](const Calendar& c) { return c.id; });
  std::size_t no_calendar = 0;
  for (const auto& a : s.activities)
    if (!a.calendar_id || !calendars.contains(*a.calendar_id)) ++no_calendar;
  if (no_calendar > 0)
    s.warnings.push_back(count_warning(no_calendar, " activities reference a calendar that is not in the file"));

  const IdSet wbs(s.wbs, [](const WbsNode& n) { return n.id; });
  std::size_t no_wbs = 0;
  for (const auto& a : s.activities)
    if (!a.wbs_id || !wbs.contains(*a.wbs_id)) ++no_wbs;
  if (no_wbs > 0)
    s.warnings.push_back(count_warning(no_wbs, " activities reference a WBS node that is not in the file"));
}

}  // namespace norvo::builder
