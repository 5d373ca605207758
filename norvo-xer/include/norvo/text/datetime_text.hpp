#pragma once
// Text forms of local dates and date-times, and the parser of the payload date-time text.
//
// Years in every written form: 0..9999 as exactly four digits; any other year with its sign ("+" or
// "-") and at least four digits after it ("-0001", "+10000").
//
// Parsing (`parse_payload_datetime`, `parse_date`) reads, in order: year, "-", month, "-", day, and for
// a date-time "T", hour, ":", minute, ":", second, and an optional fraction ("." and digits).
//  * The year is 1 to 4 digits, or a sign followed by any number of digits (it must fit a 64-bit year).
//  * Month, day, hour, minute and second are 1 or 2 digits.
//  * White space (the Unicode White_Space set) may stand before every part and at the end, but not
//    between the seconds and the fraction's point.
//  * The fraction: "." followed by at least one digit. The first nine digits give the nanoseconds;
//    further digits are read and dropped (truncated, never rounded).
//  * Nothing else may follow (a zone suffix such as "Z" fails).
// The failures and their messages (the whole Error::message):
//  * "premature end of input": the text ends before a required part (a date alone, no seconds);
//  * "trailing input": something other than white space follows the last part;
//  * "input contains invalid characters": a character stands where a digit, separator or "T" belongs;
//  * "input is out of range": a part outside its range (month 1..12, day 1..31, hour 0..23,
//    minute 0..59, second 0..59, a year too large), or a date that does not exist (30 February).
// Parts are checked in text order; whether the date exists is checked once the whole text is read.
//
// `DateTextRules` loosens three of these rules for a reader that needs it (the command boundary): the
// range of a part checked only once the whole text has read (so an invalid character or trailing input
// anywhere decides the message), second 60 for a leap second, and narrower bounds for the year.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"

namespace norvo {

// Payload form: "2024-03-05T08:00:00", and ".500", ".000001" or ".000000001" style fractions only when
// the nanoseconds are not zero (3 digits for whole milliseconds, 6 for whole microseconds, else 9).
// Nanoseconds above 999'999'999 are written as 999'999'999.
void append_payload_datetime(std::string& out, const LocalDateTime& value);
std::string payload_datetime_text(const LocalDateTime& value);
// The same text through a pointer into room of at least kMaxPayloadDateTimeChars; the end of the text.
// A date-time with a fraction or a year outside 0-9999 goes through a short string of its own.
inline constexpr std::size_t kMaxPayloadDateTimeChars = 64;
char* put_payload_datetime(char* out, const LocalDateTime& value);

// Date form "2024-03-05" (the keys of date maps).
void append_date(std::string& out, const LocalDate& value);
std::string date_text(const LocalDate& value);

// Storage form "%Y-%m-%d %H:%M:%S": "2024-03-05 08:00:00" (fraction dropped).
void append_storage_datetime(std::string& out, const LocalDateTime& value);
std::string storage_datetime_text(const LocalDateTime& value);

// Result-text forms "%d-%b-%y" ("05-Mar-24") and "%d-%b-%y %H:%M" ("05-Mar-24 08:00"): two-digit day,
// the English month abbreviation (`month_names.hpp`), the last two digits of the year (taken modulo
// 100, so 1999 and -1 both give "99"), and a 24-hour clock; seconds and fractions are dropped.
void append_short_date(std::string& out, const LocalDate& value);
std::string short_date_text(const LocalDate& value);
void append_short_datetime(std::string& out, const LocalDateTime& value);
std::string short_datetime_text(const LocalDateTime& value);

// The rules of the parsers that may differ from reader to reader; the defaults are the payload's.
struct DateTextRules {
  // Whether a part outside its range fails only once the whole text has read, not where it stands.
  bool ranges_checked_last = false;
  // The largest second: 59, or 60 to take a leap second.
  uint8_t max_second = 59;
  // The years that read; a year beyond them is out of range.
  int64_t min_year = -std::numeric_limits<int64_t>::max();
  int64_t max_year = std::numeric_limits<int64_t>::max();
};

// The payload date-time text as described above.
Result<LocalDateTime> parse_payload_datetime(std::string_view text, const DateTextRules& rules = {});
// A date alone ("2024-03-05"), by the same rules for the date parts; a time after the day is
// "trailing input".
Result<LocalDate> parse_date(std::string_view text, const DateTextRules& rules = {});

// The four messages, for callers that compare or build them.
inline constexpr std::string_view kDatePrematureEnd = "premature end of input";
inline constexpr std::string_view kDateTrailingInput = "trailing input";
inline constexpr std::string_view kDateInvalidCharacters = "input contains invalid characters";
inline constexpr std::string_view kDateOutOfRange = "input is out of range";

}  // namespace norvo
