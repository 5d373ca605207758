#pragma once
// The versions that subsystems built on the service core resolve for `load_with_baseline_ref`:
// saved scenarios (their edits applied to the dataset and project they were saved against) and
// the baseline projects that P6 keeps for a project opened live from a P6 database. The scenario
// loader is defined in src/core/scenario_version.cpp (failing with a message saying so until saved
// scenarios are built); the P6 baseline loader goes through the service's import_p6_baseline port.
#include <cstdint>

#include "norvo/core/version_ref.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// "sc:{scenario id}": label "Scenario · {name} (v{version})".
Result<LoadedVersion> load_scenario_version(Service& service, int64_t scenario_id);

// "p6b:{dataset id}:{project id}:{P6 baseline project id}": the baseline project found or imported as
// a dataset of its own, labelled like any stored dataset.
Result<LoadedVersion> load_p6_baseline_version(Service& service, int64_t dataset_id, int64_t project_id,
                                               int64_t baseline_project_id);

}  // namespace norvo::core
