#pragma once
// The answer of delay_analysis: the fourteen keys, events and milestones rows, the combined run in the
// scenario form, and `byParty` / `byEvent` as objects of numbers (non-finite values null).
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::planning {

using wire::Json;

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json delay_analysis_to_json(const planning::DelayAnalysisResult& result);
// The same answer written as text.
void write_delay_analysis(wire::ReplyOut& out, const planning::DelayAnalysisResult& result);

}  // namespace norvo::planning
