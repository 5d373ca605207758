#pragma once
// Turning the `config` argument of mc_run and mc_start into the simulation's configuration and the label
// that names the run: the typed record, the project's risk register, a saved scenario's edits and the
// settings' defaults for the iteration and thread counts.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"
#include "norvo/wire/mc_config.hpp"

namespace norvo::core {

struct Service;

struct BuiltMcConfig {
  wire::McConfig config;
  std::string label;  // "pre-mitigation", "post-mitigation", with the scenario and the name in front
};

// "invalid simulation settings: {message}".
Error invalid_simulation_settings(const Error& reader_error);

// A copy of the risk's `post` member when mitigated and it holds a non-null value there, else of the risk's
// own member (null when it has none).
nlohmann::json pick_risk_value(bool mitigated, const nlohmann::json* post, const nlohmann::json& risk,
                               std::string_view member);

// One register risk as a risk input; never fails (missing or malformed members fall back).
wire::RiskInput risk_input_from_register(const nlohmann::json& risk, bool mitigated);

Result<BuiltMcConfig> build_mc_config(Service& service, int64_t dataset_id, int64_t project_id,
                                      const nlohmann::json& args);

}  // namespace norvo::core
