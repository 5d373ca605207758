/*
 * Holds the fixed wording of the health checks: an identifier, an optional number, a group, a
 * title, a description and the unit of the value. It has no logic and no state that changes. The
 * descriptions speak of limits such as the high-float limit without a figure, because the figures
 * come from the thresholds of each run and are written into the check's own target text.
 */
#include "norvo/analytics/health_catalogue.hpp"

namespace norvo::analytics {

// The optional second column is the check's number: 1 to 14 are each used once, and five rows have
// none. It differs from the row's place in the table: missed-tasks carries 11 but stands tenth,
// and it is the place that comments such as "Checks 10 to 12" beside the check code count by.
const std::array<HealthCheckInfo, kHealthCheckCount>& health_check_catalogue() {
  // Built once on the first call, even if several threads arrive together, and never changed
  // afterwards, so callers may keep the returned reference. More rows than kHealthCheckCount would
  // not compile, but fewer would compile and leave blank rows at the end.
  static const std::array<HealthCheckInfo, kHealthCheckCount> catalogue{{
      {"logic", 1, "Logic", "Missing logic", "Incomplete activities without a predecessor or a successor", "%"},
      {"leads", 2, "Logic", "Leads", "Relationships with negative lag", "% of relationships"},
      {"lags", 3, "Logic", "Lags", "Relationships with positive lag", "% of relationships"},
      {"relationship-types", 4, "Logic", "Relationship types",
       "Share of Finish-to-Start relationships (flagged: activities with non-FS predecessors)", "% FS"},
      {"hard-constraints", 5, "Constraints & float", "Hard constraints",
       "Mandatory, on, and on-or-before constraints that can override logic", "%"},
      {"high-float", 6, "Constraints & float", "High float", "Total float greater than the high-float limit", "%"},
      {"negative-float", 7, "Constraints & float", "Negative float", "Total float below zero", "%"},
      {"high-duration", 8, "Durations & dates", "High duration",
       "Original duration greater than the high-duration limit", "%"},
      {"invalid-dates", 9, "Durations & dates", "Invalid dates",
       "Actual dates after, or forecast dates before, the data date", "%"},
      {"missed-tasks", 11, "Progress & performance", "Missed activities",
       "Planned to finish by the data date but finished late or not finished", "%"},
      {"bei", 14, "Progress & performance", "Baseline Execution Index",
       "Activities completed \u00f7 activities planned to be complete by the data date", "ratio"},
      {"cpli", 13, "Critical path", "Critical Path Length Index",
       "(Critical path length + project total float) \u00f7 critical path length", "ratio"},
      {"resources", 10, "Resources", "Resources", "Incomplete activities with duration but no resource assignment",
       "%"},
      {"dangling-start", std::nullopt, "Logic", "Dangling starts",
       "Activities whose start is not driven by a Finish-to-Start or Start-to-Start predecessor", "%"},
      {"dangling-finish", std::nullopt, "Logic", "Dangling finishes",
       "Activities whose finish does not drive a Finish-to-Start or Finish-to-Finish successor", "%"},
      {"long-lags", std::nullopt, "Logic", "Long lags", "Lags longer than the long-lag limit (often hidden activities)",
       "% of relationships"},
      {"out-of-sequence", std::nullopt, "Progress & performance", "Out-of-sequence progress",
       "Activities started before a Finish-to-Start predecessor finished", "% of started"},
      {"circular-logic", std::nullopt, "Logic", "Circular logic",
       "Relationship loops (detected by the Norvo CPM engine)", ""},
      {"critical-path-test", 12, "Critical path", "Critical path test",
       "Delay the first longest-path activity and confirm the whole delay reaches the project finish", "days"},
  }};
  return catalogue;
}

}  // namespace norvo::analytics
