#pragma once
// Small records that describe a schedule or an engine run: the schedule's source and tables (the
// import_summary answer) and the engine's warnings (`diagnostics` of cpm_reconcile and the scenario run).
#include <vector>

#include "norvo/cpm/warnings.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// The 8 keys of SourceInfo; `exportDate` stays the text the source gave.
Json source_info_to_json(const SourceInfo& source);
Json table_summary_to_json(const TableSummary& table);
Json table_summary_to_json(const std::vector<TableSummary>& tables);

// {source, tables, warnings} of one schedule.
Json import_summary_to_json(const Schedule& schedule);
void write_import_summary(ReplyOut& out, const Schedule& schedule);  // the same as text

// {severity, code, message, count, sampleActivityIds}; copied as the engine made them.
Json warning_to_json(const cpm::CpmWarning& warning);
Json warning_to_json(const std::vector<cpm::CpmWarning>& warnings);
void write_warnings(ReplyOut& out, const std::vector<cpm::CpmWarning>& warnings);  // the same as text
// Adds the warnings list under `diagnostics` ([] when there are none).
void json_field_diagnostics(Json& obj, const std::vector<cpm::CpmWarning>& warnings);

}  // namespace norvo::wire
