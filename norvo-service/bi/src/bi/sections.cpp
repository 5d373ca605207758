/*
 * Gathers the data behind the optional report sections and later writes it out as tables.
 * gather_section_sources reads the store and runs the analyses for the requested sections, filling
 * one SectionSources object; write_gathered_section then only turns that object into table writes.
 * Gathering has to come first, because a section that was not gathered is written from whatever
 * the object holds by default. Store read errors mostly end the gather, while an analysis that
 * fails adds a warning and leaves its tables without rows. The row builders in between take plain
 * inputs and never touch the service.
 */
#include "norvo/bi/sections.hpp"

#include <algorithm>
#include <unordered_map>

#include "norvo/base/project_key.hpp"
#include "norvo/bi/catalogue.hpp"
#include "norvo/bi/publish.hpp"
#include "norvo/bi/value_texts.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/core/project_key_aliases.hpp"
#include "norvo/core/risks.hpp"
#include "norvo/core/runs.hpp"
#include "norvo/core/store.hpp"
#include "norvo/text/number.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/resource_loading.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::bi {
namespace {

// Returns the fallback when the JSON value does not convert to a real cell, so arithmetic on
// missing fields can go on.
double number_or(const nlohmann::json& v, double fallback) {
  const BiValue cell = real_cell_from_json(v);
  return std::holds_alternative<double>(cell) ? std::get<double>(cell) : fallback;
}

// The run register's newest records read per publish, store-wide.
constexpr int64_t kRunRegisterLimit = 100000;

// The section's tables written without rows.
Status write_empty_section(BiWriteContext& context, BiSection section) {
  for (const auto& table : bi_catalogue())
    if (table.section == section)
      if (auto st = bi_write_table_rows(context, table.name, {}); !st) return st;
  return ok_status();
}

// Takes the first date present in the order given. The returned reference is to an argument, so
// the activity it came from must still exist when it is used.
template <class T>
const std::optional<T>& first_set(const std::optional<T>& a, const std::optional<T>& b, const std::optional<T>& c) {
  return a ? a : (b ? b : c);
}

}  // namespace

// Compares each baseline with the current schedule by activity code, since a baseline comes from a
// dataset with its own ids. The rows carry the current activity's id. A baseline activity whose
// code no longer exists is skipped, and so is a current activity the baseline lacks.
BaselineSectionRows baseline_section_rows(const Schedule& current, int64_t project_id, const PublishLookups& lookups,
                                          const std::vector<LoadedBaseline>& baselines) {
  BaselineSectionRows out;
  std::unordered_map<std::string_view, const Activity*> by_code;
  // Keys are views into the activity codes of current. If a code repeats within the project, the
  // last activity wins.
  for (const auto& a : current.activities)
    if (a.project_id == project_id) by_code[a.code] = &a;
  for (const auto& b : baselines) {
    const auto& r = b.record;
    // Added before the load check, so a baseline whose schedule is missing is still listed, with a
    // warning and no activity rows.
    out.baselines.push_back({r.id, text_cell(r.name), r.version, r.approved, text_cell(r.origin),
                             text_cell(r.created_at), text_cell(r.data_date.value_or(""))});
    if (!b.schedule) {
      out.warnings.push_back("baseline " + r.name + " could not be loaded");
      continue;
    }
    if (by_code.empty()) continue;
    for (const auto& base : b.schedule->activities) {
      // The filter uses the baseline record's own project id, which may differ from the current
      // project_id.
      if (base.project_id != r.project_id) continue;
      auto it = by_code.find(base.code);
      if (it == by_code.end()) continue;
      const Activity& cur = *it->second;
      // Baseline dates prefer the actual, then the planned, then the early date. The current side
      // below uses the remaining early date in the middle place instead, so it reflects the
      // present forecast.
      const auto& bl_start = first_set(base.actual_start, base.planned_start, base.early_start);
      const auto& bl_finish = first_set(base.actual_finish, base.planned_finish, base.early_finish);
      // Each duration is converted with its own activity's calendar before subtraction. A current
      // 12 days against a baseline 10 gives a variance of 2, and a shortened activity gives a
      // negative one.
      const double bl_dur = lookups.days(base.original_duration_hrs, base.calendar_id);
      const double cur_dur = lookups.days(cur.original_duration_hrs, cur.calendar_id);
      out.activities.push_back(
          {r.id, cur.id, date_cell(bl_start), date_cell(bl_finish), real_cell(bl_dur),
           bi_days_between(first_set(cur.actual_start, cur.remaining_early_start, cur.early_start), bl_start),
           bi_days_between(first_set(cur.actual_finish, cur.remaining_early_finish, cur.early_finish), bl_finish),
           real_cell(round_two_decimals(cur_dur - bl_dur))});
    }
  }
  return out;
}

// Returns the first approved baseline in list order, otherwise the one with the highest id, or
// null for an empty list. With ids 3, 7 and 5 and none approved it picks 7; approving 3 makes it
// pick 3. The pointer refers into the vector, which must stay alive and unchanged.
const core::BaselineRecord* progress_baseline(const std::vector<core::BaselineRecord>& baselines) {
  for (const auto& b : baselines)
    if (b.approved) return &b;
  const core::BaselineRecord* newest = nullptr;
  for (const auto& b : baselines)
    if (!newest || b.id > newest->id) newest = &b;
  return newest;
}

// Turns a progress result into status rows and a monthly curve. Fields of the wrong type or absent
// do not stop the conversion: a missing array gives no rows.
ProgressSectionRows progress_section_rows(const nlohmann::json& result, const std::string& baseline_name) {
  ProgressSectionRows out;
  const auto& label = json_field(result, "baselineLabel");
  // The label in the result takes precedence; the registered baseline name is used only when that
  // label is not a string.
  const std::string against = label.is_string() ? label.get<std::string>() : baseline_name;
  const auto& updates = json_field(result, "updates");
  if (updates.is_array())
    for (const auto& u : updates) {
      const auto& current = json_field(u, "isCurrent");
      out.updates.push_back(
          {text_cell_from_json(json_field(u, "label")), date_cell_from_json(json_field(u, "dataDate")),
           date_cell_from_json(json_field(u, "forecastFinish")), real_cell_from_json(json_field(u, "pv")),
           real_cell_from_json(json_field(u, "ev")), real_cell_from_json(json_field(u, "ac")),
           real_cell_from_json(json_field(u, "percentComplete")), real_cell_from_json(json_field(u, "percentPlanned")),
           real_cell_from_json(json_field(u, "spi")), real_cell_from_json(json_field(u, "cpi")),
           real_cell_from_json(json_field(u, "spiT")), date_cell_from_json(json_field(u, "esForecast")),
           current.is_boolean() && current.get<bool>(), against});
    }
  const auto& months = json_field(result, "months");
  const auto& baseline_curve = json_field(result, "baselineCurve");
  const auto& forecast_curve = json_field(result, "forecastCurve");
  // The month list decides how many curve rows there are. A shorter curve is padded with nulls:
  // with 12 months and 10 baseline points, the last two rows have no baseline value.
  auto at = [](const nlohmann::json& curve, size_t i) -> BiValue {
    return curve.is_array() && i < curve.size() ? real_cell_from_json(curve[i]) : BiValue(BiNull{});
  };
  if (months.is_array())
    for (size_t i = 0; i < months.size(); ++i)
      out.curve.push_back({date_cell_from_json(months[i]), at(baseline_curve, i), at(forecast_curve, i)});
  return out;
}

// Makes one row per risk, including an expected schedule effect worked out from its probability
// and three-point estimate.
std::vector<BiRow> risk_rows_from_json(const std::vector<nlohmann::json>& risks) {
  std::vector<BiRow> rows;
  rows.reserve(risks.size());
  for (const auto& r : risks) {
    const auto& schedule = json_field(r, "schedule");
    const auto& cost = json_field(r, "cost");
    // A missing probability becomes 0 here, so its cell shows zero and the expected effect is zero
    // as well.
    double p = number_or(json_field(r, "probability"), 0.0);
    const auto& kind = json_field(r, "kind");
    // The sign is applied to a separate value, so the probability column stays positive while an
    // opportunity's expected effect turns negative.
    const double signed_p = (kind.is_string() && kind.get_ref<const std::string&>() == "opportunity") ? -p : p;
    // Plain average of the three estimates, with missing ones counted as 0. For 5, 10 and 15 the
    // mean is 10, and a probability of 40 gives 40 / 100 * 10 = 4, or -4 for an opportunity.
    const double mean = (number_or(json_field(schedule, "min"), 0.0) + number_or(json_field(schedule, "ml"), 0.0) +
                         number_or(json_field(schedule, "max"), 0.0)) /
                        3.0;
    std::string activities;
    const auto& linked = json_field(r, "activities");
    if (linked.is_array())
      for (const auto& a : linked) {
        // Skipping non-text entries before the separator is added keeps stray commas out of the
        // list.
        if (!a.is_string()) continue;
        if (!activities.empty()) activities += ", ";
        activities += a.get_ref<const std::string&>();
      }
    rows.push_back({integer_cell_from_json(json_field(r, "id")), text_cell_from_json(json_field(r, "code")),
                    text_cell_from_json(json_field(r, "title")), text_cell_from_json(json_field(r, "category")),
                    text_cell_from_json(json_field(r, "owner")), text_cell_from_json(json_field(r, "status")),
                    text_cell_from_json(kind), real_cell(p), real_cell_from_json(json_field(schedule, "min")),
                    real_cell_from_json(json_field(schedule, "ml")), real_cell_from_json(json_field(schedule, "max")),
                    real_cell(round_two_decimals(signed_p / 100.0 * mean)),
                    real_cell_from_json(json_field(cost, "min")), real_cell_from_json(json_field(cost, "ml")),
                    real_cell_from_json(json_field(cost, "max")),
                    text_cell_from_json(json_field(json_field(r, "response"), "strategy")), text_cell(activities)});
  }
  return rows;
}

// Flattens each resource's demand and capacity arrays into one row per period. Both arrays are
// matched to the periods by index, and either may be shorter than the period list.
std::vector<BiRow> resource_loading_rows(const nlohmann::json& result) {
  std::vector<BiRow> rows;
  const auto& periods = json_field(result, "periods");
  const auto& resources = json_field(result, "resources");
  if (!periods.is_array() || !resources.is_array()) return rows;
  for (const auto& resource : resources) {
    const BiValue id = integer_cell_from_json(json_field(resource, "id"));
    const auto& demand = json_field(resource, "demand");
    const auto& capacity = json_field(resource, "capacity");
    for (size_t i = 0; i < periods.size(); ++i) {
      const double d = demand.is_array() && i < demand.size() ? number_or(demand[i], 0.0) : 0.0;
      BiValue c = capacity.is_array() && i < capacity.size() ? real_cell_from_json(capacity[i]) : BiValue(BiNull{});
      // Drops periods with neither capacity nor demand. A capacity of 0 is a known value and keeps
      // its row, even when demand is 0.
      if (std::holds_alternative<BiNull>(c) && d == 0.0) continue;
      if (std::holds_alternative<double>(c)) c = real_cell(round_two_decimals(std::get<double>(c)));
      // Here id is copied because it serves all periods of the resource, while c belongs to this
      // row alone and can be moved.
      rows.push_back({id, date_cell_from_json(periods[i]), real_cell(round_two_decimals(d)), std::move(c)});
    }
  }
  return rows;
}

// Handles the requested sections one after another and appends to the caller's warnings. When it
// returns an error, sources may already hold the sections gathered before it.
Status gather_section_sources(core::Service& service, const SectionRequest& request, const BiSections& sections,
                              SectionSources& sources, std::vector<std::string>& warnings) {
  const nlohmann::json ids = {{"datasetId", request.dataset_id}, {"projectId", request.project_id}};
  // The key is resolved before any section is looked at, so a failure here ends the call whichever
  // sections were requested.
  auto resolved_key = core::resolve_project_key(service, base::make_project_key(*request.schedule, request.project_id));
  if (!resolved_key) return resolved_key.take_error();
  const std::string project_key = std::move(*resolved_key);
  if (section_requested(sections, BiSection::Baselines)) {
    std::vector<core::BaselineRecord> records;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto rows = core::store_baseline_rows(**store, project_key);
      if (!rows) return rows.take_error();
      records = std::move(rows).value();
    }
    std::vector<LoadedBaseline> loaded;
    for (auto& record : records) {
      auto schedule = core::load_dataset(service, record.dataset_id);
      // A dataset that fails to load is kept as a null schedule, which baseline_section_rows
      // reports as a warning.
      loaded.push_back({std::move(record), schedule ? *schedule : nullptr});
    }
    sources.baselines = baseline_section_rows(*request.schedule, request.project_id, *request.lookups, loaded);
    warnings.insert(warnings.end(), sources.baselines.warnings.begin(), sources.baselines.warnings.end());
  }
  if (section_requested(sections, BiSection::Scenarios))
    if (auto st = gather_scenario_rows(service, request.dataset_id, request.project_id, project_key, *request.lookups,
                                       sources.scenarios, warnings);
        !st)
      return st;
  if (section_requested(sections, BiSection::Runs)) {
    std::vector<wire::RunRecord> runs;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto rows = core::store_run_rows(**store, kRunRegisterLimit);
      if (!rows) return rows.take_error();
      // The register is read store-wide up to the limit and narrowed to the project afterwards, so
      // runs of other projects use up part of that limit.
      runs = core::filter_project_runs(std::move(rows).value(), request.dataset_id, request.project_id);
    }
    for (const auto& run : runs) {
      std::optional<nlohmann::json> result;
      // Only Monte Carlo runs have their stored result loaded. Other runs, and those whose result
      // fails to load, are appended with a null result.
      if (run.run_type == "monte-carlo") {
        auto store = service.store.lock();
        if (!store) return store.take_error();
        auto loaded = core::store_load_run(**store, run.id);
        if (loaded) result = std::move(loaded->second);
      }
      append_run_rows(sources.runs, run, result ? &*result : nullptr, *request.lookups);
    }
  }
  if (section_requested(sections, BiSection::RiskRegister)) {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto risks = core::store_risk_rows(**store, project_key);
    if (!risks) return risks.take_error();
    sources.risks = std::move(risks).value();
  }
  if (section_requested(sections, BiSection::ResourceLoading)) {
    // On failure sources.loading stays unset, and the writer then produces the table with no rows.
    auto r = core::project_resource_loading(service, ids);
    if (r)
      sources.loading = wire::resource_loading_to_json(*r);
    else
      warnings.push_back("resource loading: " + warning_text(r.error()));
  }
  if (section_requested(sections, BiSection::Progress)) {
    std::vector<core::BaselineRecord> baselines;
    {
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto rows = core::store_baseline_rows(**store, project_key);
      if (!rows) return rows.take_error();
      baselines = std::move(rows).value();
    }
    // chosen points into baselines, so that vector has to remain in scope until the analysis and
    // the naming of its rows are done.
    if (const core::BaselineRecord* chosen = progress_baseline(baselines)) {
      // Builds a reference of the form "ds:12:34" for dataset 12 and project 34, taken from the
      // baseline record rather than the current request.
      std::string ref = "ds:";
      append_int(ref, chosen->dataset_id);
      ref += ':';
      append_int(ref, chosen->project_id);
      nlohmann::json args = ids;
      args["baselineRef"] = ref;
      auto r = core::project_progress(service, args, {});
      if (r)
        sources.progress = progress_section_rows(wire::progress_forecast_to_json(*r), chosen->name);
      else
        warnings.push_back("progress: " + warning_text(r.error()));
    } else {
      warnings.push_back("progress: no baseline registered in Baseline Manager, so earned value tables are empty");
    }
  }
  if (section_requested(sections, BiSection::Overview)) {
    auto r = core::project_overview(service, ids);
    if (!r) {
      warnings.push_back("overview: " + warning_text(r.error()));
    } else {
      // Unlike a failed overview, a failed dataset listing ends the whole gather with an error.
      auto list = core::stored_datasets(service);
      if (!list) return list.take_error();
      std::optional<wire::DatasetRecord> record;
      for (auto& d : *list)
        if (d.id == request.dataset_id) {
          record = std::move(d);
          break;
        }
      const nlohmann::json overview = wire::project_overview_to_json(*r);
      // The input holds pointers to the local overview and record, so the rows must be built
      // inside this scope. A dataset that is not in the list is passed as null.
      OverviewInput input;
      input.overview = &overview;
      input.dataset = record ? &*record : nullptr;
      input.short_name = request.project->short_name;
      input.project_id = request.project_id;
      // If the current time text cannot be parsed, a default date-time is used instead of failing
      // the section.
      input.now = parse_xer_datetime(base::now_text()).value_or(LocalDateTime{});
      sources.overview = overview_section_rows(input);
    }
  }
  return ok_status();
}

// Writes the tables of one section from data already gathered and stops at the first failed write.
// Sections without data still have their tables written, with no rows.
Status write_gathered_section(BiWriteContext& context, BiSection section, const SectionSources& sources) {
  switch (section) {
    case BiSection::Baselines:
      if (auto st = bi_write_table_rows(context, "baselines", sources.baselines.baselines); !st) return st;
      return bi_write_table_rows(context, "baseline_activities", sources.baselines.activities);
    case BiSection::Scenarios:
      if (auto st = bi_write_table_rows(context, "scenarios", sources.scenarios.scenarios); !st) return st;
      return bi_write_table_rows(context, "scenario_activities", sources.scenarios.activities);
    case BiSection::Runs:
      // Table names and gathered rows are paired by index, so kRunTables and sources.runs must
      // keep the same order. The overview tables below follow the same rule.
      for (size_t i = 0; i < kRunTables.size(); ++i)
        if (auto st = bi_write_table_rows(context, kRunTables[i], sources.runs[i]); !st) return st;
      return ok_status();
    case BiSection::Progress:
      if (auto st = bi_write_table_rows(context, "progress_updates", sources.progress.updates); !st) return st;
      return bi_write_table_rows(context, "progress_curve", sources.progress.curve);
    case BiSection::Overview:
      for (size_t i = 0; i < kOverviewTables.size(); ++i)
        if (auto st = bi_write_table_rows(context, kOverviewTables[i], sources.overview[i]); !st) return st;
      return ok_status();
    case BiSection::RiskRegister:
      return bi_write_table_rows(context, "risks", risk_rows_from_json(sources.risks));
    case BiSection::ResourceLoading:
      return bi_write_table_rows(context, "resource_loading",
                                 sources.loading ? resource_loading_rows(*sources.loading) : std::vector<BiRow>{});
    // Sections with no gathered source of their own get their catalogue tables written empty, so
    // passing the schedule section here would write no schedule rows.
    default:
      return write_empty_section(context, section);
  }
}

}  // namespace norvo::bi
