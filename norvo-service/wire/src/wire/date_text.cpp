#include "norvo/wire/date_text.hpp"

#include "norvo/text/datetime_text.hpp"

namespace norvo::wire {

namespace {

// The command boundary reads the payload's forms, checking ranges last, taking a leap second, and
// refusing years beyond +-2^18 so that later arithmetic in minutes cannot overflow.
constexpr DateTextRules kCommandDateRules{
    .ranges_checked_last = true,
    .max_second = 60,
    .min_year = -262144,
    .max_year = 262143,
};

}  // namespace

void append_datetime_text(std::string& out, const LocalDateTime& v) {
  // A leap second may be held as a fraction of one second or more; it is written as second 60.
  if (v.nanosecond >= 1'000'000'000u) {
    LocalDateTime leap = v;
    leap.second = static_cast<uint8_t>(v.second + 1);
    leap.nanosecond = v.nanosecond - 1'000'000'000u;
    append_payload_datetime(out, leap);
    return;
  }
  append_payload_datetime(out, v);
}

void append_date_text(std::string& out, const LocalDate& v) { norvo::append_date(out, v); }

std::string datetime_text(const LocalDateTime& v) {
  std::string out;
  append_datetime_text(out, v);
  return out;
}

std::string date_text(const LocalDate& v) { return norvo::date_text(v); }

Result<LocalDateTime> parse_datetime_text(std::string_view text) {
  return parse_payload_datetime(text, kCommandDateRules);
}

Result<LocalDate> parse_date_text(std::string_view text) { return parse_date(text, kCommandDateRules); }

}  // namespace norvo::wire
