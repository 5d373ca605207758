#pragma once
// The JSON form of a schedule-health report: the reply of schedule_health.
#include "norvo/wire/health_report.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

// All ten keys; `details` and `activities` are keyed by the activity id's decimal text.
Json health_report_to_json(const wire::HealthReport& report);
// The same written as text.
void write_health_report(ReplyOut& out, const wire::HealthReport& report);

}  // namespace norvo::wire
