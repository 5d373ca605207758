#pragma once
// The progress and earned-value forecast: the reply of progress_forecast.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "norvo/text/datetime.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// The measures of one loaded update of the project.
struct ProgressPeriod {
  std::string label;
  LocalDateTime data_date;
  std::optional<LocalDateTime> forecast_finish;
  std::optional<double> finish_variance_days;
  double pv = 0.0;
  double ev = 0.0;
  std::optional<double> ac;
  double percent_complete = 0.0;
  double percent_planned = 0.0;
  std::optional<double> spi;
  std::optional<double> cpi;
  std::optional<double> spi_t;
  std::optional<LocalDateTime> es_forecast;
  uint64_t completed = 0;
  uint64_t in_progress = 0;
  uint64_t activities = 0;
  std::optional<double> observed_productivity_pct;
  std::optional<double> forecast_error_days;
  bool is_current = false;
};

struct ProgressForecast {
  std::string measure;  // "cost" or "hours"
  std::string baseline_label;
  std::optional<LocalDateTime> baseline_start;
  std::optional<LocalDateTime> baseline_finish;
  double bac = 0.0;
  ProgressPeriod current;
  double sv = 0.0;
  std::optional<double> cv;
  std::optional<double> eac_cpi;
  std::optional<double> eac_planned_rate;
  std::optional<double> etc;
  std::optional<double> vac;
  std::optional<double> tcpi;
  std::vector<ProgressPeriod> updates;
  std::vector<LocalDate> months;
  std::vector<double> baseline_curve;
  std::vector<double> forecast_curve;
  uint64_t matched = 0;
  uint64_t unmatched_current = 0;
  std::vector<std::string> notes;
};

// All 20 keys (each period with its 19); absent and non-finite values are null.
Json progress_forecast_to_json(const ProgressForecast& forecast);
// The same written as text.
void write_progress_forecast(ReplyOut& out, const ProgressForecast& forecast);

}  // namespace norvo::wire
