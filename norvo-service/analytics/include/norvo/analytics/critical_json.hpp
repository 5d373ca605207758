#pragma once
// The JSON forms of the critical-path analysis and of the logic trace: the replies of critical_paths
// and critical_trace. Both write their activity and relationship rows by the same field tables.
#include "norvo/analytics/critical_paths.hpp"
#include "norvo/analytics/trace_logic.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::analytics {

using wire::Json;

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json critical_path_result_to_json(const analytics::CriticalPathResult& result);
Json trace_result_to_json(const analytics::TraceResult& result);
// The same written as text.
void write_critical_path_result(wire::ReplyOut& out, const analytics::CriticalPathResult& result);
void write_trace_result(wire::ReplyOut& out, const analytics::TraceResult& result);

}  // namespace norvo::analytics
