#pragma once
// The calendar date that begins a P6 date or date-time text ("2025-12-25", "2025-12-25T00:00:00").
#include <optional>
#include <string_view>

#include "norvo/text/datetime.hpp"

namespace norvo::connectors {

// The date written year-month-day with hyphens in the first ten bytes of `text` (what follows is not
// looked at); none when the text is shorter or those bytes are no existing date.
std::optional<LocalDate> date_prefix(std::string_view text);

}  // namespace norvo::connectors
