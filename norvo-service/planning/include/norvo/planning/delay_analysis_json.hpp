#pragma once
// The answer of delay_analysis: the fourteen keys, events and milestones rows, the combined run in the
// scenario form, and `byParty` / `byEvent` as objects of numbers (non-finite values null).
#include "norvo/planning/delay_analysis.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::planning {

using wire::Json;

Json delay_analysis_to_json(const planning::DelayAnalysisResult& result);

}  // namespace norvo::planning
