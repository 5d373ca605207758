/*
 * Builds the rows that describe a project's analysis runs. append_run_rows is called with one run
 * at a time and adds to the row sets it is given, so rows from several runs collect there, with
 * the run id first in each row. Set 0 receives a summary row for any type of run; sets 1 to 8
 * receive detail only for a "monte-carlo" run that has a result. PublishLookups must belong to the
 * same project, because it turns activity codes into ids.
 */
#include "norvo/bi/section_runs.hpp"

#include <algorithm>

#include "norvo/bi/value_texts.hpp"
#include "norvo/text/number.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::bi {
namespace {

constexpr size_t kMaxScatter = 3000;
constexpr size_t kMaxHeadlineItems = 6;

// An index past the end, or a value that is not an array, gives a static null, so short arrays
// turn into empty cells and no read goes out of bounds.
const nlohmann::json& element(const nlohmann::json& array, size_t i) {
  static const nlohmann::json null_value;
  return array.is_array() && i < array.size() ? array[i] : null_value;
}

const nlohmann::json& array_or_empty(const nlohmann::json& value) {
  static const nlohmann::json empty = nlohmann::json::array();
  return value.is_array() ? value : empty;
}

std::optional<LocalDateTime> as_date(const BiValue& cell) {
  if (const auto* t = std::get_if<LocalDateTime>(&cell)) return *t;
  return std::nullopt;
}

BiValue created_cell(const std::string& created_at) {
  std::string text = created_at;
  // Puts a "T" between date and time, so "2024-05-06 07:08" is parsed as "2024-05-06T07:08".
  std::replace(text.begin(), text.end(), ' ', 'T');
  return date_cell(parse_xer_datetime(text));
}

}  // namespace

std::optional<std::string> run_summary_label(const nlohmann::json& summary) {
  if (!summary.is_object()) return std::nullopt;
  auto it = summary.find("label");
  // "name" is consulted only when "label" is absent. A "label" that is present but not a string
  // gives no label at all.
  if (it == summary.end()) it = summary.find("name");
  if (it == summary.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Joins up to six plain values of the summary into one line, passing over "label" and anything
// null or nested. With label "A", mode "fast" and p80 12, the text is "mode: fast \xC2\xB7 p80:
// 12", where the escape is a middle dot.
std::string run_summary_headline(const nlohmann::json& summary) {
  std::string out;
  if (!summary.is_object()) return out;
  size_t items = 0;
  for (auto it = summary.begin(); it != summary.end() && items < kMaxHeadlineItems; ++it) {
    if (it.key() == "label" || it->is_null() || it->is_array() || it->is_object()) continue;
    // The counter is tested before it goes up, so the separator comes before the second item and
    // later ones, and skipped entries use up none of the six places.
    if (items++) out += " \xC2\xB7 ";
    out += it.key();
    out += ": ";
    // dump() would put quotes around a string, so strings are taken directly and only numbers and
    // booleans go through it.
    out += it->is_string() ? it->get<std::string>() : it->dump();
  }
  return out;
}

void append_run_rows(RunSectionRows& rows, const wire::RunRecord& run, const nlohmann::json* result,
                     const PublishLookups& lookups) {
  const auto label = run_summary_label(run.summary);
  const BiValue created = created_cell(run.created_at);
  // These stay NULL when the run record has no value, which keeps a missing seed apart from a seed
  // of 0.
  BiValue iterations = BiNull{}, seed = BiNull{};
  if (run.iterations) iterations = static_cast<int64_t>(*run.iterations);
  if (run.seed) seed = static_cast<int64_t>(*run.seed);
  rows[0].push_back({run.id, text_cell(run.run_type), text_cell(label.value_or("")), created,
                     text_cell(run.user.value_or("")), iterations, seed, run.elapsed_ms,
                     text_cell(run_summary_headline(run.summary))});
  // The summary row is already added, so a run of another type, or one without a result, is still
  // listed.
  if (run.run_type != "monte-carlo" || !result || result->is_null()) return;

  const auto& r = *result;
  const BiValue data_date = date_cell_from_json(json_field(r, "dataDate"));
  // The data date is the reference point for the day differences in sets 2 and 8; it is empty when
  // the result holds no usable date.
  const auto dd = as_date(data_date);
  const auto& finish = json_field(r, "finish");
  const auto& cost = json_field(r, "cost");
  const auto& fp = array_or_empty(json_field(finish, "percentiles"));
  const auto& cp = array_or_empty(json_field(cost, "percentiles"));
  // Used only in set 1: run 17 without a label is called "Run 17" there, while set 0 stores the
  // label cell made from an empty text.
  std::string fallback = "Run ";
  append_int(fallback, run.id);
  // The percentile arrays are read by position, with index 10 standing for the 10th percentile, so
  // they need an entry for each whole percent from 0 up. An array that stops before 90 leaves the
  // later cells without a value.
  rows[1].push_back({run.id,
                     label ? text_cell(*label) : BiValue(fallback),
                     created,
                     integer_cell_from_json(json_field(r, "iterations")),
                     data_date,
                     date_cell_from_json(json_field(r, "deterministicFinish")),
                     real_cell_from_json(json_field(r, "deterministicConfidencePct")),
                     date_cell_from_json(json_field(r, "target")),
                     real_cell_from_json(json_field(r, "targetConfidencePct")),
                     date_cell_from_json(json_field(finish, "mean")),
                     date_cell_from_json(element(fp, 10)),
                     date_cell_from_json(element(fp, 50)),
                     date_cell_from_json(element(fp, 80)),
                     date_cell_from_json(element(fp, 90)),
                     real_cell_from_json(json_field(finish, "stdevDays")),
                     real_cell_from_json(json_field(cost, "deterministic")),
                     real_cell_from_json(element(cp, 50)),
                     real_cell_from_json(element(cp, 80)),
                     real_cell_from_json(json_field(cost, "budget")),
                     real_cell_from_json(json_field(cost, "budgetConfidencePct")),
                     real_cell_from_json(json_field(cost, "jointConfidencePct"))});
  // The finish percentiles set the number of rows and the cost is looked up at the same index. A
  // run without cost figures still gets its finish rows, and cost entries past the last finish
  // percentile are not written.
  for (size_t i = 0; i < fp.size(); ++i) {
    const BiValue f = date_cell_from_json(fp[i]);
    rows[2].push_back(
        {run.id, static_cast<int64_t>(i), f, bi_days_between(as_date(f), dd), real_cell_from_json(element(cp, i))});
  }
  const auto& histogram = array_or_empty(json_field(r, "histogram"));
  for (size_t i = 0; i < histogram.size(); ++i) {
    const auto& h = histogram[i];
    rows[3].push_back({run.id, static_cast<int64_t>(i), date_cell_from_json(json_field(h, "from")),
                       date_cell_from_json(json_field(h, "to")), integer_cell_from_json(json_field(h, "count")),
                       real_cell_from_json(json_field(h, "cumulativePct"))});
  }
  for (const auto& a : array_or_empty(json_field(r, "activities"))) {
    const auto& code = json_field(a, "code");
    if (!code.is_string()) continue;
    auto it = lookups.activity_of_code.find(code.get<std::string>());
    // An activity whose code is not in the lookups has no id to store, so its row is left out. A
    // code shared by two activities leads to the id that build_publish_lookups stored last.
    if (it == lookups.activity_of_code.end()) continue;
    rows[4].push_back({run.id, it->second, real_cell_from_json(json_field(a, "criticalityPct")),
                       real_cell_from_json(json_field(a, "correlation")),
                       real_cell_from_json(json_field(a, "cruciality")), real_cell_from_json(json_field(a, "baseDays")),
                       real_cell_from_json(json_field(a, "meanDays"))});
  }
  for (const auto& m : array_or_empty(json_field(r, "milestones")))
    rows[5].push_back({run.id, text_cell_from_json(json_field(m, "code")), text_cell_from_json(json_field(m, "name")),
                       date_cell_from_json(json_field(m, "deterministic")),
                       real_cell_from_json(json_field(m, "confidencePct")), date_cell_from_json(json_field(m, "p10")),
                       date_cell_from_json(json_field(m, "p50")), date_cell_from_json(json_field(m, "p80")),
                       date_cell_from_json(json_field(m, "p90"))});
  for (const auto& k : array_or_empty(json_field(r, "risks")))
    rows[6].push_back(
        {run.id, text_cell_from_json(json_field(k, "code")), text_cell_from_json(json_field(k, "title")),
         real_cell_from_json(json_field(k, "probabilityPct")), real_cell_from_json(json_field(k, "occurredPct")),
         real_cell_from_json(json_field(k, "meanImpactDays")), real_cell_from_json(json_field(k, "expectedDays"))});
  const auto& cost_histogram = array_or_empty(json_field(cost, "histogram"));
  for (size_t i = 0; i < cost_histogram.size(); ++i) {
    const auto& h = cost_histogram[i];
    rows[7].push_back({run.id, static_cast<int64_t>(i), real_cell_from_json(json_field(h, "from")),
                       real_cell_from_json(json_field(h, "to")), integer_cell_from_json(json_field(h, "count")),
                       real_cell_from_json(json_field(h, "cumulativePct"))});
  }
  const auto& scatter = array_or_empty(json_field(cost, "scatter"));
  // Each point is a pair of finish date and cost. Only the first 3000 points are kept, indexes 0
  // to 2999, which bounds the rows one run can add.
  for (size_t i = 0; i < scatter.size() && i < kMaxScatter; ++i) {
    const BiValue f = date_cell_from_json(element(scatter[i], 0));
    rows[8].push_back({run.id, static_cast<int64_t>(i), f, bi_days_between(as_date(f), dd),
                       real_cell_from_json(element(scatter[i], 1))});
  }
}

}  // namespace norvo::bi
