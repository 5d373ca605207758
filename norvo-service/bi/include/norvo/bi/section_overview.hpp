#pragma once
// Section 8: the project overview's headline figures exactly as the page shows them (kpis: value,
// sub-text and tone) and its float bins, S-curve, upcoming milestones, risk indicators and WBS summary.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/bi/row_writer.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::bi {

// kpis, float_bins, overview_curve, overview_milestones, risk_indicators, wbs_breakdown.
inline constexpr std::array<const char*, 6> kOverviewTables = {
    "kpis", "float_bins", "overview_curve", "overview_milestones", "risk_indicators", "wbs_breakdown"};
using OverviewSectionRows = std::array<std::vector<BiRow>, 6>;

struct OverviewInput {
  const nlohmann::json* overview = nullptr;      // the project_overview result
  const wire::DatasetRecord* dataset = nullptr;  // the published dataset's record; null when not listed
  std::string short_name;
  int64_t project_id = 0;
  LocalDateTime now;  // when the rows are built
};

OverviewSectionRows overview_section_rows(const OverviewInput& input);

// The "data_source" figure of a dataset record: (value, sub-text).
std::pair<std::string, BiValue> data_source_texts(const wire::DatasetRecord* dataset);

}  // namespace norvo::bi
