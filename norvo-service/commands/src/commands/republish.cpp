/*
 * Works out which published projects a finished command has made out of date, and which of their
 * sections to refresh. One rule table ties a command name to a condition on the reply and a set of
 * sections. A caller can first ask whether a command has a rule at all, then have the reply tested
 * and the published list narrowed by dataset and project id. Nothing is published here: the result
 * is a list of targets for the caller to act on.
 */
#include "norvo/commands/republish.hpp"

#include <array>

#include "norvo/commands/args.hpp"

namespace norvo::commands {

using core::BiSection;
using nlohmann::json;

namespace {

enum class Condition { None, HasRunId, NotCached };

struct Rule {
  std::string_view cmd;
  Condition condition;
  core::BiSections sections;
};

// The table is built on first use and shared afterwards. Its command names are views of string
// literals, so they stay valid as long as the table does.
const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = [] {
    std::vector<Rule> t;
    for (std::string_view c : {"scenario_run", "recovery_run", "compression_run", "productivity_run", "resource_level",
                               "turnaround_run", "delay_analysis"})
      t.push_back({c, Condition::HasRunId, {BiSection::Runs}});
    // A Monte Carlo run (mc_run, or a job that mc_status finds done) republishes its own project once,
    // when the run is recorded (record_mc_job in mc_jobs.cpp).
    for (std::string_view c : {"risk_save", "risk_delete"})
      t.push_back({c, Condition::None, {BiSection::RiskRegister}});
    for (std::string_view c : {"scenario_save", "scenario_delete", "scenario_duplicate", "scenario_restore"})
      t.push_back({c, Condition::None, {BiSection::Scenarios, BiSection::Runs}});
    for (std::string_view c : {"baseline_create", "baseline_update", "baseline_delete", "baseline_register"})
      t.push_back({c, Condition::None, {BiSection::Baselines, BiSection::Progress}});
    for (std::string_view c : {"eppm_open", "java_open", "p6_live_open", "source_refresh"})
      t.push_back({c, Condition::NotCached, core::every_bi_section()});
    return t;
  }();
  return table;
}

bool meets(Condition condition, const json& reply) {
  switch (condition) {
    case Condition::None:
      return true;
    // A scenario_run that was not asked to record gets no "runId", so it republishes nothing.
    case Condition::HasRunId:
      return reply.is_object() && reply.contains("runId");
    // Only an explicit boolean true counts as cached. A reply without the member, or with another
    // type in it, still republishes.
    case Condition::NotCached: {
      const json* cached = arg_member(reply, "cached");
      return !(cached && cached->is_boolean() && cached->get<bool>());
    }
  }
  return false;
}

}  // namespace

bool republishes(std::string_view cmd) {
  for (const Rule& r : rules())
    if (r.cmd == cmd) return true;
  return false;
}

std::optional<core::BiSections> republish_sections(std::string_view cmd, const json& reply) {
  // The first rule with this name decides, and an unmet condition ends the search with no
  // sections.
  for (const Rule& r : rules())
    if (r.cmd == cmd) return meets(r.condition, reply) ? std::optional(r.sections) : std::nullopt;
  return std::nullopt;
}

std::vector<RepublishTarget> plan_republish(std::string_view cmd, const json& args, const json& reply,
                                            const std::vector<core::BiPublished>& published) {
  std::vector<RepublishTarget> out;
  auto sections = republish_sections(cmd, reply);
  if (!sections) return out;

  // For baseline_create the ids come from the arguments alone; for other commands an id in the
  // reply wins over the same one in the arguments.
  const bool from_args_only = cmd == "baseline_create";
  auto id_of = [&](std::string_view key) -> std::optional<int64_t> {
    if (!from_args_only)
      if (auto v = opt_int(reply, key)) return v;
    return opt_int(args, key);
  };
  const std::optional<int64_t> dataset_id = id_of("datasetId");
  const std::optional<int64_t> project_id = id_of("projectId");

  for (const core::BiPublished& entry : published) {
    // The project id only narrows within a dataset. With (1,10), (1,11) and (2,10) published,
    // dataset 1 alone selects the first two, dataset 1 with project 11 selects one, and no dataset
    // id selects all three.
    if (dataset_id) {
      if (entry.dataset_id != *dataset_id) continue;
      if (project_id && entry.project_id != *project_id) continue;
    }
    out.push_back({entry.dataset_id, entry.project_id, *sections});
  }
  return out;
}

}  // namespace norvo::commands
