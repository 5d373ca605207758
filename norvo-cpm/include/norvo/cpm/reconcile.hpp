#pragma once
// Reconciliation: how closely the engine reproduces the dates and floats P6 stored for a project.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/cpm/options.hpp"
#include "norvo/cpm/result.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::cpm {

// Pairs compared and how many agree to the minute, within 1 hour and within 24 hours. For critical flags
// the three last counts are all the number of agreeing flags.
struct ReconcileMeasure {
  uint64_t compared = 0;
  uint64_t exact = 0;
  uint64_t within1h = 0;
  uint64_t within1d = 0;
  bool operator==(const ReconcileMeasure&) const = default;
};

// One compared pair that does not agree to the minute.
struct ReconcileMismatch {
  int64_t activity_id = 0;
  std::string code;
  std::string name;
  std::string field;                // "earlyStart", "earlyFinish", "lateFinish" or "totalFloat"
  std::optional<LocalDateTime> p6;  // date fields only
  std::optional<LocalDateTime> norvo;
  std::optional<double> p6_value;  // total float only, hours
  std::optional<double> norvo_value;
  double diff_hrs = 0.0;  // engine minus P6
  bool operator==(const ReconcileMismatch&) const = default;
};

struct ReconcileCriterion {
  std::string text;
  bool passed = false;
  bool operator==(const ReconcileCriterion&) const = default;
};

struct ReconcileReport {
  std::string engine_version{kEngineVersion};
  int64_t project_id = 0;
  uint64_t activities_compared = 0;
  ReconcileMeasure early_start;   // not-started activities
  ReconcileMeasure early_finish;  // activities not completed
  ReconcileMeasure late_finish;
  ReconcileMeasure total_float;
  ReconcileMeasure critical_agreement;
  std::optional<LocalDateTime> p6_project_finish;
  std::optional<LocalDateTime> norvo_project_finish;
  std::vector<ReconcileMismatch> worst;  // at most 100, largest difference first
  uint64_t stale_p6_activities = 0;
  std::string verdict;              // "pass", "fail", "inconclusive" or "not-applicable"
  std::optional<std::string> note;  // goes with "inconclusive"
  std::vector<ReconcileCriterion> criteria;
  bool operator==(const ReconcileReport&) const = default;
};

inline constexpr size_t kMaxReconcileMismatches = 100;

// Compares an engine result with the P6 values the schedule stores for the result's project.
ReconcileReport compare_with_p6(const Schedule& schedule, const CpmResult& result);

struct ReconcileOutcome {
  CpmResult result;  // always the pass with calendar exceptions honoured
  ReconcileReport report;
};

// Schedules the project and compares it with P6. Nothing when the project has no engine options (callers
// report "project has no data date"); the engine's date-range error when a pass fails. After a "fail" it
// schedules once more without calendar exceptions and may turn the verdict into "inconclusive".
Result<std::optional<ReconcileOutcome>> reconcile_project(const Schedule& schedule, int64_t project_id);

// What reconcile_project reports for a first pass that a caller ran itself with the project's engine
// options (over a network it goes on re-dating, say): the comparison, and after a "fail" the second pass
// without calendar exceptions, whose date-range error it passes on.
Result<ReconcileReport> reconcile_result(const Schedule& schedule, const CpmOptions& options, const CpmResult& first);

}  // namespace norvo::cpm
