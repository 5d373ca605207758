#pragma once
// Sections 2 to 8 of a publish. Each has a plain row builder over its source (tested with sources of
// the test's choosing) and its gathered source: everything a section reads (store rows, analysis
// results through the command entry) is fetched before the publish's write transaction begins.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/bi/catalogue.hpp"
#include "norvo/bi/publish_lookups.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/bi/section_overview.hpp"
#include "norvo/bi/section_runs.hpp"
#include "norvo/bi/section_scenarios.hpp"
#include "norvo/core/baselines.hpp"
#include "norvo/core/service.hpp"

namespace norvo::bi {

// Section 5: one risks row per stored risk record, in the given order.
std::vector<BiRow> risk_rows_from_json(const std::vector<nlohmann::json>& risks);
// Section 6: resource_loading rows of a resource_loading result.
std::vector<BiRow> resource_loading_rows(const nlohmann::json& result);

// Section 2: one registered baseline with its loaded schedule (null when it could not be loaded).
struct LoadedBaseline {
  core::BaselineRecord record;
  std::shared_ptr<const Schedule> schedule;
};
struct BaselineSectionRows {
  std::vector<BiRow> baselines;
  std::vector<BiRow> activities;
  std::vector<std::string> warnings;
};
// The current project's activities matched by Activity ID against each baseline's.
BaselineSectionRows baseline_section_rows(const Schedule& current, int64_t project_id, const PublishLookups& lookups,
                                          const std::vector<LoadedBaseline>& baselines);

// Section 7: the baseline that progress is measured against: the approved one of highest version, else
// the one of largest id; none for an empty list.
const core::BaselineRecord* progress_baseline(const std::vector<core::BaselineRecord>& baselines);
struct ProgressSectionRows {
  std::vector<BiRow> updates;
  std::vector<BiRow> curve;
};
// The rows of a progress_forecast result; `baseline_name` labels them when the result has no label.
ProgressSectionRows progress_section_rows(const nlohmann::json& result, const std::string& baseline_name);

// What the publish knows when it gathers.
struct SectionRequest {
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  const Schedule* schedule = nullptr;
  const Project* project = nullptr;
  const PublishLookups* lookups = nullptr;
};

// The gathered sources of sections 2 to 8; a source that could not be obtained is absent and its
// tables are written without rows.
struct SectionSources {
  BaselineSectionRows baselines;          // 2
  ScenarioSectionRows scenarios;          // 3
  RunSectionRows runs;                    // 4
  std::vector<nlohmann::json> risks;      // 5
  std::optional<nlohmann::json> loading;  // 6
  ProgressSectionRows progress;           // 7
  OverviewSectionRows overview;           // 8
};

// Fetches the sources of the requested sections 2 to 8. An analysis that fails adds its warning; a
// store read that fails is the error.
Status gather_section_sources(core::Service& service, const SectionRequest& request, const BiSections& sections,
                              SectionSources& sources, std::vector<std::string>& warnings);
// Writes a section from Baselines to Overview from its gathered source.
Status write_gathered_section(BiWriteContext& context, BiSection section, const SectionSources& sources);

}  // namespace norvo::bi
