#pragma once
// Saved scenarios as versions for `load_with_baseline_ref`: the scenario's edits applied to the
// dataset and project it was last saved against. Defined once, in src/core/scenario_version.cpp;
// until saved scenarios are built, the definition there fails with a message saying so. (P6
// baseline projects come through the `import_p6_baseline` port.)
#include <cstdint>

#include "norvo/core/version_ref.hpp"
#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// "sc:{scenario id}": label "Scenario · {name} (v{version})".
Result<LoadedVersion> load_scenario_version(Service& service, int64_t scenario_id);

}  // namespace norvo::core
