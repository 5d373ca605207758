#pragma once
// The fifteen schedule-health limits: the `thresholds` argument of schedule_health, the settings section
// `health`, and the `thresholds` echoed in every health report.
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// Every field has its own default (the DCMA values). No value is range-checked.
struct Thresholds {
  double logic_pct = 5;
  double leads_max = 0;
  double lags_pct = 5;
  double fs_pct = 90;
  double hard_constraints_pct = 5;
  double high_float_days = 44;
  double high_float_pct = 5;
  double high_duration_days = 44;
  double high_duration_pct = 5;
  double missed_pct = 5;
  double cpli_min = 0.95;
  double bei_min = 0.95;
  double long_lag_days = 22;
  double critical_path_test_delay_days = 30;
  bool resources_scored = false;
  bool operator==(const Thresholds&) const = default;
};

// An object (each key optional, unknown keys ignored) or an array in declaration order (short arrays
// take the defaults of the missing fields). Numbers accept any JSON number ("f64"); `resourcesScored`
// only true or false ("a boolean"); anything else "struct Thresholds".
Result<Thresholds> deserialize_thresholds(const Json& value);

// All fifteen keys; a non-finite limit is written as null.
Json thresholds_to_json(const Thresholds& thresholds);
void write_thresholds(ReplyOut& out, const Thresholds& thresholds);  // the same as text

// The thresholds a settings document holds: its `health` value read as above when the document is an
// object with that key and the value reads; the defaults otherwise (a reading error is dropped).
Thresholds thresholds_from_settings(const Json& settings_document);

}  // namespace norvo::wire
