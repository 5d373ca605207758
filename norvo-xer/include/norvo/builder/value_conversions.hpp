#pragma once
// The conversions with which the schedule builder turns XER field texts into model values.
// White space is the Unicode White_Space set; trimming removes it from both ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "norvo/text/datetime.hpp"
#include "norvo/text/number.hpp"

namespace norvo {

// Numbers are read by parse_decimal_number (norvo/text/number.hpp).

// The value trimmed; an empty result gives none.
std::optional<std::string> xer_trimmed_text(std::string_view value);
// The trimmed value as a number (parse_decimal_number); may be NaN or infinite.
std::optional<double> xer_number(std::string_view value);
// xer_number, with 0.0 for none and for a value that is not finite, so that required numbers of the
// model are always finite.
double xer_number_or_zero(std::string_view value);
// The trimmed value when it is exactly one character: "Y" yes, "N" no; anything else none.
std::optional<bool> xer_p6_flag(std::string_view value);
// Yes when the trimmed value is exactly "Y".
bool xer_y_flag(std::string_view value);
// parse_xer_id, with 0 for none.
int64_t xer_id_or_zero(std::string_view value);

}  // namespace norvo
