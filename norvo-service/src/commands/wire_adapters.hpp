#pragma once
// Reply forms that the commands need and that have no shared writer yet.
#include <vector>

#include "norvo/cpm/options.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/cpm/warnings.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/p6/launch.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::commands::adapters {

// {kind, fileName, p6Version, exportDate, exportUser, databaseName, currency, sha256}.
wire::Json source_info_json(const SourceInfo& source);
// [{name, rows, fields, modelled}].
wire::Json table_summaries_json(const std::vector<TableSummary>& tables);
// The launch record with all 18 keys.
wire::Json launch_context_json(const p6::LaunchContext& launch);
// The reconciliation report with all 15 keys.
wire::Json reconcile_report_json(const cpm::ReconcileReport& report);
// [{severity, code, message, count, sampleActivityIds}].
wire::Json warnings_json(const std::vector<cpm::CpmWarning>& warnings);
// One line naming the engine options: "CpmOptions { data_date: ..., ..., ignore_calendar_exceptions: false }".
std::string cpm_options_text(const cpm::CpmOptions& options);

}  // namespace norvo::commands::adapters
