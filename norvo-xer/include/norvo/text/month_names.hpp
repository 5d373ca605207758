#pragma once
// The one table of English month abbreviations, for every date form that names a month ("05-Mar-24").
// Never the C library's locale: these texts are part of file formats and result texts.
#include <array>
#include <optional>
#include <string_view>

namespace norvo {

// Index 0 is January.
inline constexpr std::array<std::string_view, 12> kEnglishMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The month (1..12) whose abbreviation is `text`, ignoring ASCII letter case; none for anything else.
std::optional<unsigned> english_month_from_abbreviation(std::string_view text);

// The abbreviation of month 1..12 ("Jan"); a month outside that range gives "???".
std::string_view english_month_abbreviation(unsigned month);

}  // namespace norvo
