#include "norvo/analytics/planned_value.hpp"

#include <algorithm>

#include "norvo/text/datetime_span.hpp"

namespace norvo::analytics {

double planned_value_at(std::span<const ValueSpan> spans, const LocalDateTime& at) {
  double total = 0.0;
  for (const ValueSpan& span : spans) {
    if (at >= span.finish) {
      total += span.value;
      continue;
    }
    if (at <= span.start) continue;
    // Here start < at < finish, so both differences are positive and fit whenever the span does; a span
    // too long for 64-bit minutes counts as not yet begun rather than as a wrapped number.
    const auto elapsed = minutes_between(span.start, at);
    const auto whole = minutes_between(span.start, span.finish);
    if (!elapsed || !whole) continue;
    const double elapsed_days = static_cast<double>(*elapsed) / 1440.0;
    const double span_days = std::max(static_cast<double>(*whole) / 1440.0, 1e-9);
    total += elapsed_days * span.value / span_days;
  }
  return total;
}

}  // namespace norvo::analytics
