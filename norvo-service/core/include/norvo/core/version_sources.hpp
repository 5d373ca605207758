#pragma once
// Saved scenarios as versions for `load_with_baseline_ref`: the scenario's edits applied to the
// dataset and project it was last saved against, through planning::apply_edits (src/core/
// scenario_version.cpp). (P6 baseline projects come through `import_p6_baseline`, norvo/core/p6_database.hpp.)
#include <cstdint>

#include "norvo/core/version_ref.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// "sc:{scenario id}": label "Scenario · {name} (v{version})".
Result<LoadedVersion> load_scenario_version(Service& service, int64_t scenario_id);

}  // namespace norvo::core
