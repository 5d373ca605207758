#pragma once
// Small records that describe a schedule or an engine run: the schedule's source and tables (the
// import_summary answer) and the engine's warnings (`diagnostics` of cpm_reconcile and the scenario run).
#include <vector>

#include "norvo/cpm/warnings.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// {source, tables, warnings} of one schedule; the source has the 8 keys of SourceInfo, its `exportDate`
// the text the source gave.
void write_import_summary(ReplyOut& out, const Schedule& schedule);

// Each warning as {severity, code, message, count, sampleActivityIds}, copied as the engine made it.
Json warning_to_json(const std::vector<cpm::CpmWarning>& warnings);
void write_warnings(ReplyOut& out, const std::vector<cpm::CpmWarning>& warnings);  // the same as text

}  // namespace norvo::wire
