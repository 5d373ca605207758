// P6 baseline projects as versions. Stands in until the P6 database reader is built.
#include "norvo/core/version_sources.hpp"

namespace norvo::core {

Result<LoadedVersion> load_p6_baseline_version(Service&, int64_t, int64_t, int64_t) {
  return Error("reading P6 databases is not available in this build");
}

}  // namespace norvo::core
