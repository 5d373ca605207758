/*
 * Turns a command's JSON arguments into the input of a Monte Carlo run and a label for it.
 * build_mc_config reads the "config" object first, then appends risks from the project's register
 * unless the request opts out, then puts in the edits of a saved scenario if one is named, and
 * last fills in zero iteration and thread counts. Odd values in register rows fall back to neutral
 * ones, while a failure to read the config or the store is returned as an error. The store is
 * locked in short scopes that end before the rows or the scenario payload are processed.
 */
#include "norvo/core/mc_config.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "norvo/base/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/risks.hpp"
#include "norvo/core/scenarios.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/delay_event.hpp"

namespace norvo::core {

namespace {

using nlohmann::json;

double number_or_zero(const json& v) { return v.is_number() ? v.get<double>() : 0.0; }

// Accepts JSON integers that fit in int64_t: 7 and -7 pass, while 7.0, "7" and unsigned values
// above INT64_MAX give nullopt. The JSON library keeps signed and unsigned integers apart, so both
// kinds are handled.
std::optional<int64_t> signed_integer(const json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
    return static_cast<int64_t>(v.get<uint64_t>());
  return std::nullopt;
}

// Points into o, so the result must not outlive it. A key that holds JSON null still gives a
// non-null pointer.
const json* member(const json& o, std::string_view key) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// A non-negative integer at a settings pointer, else the fallback.
Result<uint64_t> settings_count(Service& service, const char* pointer, uint64_t fallback) {
  auto settings = load_settings(service);
  if (!settings) return settings.take_error();
  const json::json_pointer at(pointer);
  // operator[] with a JSON pointer does not report an absent entry, so absence is ruled out first.
  if (!settings->contains(at)) return fallback;
  const json& v = (*settings)[at];
  if (v.is_number_unsigned()) return v.get<uint64_t>();
  if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
  return fallback;
}

}  // namespace

Error invalid_simulation_settings(const Error& reader_error) {
  return Error("invalid simulation settings: " + reader_error.text());
}

// Overrides whole named values: with a post probability of 10 and no post cost, a mitigated run
// takes 10 and the risk's own cost. A null in post counts as not set.
json pick_risk_value(bool mitigated, const json* post, const json& risk, std::string_view name) {
  if (mitigated && post && post->is_object())
    if (const json* v = member(*post, name); v && !v->is_null()) return *v;
  if (const json* v = member(risk, name)) return *v;
  return nullptr;
}

wire::RiskInput risk_input_from_register(const json& risk, bool mitigated) {
  const json* post = member(risk, "post");
  if (post && !post->is_object()) post = nullptr;
  wire::RiskInput in;
  const json* id = member(risk, "id");
  in.id = int_text(id ? signed_integer(*id).value_or(0) : 0);
  if (const json* v = member(risk, "code"); v && v->is_string()) in.code = v->get<std::string>();
  if (const json* v = member(risk, "title"); v && v->is_string()) in.title = v->get<std::string>();
  // The register's percentage becomes a fraction: 35 gives 0.35.
  in.probability = number_or_zero(pick_risk_value(mitigated, post, risk, "probability")) / 100.0;
  const json schedule = pick_risk_value(mitigated, post, risk, "schedule");
  const json cost = pick_risk_value(mitigated, post, risk, "cost");
  const auto part = [](const json& o, const char* key) {
    const json* v = member(o, key);
    return v ? number_or_zero(*v) : 0.0;
  };
  in.min_days = part(schedule, "min");
  in.ml_days = part(schedule, "ml");
  in.max_days = part(schedule, "max");
  in.cost_min = part(cost, "min");
  in.cost_ml = part(cost, "ml");
  in.cost_max = part(cost, "max");
  if (const json* list = member(risk, "activities"); list && list->is_array())
    for (const json& e : *list)
      if (e.is_string()) in.activities.push_back(e.get<std::string>());
  if (const json* kind = member(risk, "kind"); kind && kind->is_string()) in.opportunity = *kind == "opportunity";
  // An unrecognised distribution becomes triangular, whereas a risk without "dist" keeps the
  // default of RiskInput.
  if (const json* dist = member(risk, "dist")) {
    auto d = wire::deserialize_distribution(*dist);
    in.dist = d ? *d : wire::Distribution::Triangular;
  }
  return in;
}

Result<BuiltMcConfig> build_mc_config(Service& service, int64_t dataset_id, int64_t project_id, const json& args) {
  // Static, so the reference bound below stays valid when no config was passed.
  static const json empty = json::object();
  const json* config_arg = member(args, "config");
  const json& config = config_arg ? *config_arg : empty;
  auto read = wire::deserialize_mc_config(config);
  if (!read) return invalid_simulation_settings(read.error());
  BuiltMcConfig out;
  out.config = std::move(*read);

  auto project_key = load_project_key(service, dataset_id, project_id);
  if (!project_key) return project_key.take_error();
  const std::string& key = *project_key;

  const json* mitigated_arg = member(config, "mitigated");
  const bool mitigated = mitigated_arg && mitigated_arg->is_boolean() && mitigated_arg->get<bool>();

  const json* use_register = member(config, "useRegister");
  // Only an explicit boolean false turns the register off; an absent or wrongly typed value still
  // adds its risks.
  if (!(use_register && use_register->is_boolean() && !use_register->get<bool>())) {
    std::optional<std::vector<int64_t>> filter;
    if (const json* ids = member(config, "riskIds"); ids && ids->is_array()) filter = base::json_int_list(*ids);
    std::vector<RiskRecord> rows;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto read_rows = store_risk_rows(**store, key);
      if (!read_rows) return read_rows.take_error();
      rows = std::move(*read_rows);
    }
    for (const RiskRecord& risk : rows) {
      const json* id = member(risk, "id");
      // A row without a usable id counts as 0 and so passes a filter only if 0 is listed.
      const int64_t risk_id = id ? signed_integer(*id).value_or(0) : 0;
      if (filter && std::find(filter->begin(), filter->end(), risk_id) == filter->end()) continue;
      // Closed risks and those with quantify set to false are left out even when riskIds names
      // them.
      if (const json* status = member(risk, "status"); status && status->is_string() && *status == "Closed") continue;
      if (const json* quantify = member(risk, "quantify"); quantify && quantify->is_boolean() && !quantify->get<bool>())
        continue;
      out.config.risks.push_back(risk_input_from_register(risk, mitigated));
    }
  }

  // The label grows from the right: "post-mitigation", then "scenario 'Delay' · post-mitigation",
  // then "Trial · scenario 'Delay' · post-mitigation".
  out.label = mitigated ? "post-mitigation" : "pre-mitigation";
  if (const json* sid = member(config, "scenarioId"); sid && signed_integer(*sid)) {
    wire::SavedScenario scenario;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto loaded = store_load_scenario(**store, *signed_integer(*sid));
      if (!loaded) return loaded.take_error();
      scenario = std::move(*loaded);
    }
    auto edits = wire::deserialize_edits_and_events(scenario.payload);
    if (!edits) return edits.take_error();
    // The scenario's edits replace those read from the config; the two are not merged.
    out.config.edits = std::move(edits->edits);
    out.label = "scenario '" + scenario.name + "' · " + out.label;
  }
  if (const json* name = member(config, "name"); name && name->is_string()) {
    const std::string text = name->get<std::string>();
    if (!trim_white_space(text).empty()) out.label = text + " · " + out.label;
  }
  // Zero stands for not given. The settings are loaded only then, so a settings failure cannot
  // stop a run that states both counts.
  if (out.config.iterations == 0) {
    auto n = settings_count(service, "/simulation/defaultIterations", 5000);
    if (!n) return n.take_error();
    out.config.iterations = *n;
  }
  // Unlike the iterations, the thread count may stay 0, since that is also its fallback.
  if (out.config.threads == 0) {
    auto t = settings_count(service, "/simulation/maxThreads", 0);
    if (!t) return t.take_error();
    out.config.threads = *t;
  }
  return out;
}

}  // namespace norvo::core
