// Saved scenarios as versions. Stands in until saved scenarios and their edits are built.
#include "norvo/core/version_sources.hpp"

namespace norvo::core {

Result<LoadedVersion> load_scenario_version(Service&, int64_t) {
  return Error("comparing saved scenarios is not available in this build");
}

}  // namespace norvo::core
