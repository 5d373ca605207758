#pragma once
// The text forms of dates and date-times on the command boundary.
//
// Written: 2024-03-01T08:00:00, with ".250" / ".000001" / ".000000001" only when the fraction of a second
// is not zero (3, 6 or 9 digits, whichever is exact); plain dates 2024-03-01; years outside 0..9999 with
// a sign and at least four digits (+10000, -0001).
//
// Read: the same forms, more leniently: white space before every item, 1- or 2-digit month, day, hour,
// minute and second, an optional fraction of any length (digits past the ninth ignored). A text that does
// not read fails with one of "input contains invalid characters", "premature end of input",
// "trailing input" or "input is out of range".
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"

namespace norvo::wire {

std::string datetime_text(const LocalDateTime& value);
std::string date_text(const LocalDate& value);
// The same forms appended to a text.
void append_datetime_text(std::string& out, const LocalDateTime& value);
void append_date_text(std::string& out, const LocalDate& value);

Result<LocalDateTime> parse_datetime_text(std::string_view text);
Result<LocalDate> parse_date_text(std::string_view text);

}  // namespace norvo::wire
