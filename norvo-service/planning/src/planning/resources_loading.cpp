/*
 * Builds the resource loading for a project after trying a config's edits on a private copy of the
 * engine schedule, so the prepared run stays unchanged.
 */
#include "norvo/planning/resources_loading.hpp"

#include "norvo/cpm/lib.hpp"
#include "norvo/cpm/options.hpp"
#include "norvo/planning/apply_edits.hpp"

namespace norvo::planning {

ResourceLoading run_resource_loading(const wire::PreparedRun& prepared, int64_t project_id,
                                     const wire::LevelConfig& config) {
  Schedule copy = prepared.engine_schedule;
  apply_edits(copy, project_id, config.edits);
  // The base result stands in when there are no options or scheduling yields nothing.
  cpm::CpmResult result = prepared.base_result;
  if (const auto options = cpm::cpm_options_for_project(copy, project_id))
    if (auto scheduled = cpm::schedule_project(copy, project_id, *options)) result = std::move(*scheduled);
  const ResourceContext context = build_resource_context(copy, project_id);
  return build_resource_loading(context, result, limits_by_resource(config.limits));
}

}  // namespace norvo::planning
