#pragma once
// Section 4: the project's recorded runs (runs) and, for each Monte Carlo run, its stored result's key
// figures (mc_runs) and distributions (mc_percentiles, mc_histogram, mc_activities, mc_milestones,
// mc_risks, mc_cost_histogram, mc_scatter).
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/bi/publish_lookups.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/wire/stored_records.hpp"

namespace norvo::bi {

// The nine tables' rows, in the order they are written.
inline constexpr std::array<const char*, 9> kRunTables = {"runs",         "mc_runs",           "mc_percentiles",
                                                          "mc_histogram", "mc_activities",     "mc_milestones",
                                                          "mc_risks",     "mc_cost_histogram", "mc_scatter"};
using RunSectionRows = std::array<std::vector<BiRow>, 9>;

// Appends one run's rows; `result` is its stored Monte Carlo result, or null (not a Monte Carlo run,
// no stored result, or one that could not be loaded).
void append_run_rows(RunSectionRows& rows, const wire::RunRecord& run, const nlohmann::json* result,
                     const PublishLookups& lookups);

// The run label: the summary's "label", else its "name", when that is a text.
std::optional<std::string> run_summary_label(const nlohmann::json& summary);
// Up to six "key: value" items of the summary's scalar entries in key order, joined by " · ".
std::string run_summary_headline(const nlohmann::json& summary);

}  // namespace norvo::bi
