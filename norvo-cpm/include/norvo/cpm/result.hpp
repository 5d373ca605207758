#pragma once
// The outcome of one scheduling pass.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/cpm/id_list.hpp"
#include "norvo/cpm/warnings.hpp"
#include "norvo/model/relationship.hpp"
#include "norvo/text/datetime.hpp"

namespace norvo::cpm {

inline constexpr std::string_view kEngineVersion = "norvo-cpm 0.1.0";

// One activity of the network. Dates are whole minutes.
struct CpmActivityResult {
  int64_t activity_id = 0;
  std::optional<LocalDateTime> early_start;  // for a completed activity its actual dates
  std::optional<LocalDateTime> early_finish;
  std::optional<LocalDateTime> late_start;  // absent for a completed activity
  std::optional<LocalDateTime> late_finish;
  std::optional<double> total_float_hrs;  // working hours by the float type; may be negative
  std::optional<double> free_float_hrs;   // never negative
  IdList driving_predecessors;            // ids of the predecessors with pair slack <= 0, in predecessor-list order
  bool critical = false;                  // total float <= the critical threshold
  bool on_longest_path = false;
  bool scheduled = false;  // false only for an activity excluded by a relationship loop
  bool operator==(const CpmActivityResult&) const = default;
};

// One kept relationship between two scheduled activities whose successor is not completed.
// The kind stands with the flag after the numbers, so a link takes 40 bytes, not 48.
struct CpmLinkResult {
  int64_t predecessor_id = 0;
  int64_t successor_id = 0;
  double lag_hrs = 0.0;    // as stored in the schedule
  double slack_hrs = 0.0;  // working hours on the successor's calendar; negative when violated
  RelationshipKind kind = RelationshipKind::FS;
  bool driving = false;
  bool operator==(const CpmLinkResult&) const = default;
};

struct CpmResult {
  int64_t project_id = 0;
  std::string engine{kEngineVersion};
  LocalDateTime data_date;
  std::optional<LocalDateTime> project_finish;  // latest early finish; absent when nothing was scheduled
  std::vector<CpmActivityResult> activities;    // in the order of the schedule's activities
  std::vector<CpmLinkResult> links;
  std::vector<CpmWarning> warnings;
  double elapsed_ms = 0.0;
};

}  // namespace norvo::cpm
