#pragma once
// Reading the two kinds of XER field value that must read alike everywhere: ids and date-times.
#include <cstdint>
#include <optional>
#include <string_view>

#include "norvo/text/datetime.hpp"

namespace norvo {

// A 64-bit signed id: the text trimmed of white space must be an optional single sign followed by
// one or more decimal digits and nothing else, within the 64-bit signed range; else none.
std::optional<int64_t> parse_xer_id(std::string_view text);

// A date-time without zone: the text trimmed of white space must match one of, in this order,
// "%Y-%m-%d %H:%M", "%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%d-%b-%y %H:%M" or "%Y-%m-%d"
// (a date alone gives midnight) as a whole; else none. Nanoseconds are always 0.
std::optional<LocalDateTime> parse_xer_datetime(std::string_view text);

}  // namespace norvo
