/*
 * Turns the overview JSON of one project into the rows behind an overview page.
 * overview_section_rows fills six row sets by position: key figures, float distribution, progress
 * curve, upcoming milestones, risk indicators and the WBS breakdown. The small helpers above it
 * turn loosely typed JSON into cells, with NULL, zero or an empty array standing in for values of
 * the wrong kind. Cell order within a row matters, since the rows carry no column names.
 */
#include "norvo/bi/section_overview.hpp"

#include "norvo/bi/value_texts.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;

// Use this where a missing figure may be shown as 0; number() below keeps a missing value apart
// from a real zero.
double number_or_zero(const json& v) {
  const BiValue cell = real_cell_from_json(v);
  return std::holds_alternative<double>(cell) ? std::get<double>(cell) : 0.0;
}

std::optional<double> number(const json& v) {
  const BiValue cell = real_cell_from_json(v);
  if (const auto* d = std::get_if<double>(&cell)) return *d;
  return std::nullopt;
}

int64_t whole_or_zero(const json& v) {
  const BiValue cell = integer_cell_from_json(v);
  return std::holds_alternative<int64_t>(cell) ? std::get<int64_t>(cell) : 0;
}

std::string count_text(const json& v) { return format_grouped_number(number_or_zero(v), 0); }

// An empty string becomes NULL too, so a blank note and an absent one look the same in the table.
BiValue note(const json& v) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) return BiNull{};
  return v.get<std::string>();
}

BiValue text_or_null(std::string_view text) { return text_cell(text); }

// The fallback is static because a reference is returned; a local array would be gone by the time
// the caller loops over it.
const json& array_of(const json& v) {
  static const json empty = json::array();
  return v.is_array() ? v : empty;
}

void push_kpi(std::vector<BiRow>& rows, const char* key, const char* label, std::string value, BiValue sub,
              BiValue tone) {
  // The sort value is the number of rows already present, so the first figure gets 0 and the order
  // of the push_kpi calls is the stored order. Moving a call renumbers the figures after it.
  const auto sort = static_cast<int64_t>(rows.size());
  rows.push_back({std::string("overview"), std::string(key), std::string(label), text_or_null(value), std::move(sub),
                  std::move(tone), sort});
}

// Matches the bin labels by exact text, so a label spelled differently in the overview JSON falls
// through to the default colour, as does a NULL label.
std::string bin_color(const BiValue& label) {
  const auto* text = std::get_if<std::string>(&label);
  if (text && *text == "< 0") return "#B91C1C";
  if (text && *text == "0") return "#DC2626";
  if (text && *text == "> 44") return "#B45309";
  return "#1D4ED8";
}

}  // namespace

// Returns the main text and the line below it for the data source figure. A dataset without a
// source key is treated as an imported file; one with a key as a live connection, told apart by
// the key's prefix. No dataset gives a dash and NULL.
std::pair<std::string, BiValue> data_source_texts(const wire::DatasetRecord* d) {
  if (!d) return {std::string(em_dash()), BiNull{}};
  if (!d->source_key) {
    std::string value = d->source_kind == "p6xml" ? "P6 XML file" : "XER file";
    std::string sub = d->file_name.value_or(d->name) + " \xC2\xB7 imported ";
    // Takes the date part: "2024-05-06T07:08:09" gives "2024-05-06". A shorter text adds nothing,
    // since substr would otherwise cut an incomplete date.
    if (d->imported_at.size() >= 10) sub += d->imported_at.substr(0, 10);
    return {value, sub};
  }
  const std::string& key = *d->source_key;
  // rfind with position 0 can only match at the start, so this is a prefix test. A key with
  // neither prefix counts as a database.
  std::string value = key.rfind("eppm:", 0) == 0      ? "P6 EPPM"
                      : key.rfind("javaapi:", 0) == 0 ? "P6 Java API"
                                                      : "P6 database";
  std::string sub = "Read live (read-only) at ";
  // Takes hours and minutes: "2024-05-06T07:08:09" gives "07:08". The length check also keeps
  // substr from throwing on a text shorter than 11 characters.
  if (d->imported_at.size() >= 16) sub += d->imported_at.substr(11, 5);
  return {value, sub};
}

OverviewSectionRows overview_section_rows(const OverviewInput& in) {
  OverviewSectionRows out;
  // Without an overview all row sets stay empty, including the figures that do not depend on the
  // JSON.
  if (!in.overview) return out;
  const json& o = *in.overview;
  const json& project = json_field(o, "project");
  auto& kpis = out[0];

  push_kpi(kpis, "data_date", "Data date", short_date_text(json_field(project, "dataDate"), false),
           "Planned start " + short_date_text(json_field(project, "planStart"), false), BiNull{});
  const json& forecast = json_field(o, "forecastFinish");
  push_kpi(kpis, "forecast_finish", "Forecast finish", short_date_text(json_field(forecast, "value"), false),
           note(json_field(forecast, "note")), BiNull{});
  push_kpi(kpis, "baseline_finish", "Baseline finish",
           short_date_text(json_field(json_field(o, "baselineFinish"), "value"), false),
           note(json_field(o, "baselineSource")), BiNull{});
  const json& variance = json_field(o, "scheduleVarianceDays");
  // Kept optional so that an unknown variance shows a dash with no tone, while a real 0 shows as a
  // value with the tone "ok".
  const auto v = number(json_field(variance, "value"));
  // A variance of up to half a day counts as "ok", as does a negative one: 0.5 is "ok" and 0.6 is
  // "bad".
  push_kpi(kpis, "schedule_variance", "Schedule variance", v ? signed_days_text(*v) : std::string(em_dash()),
           note(json_field(variance, "note")), v ? BiValue(std::string(*v > 0.5 ? "bad" : "ok")) : BiValue(BiNull{}));
  const json& health = json_field(o, "health");
  const auto score = number(json_field(health, "score"));
  std::string checks;
  append_int(checks, whole_or_zero(json_field(health, "checksPassed")));
  checks += '/';
  append_int(checks, whole_or_zero(json_field(health, "checksApplicable")));
  checks += " DCMA checks passed (preliminary)";
  BiValue health_tone = BiNull{};
  // The tone is chosen from the unrounded score: 80 is "ok", 79.6 is "warn" and 59.9 is "bad". No
  // score leaves the tone NULL.
  if (score) health_tone = std::string(*score >= 80 ? "ok" : *score >= 60 ? "warn" : "bad");
  push_kpi(kpis, "health", "Schedule health", score ? format_grouped_number(*score, 0) : std::string(em_dash()), checks,
           health_tone);
  auto source = data_source_texts(in.dataset);
  push_kpi(kpis, "data_source", "Data source", source.first, source.second, BiNull{});
  push_kpi(kpis, "activities", "Activities", count_text(json_field(o, "totalActivities")),
           count_text(json_field(o, "milestones")) + " milestones \xC2\xB7 " +
               count_text(json_field(o, "loeAndSummary")) + " LOE/summary",
           BiNull{});
  push_kpi(kpis, "completed", "Completed", count_text(json_field(o, "completed")), BiNull{}, std::string("ok"));
  push_kpi(kpis, "in_progress", "In progress", count_text(json_field(o, "inProgress")), BiNull{}, BiNull{});
  push_kpi(kpis, "not_started", "Not started", count_text(json_field(o, "notStarted")), BiNull{}, BiNull{});
  push_kpi(kpis, "critical", "Critical", count_text(json_field(o, "critical")),
           std::string("P6 total float \xE2\x89\xA4 critical threshold"), std::string("bad"));
  push_kpi(kpis, "near_critical", "Near-critical", count_text(json_field(o, "nearCritical")),
           "Float within " + count_text(json_field(o, "nearCriticalThresholdDays")) + " working days of critical",
           std::string("warn"));
  const json& planned = json_field(o, "plannedPct");
  // Both percentages fall back to 0 when missing, so this line always shows two numbers.
  push_kpi(kpis, "progress_note", "Progress",
           "Planned at data date " + format_grouped_number(number_or_zero(json_field(planned, "value")), 1) +
               "%   \xC2\xB7   Actual " +
               format_grouped_number(number_or_zero(json_field(json_field(o, "actualPct"), "value")), 1) + "%",
           note(json_field(planned, "note")), BiNull{});
  const json& name = json_field(project, "name");
  const std::string name_text = name.is_string() ? name.get<std::string>() : std::string();
  std::string object_text;
  append_int(object_text, in.project_id);
  // The space after the \xB7 escape matters: a hex escape takes in as many hex digits as follow,
  // and the "d" of "data" is one.
  push_kpi(kpis, "project_name", "Project", name.is_string() ? name_text : in.short_name,
           "ID " + in.short_name + " \xC2\xB7 P6 object " + object_text + " \xC2\xB7 data date " +
               short_date_text(json_field(project, "dataDate"), true),
           BiNull{});
  push_kpi(kpis, "project_chip", "Project", in.short_name + " \xE2\x80\x94 " + name_text, BiNull{}, BiNull{});
  // The time comes from the input rather than from the clock, so the same input gives the same
  // rows.
  std::string synced = "Synced from Norvo ";
  append_short_datetime(synced, in.now);
  push_kpi(kpis, "synced", "Synced", synced, BiNull{}, BiNull{});

  const json& bins = array_of(json_field(o, "floatDistribution"));
  for (size_t i = 0; i < bins.size(); ++i) {
    const json& label = json_field(bins[i], "label");
    BiValue label_cell = label.is_string() ? text_cell(label.get_ref<const std::string&>()) : BiValue(BiNull{});
    // The colour is worked out before the label is moved into the row below; after the move the
    // label could no longer be compared.
    const std::string color = bin_color(label_cell);
    out[1].push_back(
        {static_cast<int64_t>(i), std::move(label_cell), integer_cell_from_json(json_field(bins[i], "count")), color});
  }
  for (const auto& point : array_of(json_field(o, "sCurve")))
    out[2].push_back({date_cell_from_json(json_field(point, "date")),
                      real_cell_from_json(json_field(point, "plannedPct")),
                      real_cell_from_json(json_field(point, "forecastPct"))});
  const json& milestones = array_of(json_field(o, "upcomingMilestones"));
  for (size_t i = 0; i < milestones.size(); ++i) {
    const json& m = milestones[i];
    const json& critical = json_field(m, "critical");
    // The flag is text or NULL, not a boolean: only a JSON true gives "Critical", while false and
    // a missing value both give NULL.
    out[3].push_back(
        {static_cast<int64_t>(i), text_cell_from_json(json_field(m, "code")),
         critical.is_boolean() && critical.get<bool>() ? BiValue(std::string("Critical")) : BiValue(BiNull{}),
         text_cell_from_json(json_field(m, "name")), date_cell_from_json(json_field(m, "date")),
         date_cell_from_json(json_field(m, "planned")), real_cell_from_json(json_field(m, "varianceDays")),
         real_cell_from_json(json_field(m, "totalFloatDays"))});
  }
  const json& indicators = array_of(json_field(o, "riskIndicators"));
  for (size_t i = 0; i < indicators.size(); ++i) {
    const json& e = indicators[i];
    const bool is_array = e.is_array();
    // Each indicator is an array with a text first, the count second and a further text third. The
    // count is stored ahead of the texts, so the row order differs from the JSON order.
    const int64_t count = is_array && e.size() > 1 ? whole_or_zero(e[1]) : 0;
    // Missing parts do not drop the indicator. An entry with one element keeps its text, gets a
    // count of 0 with the green colour, and has NULL for the last text.
    out[4].push_back({static_cast<int64_t>(i), count,
                      is_array && !e.empty() ? text_cell_from_json(e[0]) : BiValue(BiNull{}),
                      is_array && e.size() >= 3 ? text_cell_from_json(e[2]) : BiValue(BiNull{}),
                      std::string(count > 0 ? "#B91C1C" : "#15803D")});
  }
  const json& wbs = array_of(json_field(o, "wbsBreakdown"));
  for (size_t i = 0; i < wbs.size(); ++i) {
    const json& w = wbs[i];
    out[5].push_back(
        {static_cast<int64_t>(i), text_cell_from_json(json_field(w, "code")),
         text_cell_from_json(json_field(w, "name")), integer_cell_from_json(json_field(w, "activities")),
         integer_cell_from_json(json_field(w, "completed")), integer_cell_from_json(json_field(w, "inProgress")),
         integer_cell_from_json(json_field(w, "critical")), date_cell_from_json(json_field(w, "start")),
         date_cell_from_json(json_field(w, "finish")), real_cell_from_json(json_field(w, "percentComplete"))});
  }
  return out;
}

}  // namespace norvo::bi
