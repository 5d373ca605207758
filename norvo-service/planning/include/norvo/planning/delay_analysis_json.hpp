#pragma once
// The answer of delay_analysis: the fourteen keys, events and milestones rows, the combined run in the
// scenario form, and `byParty` / `byEvent` as objects of numbers (non-finite values null).
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::planning {

using wire::Json;

Json delay_analysis_to_json(const planning::DelayAnalysisResult& result);
// The same answer written as text.
void write_delay_analysis(wire::ReplyOut& out, const planning::DelayAnalysisResult& result);

}  // namespace norvo::planning
