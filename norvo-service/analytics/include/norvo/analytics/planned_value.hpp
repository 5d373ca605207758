#pragma once
// Planned value accrued by a moment, in proportion to the calendar time elapsed in each span.
#include <span>

#include "norvo/text/datetime.hpp"

namespace norvo::analytics {

struct ValueSpan {
  LocalDateTime start;   // when the amount begins to accrue
  LocalDateTime finish;  // when the whole amount has accrued
  double value = 0.0;
};

// The sum, in list order from zero, of what each span has accrued by `at`: its whole value once `at`
// reaches its finish (tested first), nothing up to its start, and in between elapsed days x value /
// span days, counted in whole calendar minutes (every minute counts, working or not).
double planned_value_at(std::span<const ValueSpan> spans, const LocalDateTime& at);

}  // namespace norvo::analytics
