#pragma once
// Version references: the short texts that name one version of a project ("ds:12:345",
// "eng:12:345", "p6b:12:345:678", "sc:7"), as the `versions` command offers them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "norvo/model/schedule.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// One loaded version: the schedule in which to look for the project, the project, a display label.
struct LoadedVersion {
  std::shared_ptr<const Schedule> schedule;
  int64_t project_id = 0;
  std::string label;
};

// The fields of a reference: split at every ":" (empty fields kept), the kind by the number of
// fields and the exact first field. Fails with "invalid version reference '{reference}'" for any
// other form, and with the integer reader's text for a number field that does not read.
struct VersionRef {
  enum class Kind { Stored, Engine, P6Baseline, Scenario } kind = Kind::Stored;
  int64_t dataset_id = 0;   // Stored, Engine, P6Baseline
  int64_t project_id = 0;   // Stored, Engine, P6Baseline
  int64_t baseline_id = 0;  // P6Baseline: P6's baseline project id
  int64_t scenario_id = 0;  // Scenario
};
Result<VersionRef> parse_version_ref(std::string_view reference);

// A signed 64-bit decimal integer: an optional "+" or "-", then one or more digits and nothing
// else. Fails with "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type" or "number too small to fit in target type".
Result<int64_t> parse_reference_integer(std::string_view text);

// Loads the version a reference names. "ds:" is the stored dataset's whole schedule; "eng:" a copy
// of the project as the engine reschedules it; "p6b:" and "sc:" go to `version_sources.hpp`.
Result<LoadedVersion> load_with_baseline_ref(Service& service, std::string_view reference);

}  // namespace norvo::core
