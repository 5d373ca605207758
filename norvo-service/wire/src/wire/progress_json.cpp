/*
 * Describes progress periods and the forecast built around them as tables of JSON keys and member
 * pointers, then exposes the forecast as a tree or as directly written reply text. Both entry
 * points take a ProgressForecast; a ProgressPeriod has no function of its own here and is
 * described only so that the record code can handle it inside other values. Its table therefore
 * has to be visible before the entry points use the record templates.
 */
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::records {

template <>
struct Record<wire::ProgressPeriod> {
  using T = wire::ProgressPeriod;
  static constexpr std::string_view name = "ProgressPeriod";
  // The string is what a client sees and the pointer is what C++ sees, and nothing but this line
  // ties them: spiT comes from spi_t, and esForecast from es_forecast. Renaming the member leaves
  // the JSON alone, while editing the string changes the reply format.
  static constexpr auto fields = std::make_tuple(
      wire::required("label", &T::label), wire::required("dataDate", &T::data_date),
      wire::optional("forecastFinish", &T::forecast_finish),
      wire::optional("finishVarianceDays", &T::finish_variance_days), wire::required("pv", &T::pv),
      wire::required("ev", &T::ev), wire::optional("ac", &T::ac),
      wire::required("percentComplete", &T::percent_complete), wire::required("percentPlanned", &T::percent_planned),
      wire::optional("spi", &T::spi), wire::optional("cpi", &T::cpi), wire::optional("spiT", &T::spi_t),
      wire::optional("esForecast", &T::es_forecast), wire::required("completed", &T::completed),
      wire::required("inProgress", &T::in_progress), wire::required("activities", &T::activities),
      wire::optional("observedProductivityPct", &T::observed_productivity_pct),
      wire::optional("forecastErrorDays", &T::forecast_error_days), wire::required("isCurrent", &T::is_current));
};

template <>
struct Record<wire::ProgressForecast> {
  using T = wire::ProgressForecast;
  static constexpr std::string_view name = "ProgressForecast";
  // The baseline dates and several cost measures are declared optional, but baselineLabel, bac and
  // sv are required. Moving an entry between the two kinds has to go with the type of the member
  // it points at.
  static constexpr auto fields = std::make_tuple(
      wire::required("measure", &T::measure), wire::required("baselineLabel", &T::baseline_label),
      wire::optional("baselineStart", &T::baseline_start), wire::optional("baselineFinish", &T::baseline_finish),
      wire::required("bac", &T::bac), wire::required("current", &T::current), wire::required("sv", &T::sv),
      wire::optional("cv", &T::cv), wire::optional("eacCpi", &T::eac_cpi),
      wire::optional("eacPlannedRate", &T::eac_planned_rate), wire::optional("etc", &T::etc),
      wire::optional("vac", &T::vac), wire::optional("tcpi", &T::tcpi), wire::required("updates", &T::updates),
      wire::required("months", &T::months), wire::required("baselineCurve", &T::baseline_curve),
      wire::required("forecastCurve", &T::forecast_curve), wire::required("matched", &T::matched),
      wire::required("unmatchedCurrent", &T::unmatched_current), wire::required("notes", &T::notes));
};

}  // namespace norvo::records

namespace norvo::wire {

Json progress_forecast_to_json(const ProgressForecast& forecast) { return wire_json(forecast); }

void write_progress_forecast(ReplyOut& out, const ProgressForecast& forecast) { write_reply(out, forecast); }

}  // namespace norvo::wire
