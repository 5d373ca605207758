#pragma once
// What scenario_run and delay_analysis share: the edit lists they run, from a saved scenario or from
// the arguments, and what follows a run (the saved scenario's summary, the recorded run).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"
#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::core {
struct Service;
}

namespace norvo::commands {

struct ScenarioInput {
  std::optional<int64_t> saved_id;  // the saved scenario run, when the lists are its own
  int64_t dataset_id = 0;
  int64_t project_id = 0;
  std::string name;
  wire::EditsAndEvents lists;
};

// A saved scenario's lists, project and name when the arguments give "scenarioId" without "edits";
// else "datasetId", "projectId", the lists of the arguments and their "name" (default_name when absent).
Result<ScenarioInput> read_scenario_input(core::Service& service, const nlohmann::json& args,
                                          std::string_view default_name);

// After a run: the summary stored on the saved scenario; when the arguments ask to "record", the run
// recorded (of `run_type`, with `params` and the summary, tied to the saved scenario) and its id put in
// the reply as "runId".
Status finish_scenario_run(core::Service& service, const nlohmann::json& args, const ScenarioInput& input,
                           std::string_view run_type, double elapsed_ms, nlohmann::json params,
                           const nlohmann::json& summary, wire::Reply& reply);

}  // namespace norvo::commands
