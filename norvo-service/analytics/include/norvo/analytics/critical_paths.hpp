#pragma once
// Critical and near-critical float paths of one project to the project finish or to a chosen
// activity, after one engine run reconciled with P6's dates.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "norvo/cpm/network.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"

namespace norvo::analytics {

// The project's records of one call, read where they stand in the schedule and the engine run it was
// built from (both outlive it). A position is an activity's place among the project's activities; an id
// stands for the later of two activities, results, calendars or WBS nodes with that id.
struct CriticalIndex {
  std::vector<const Activity*> activities;  // every activity of the project, any status, in schedule order
  std::vector<int64_t> ids;                 // per position
  std::vector<double> hours_per_day;        // per position, of the activity's calendar
  cpm::PositionIndex positions;             // activity id to position; of two equal ids the later
  std::span<const cpm::CpmActivityResult> results;
  bool results_aligned = false;         // results[p] is the result of activities[p] for every position
  cpm::PositionIndex result_positions;  // when not aligned: result id to place; of two equal ids the later
  cpm::PositionIndex wbs_positions;     // node id to place in the schedule's WBS; of two equal ids the later
  const std::vector<WbsNode>* wbs = nullptr;
  double critical_float_hrs = 0.0;
  double near_critical_days = 0.0;

  std::optional<uint32_t> position_of(int64_t activity_id) const { return positions.find(activity_id); }
  const cpm::CpmActivityResult* result_of(int64_t activity_id) const;
  // The result of the activity at the position that its id names.
  const cpm::CpmActivityResult* result_at(uint32_t position) const {
    return results_aligned ? &results[position] : result_of(ids[position]);
  }
};

struct CriticalActivityRow {
  int64_t id = 0;
  std::string code;
  std::string name;
  std::string wbs;
  ActivityKind kind = ActivityKind::Task;
  ActivityStatus status = ActivityStatus::NotStarted;
  std::optional<LocalDateTime> start;  // actual, else engine early
  std::optional<LocalDateTime> finish;
  std::optional<LocalDateTime> late_start;
  std::optional<LocalDateTime> late_finish;
  double remaining_days = 0.0;
  std::optional<double> total_float_days;     // engine
  std::optional<double> p6_total_float_days;  // as P6 stored it
  std::optional<double> float_to_target_days;
  std::optional<uint64_t> path;
  bool critical = false;
  bool p6_critical = false;
  bool near_critical = false;
};

struct CriticalPath {
  uint64_t index = 0;
  double float_days = 0.0;
  std::vector<int64_t> activity_ids;
  std::optional<LocalDateTime> start;
  std::optional<LocalDateTime> finish;
};

struct CriticalTarget {
  std::optional<int64_t> activity_id;
  std::optional<std::string> code;
  std::string name;
  std::optional<LocalDateTime> date;
};

struct PathAgreement {
  uint64_t both = 0;
  uint64_t norvo_only = 0;
  uint64_t p6_only = 0;
  uint64_t neither = 0;
};

struct CriticalPathResult {
  CriticalTarget target;
  std::string engine_verdict;
  std::optional<std::string> engine_note;
  std::optional<LocalDateTime> norvo_finish;
  std::optional<LocalDateTime> p6_finish;
  LocalDateTime data_date;
  double near_critical_days = 0.0;
  std::vector<CriticalPath> paths;
  std::vector<CriticalActivityRow> activities;  // ascending id
  std::vector<cpm::CpmLinkResult> relationships;
  uint64_t critical_count = 0;
  uint64_t near_critical_count = 0;
  uint64_t incomplete_count = 0;
  PathAgreement agreement;
  std::vector<CriticalTarget> targets;
  bool truncated = false;
};

inline constexpr size_t kMaxCriticalRows = 4000;

CriticalIndex build_critical_index(const Schedule& schedule, int64_t project_id,
                                   const std::vector<cpm::CpmActivityResult>& results, double near_critical_days);

// None when the id is not an activity of the project.
std::optional<CriticalActivityRow> build_activity_row(const CriticalIndex& index, int64_t activity_id,
                                                      std::optional<double> float_to_target_hrs,
                                                      std::optional<uint64_t> path);

// A target id that is not an activity of the project counts as no target. Never fails.
CriticalPathResult find_critical_paths(const Schedule& schedule, int64_t project_id, const cpm::CpmResult& result,
                                       const cpm::ReconcileReport& report, std::optional<int64_t> target_id,
                                       uint64_t max_paths, double near_critical_days);

}  // namespace norvo::analytics
