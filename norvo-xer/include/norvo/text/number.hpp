#pragma once
// Locale-free text forms of numbers, built on std::to_chars (integers and the common payload forms on a
// table of digit pairs). Every function appends to `out` and allocates nothing beyond the growth of
// `out`; none depends on a global locale or keeps any state.
//
// Four forms of a 64-bit float, decided once for the whole system:
//
//  * Payload form (`append_payload_number`): the form of numbers in the stored schedule payload and in
//    error texts. The fewest significant digits that read back to exactly the same value (shortest round
//    trip). With e the decimal exponent of the first significant digit (value = d.ddd x 10^e):
//      - e in -5..15: plain notation; a whole number gets ".0" ("8.0", "1500.0", "1000000000000000.0"),
//        other values the point in its place ("0.5", "1234.5", "0.00125", "0.00001");
//      - otherwise scientific: first digit, "." and the other digits when there are any, "e", the sign
//        of the exponent always written, the exponent without leading zeros ("1e+16", "1e-6",
//        "1.25e-6", "1.5e+300").
//    A negative value has a leading "-"; zero is "0.0" and negative zero "-0.0". A value that is not
//    finite has no payload form: JSON writers write null for it before calling here; if one is passed
//    anyway it is written "NaN", "inf" or "-inf" so that nothing is lost silently.
//
//  * Plain form (`append_plain_number`): std::to_chars shortest round trip as the standard library gives
//    it ("8", "0.5", "1500.25", "1e+16", "1e-06"), for general text such as messages and labels where
//    no fixed layout is asked for. Not finite: "nan", "inf", "-inf".
//
//  * Error-text form (`append_error_number`): the payload form, so that an error names a value exactly as
//    the payload would hold it ("floating point `12.0`").
//
//  * Fixed form (`append_fixed_number`): std::to_chars shortest round trip in fixed notation, never an
//    exponent, no point for a whole number ("8", "0.5", "10000000000000000"), for warnings that show a
//    value read from an export. Not finite: "nan", "inf", "-inf".
//
//  * Fixed-decimals form (`append_fixed_decimals`): exactly `decimals` digits after the point (none and
//    no point for 0), std::to_chars fixed with that precision: the exact binary value is rounded, so a
//    value that is exactly half way rounds to even ("0.25" to one decimal is "0.2", "2.5" to none is
//    "2") while 0.15, stored a little below, gives "0.1". A negative value that rounds to zero keeps its
//    sign ("-0.0"). Not finite: "nan", "inf", "-inf". `append_signed_fixed_decimals` puts "+" before a
//    text that has no "-" ("+2.0", "+0.0", "-0.5").
//
// Integers: decimal, a leading "-" when negative, no leading zeros, no grouping.
//
// The `put_` forms write the same texts through a pointer into room the caller has made (at most the
// bound each names) and return the end of what they wrote: for writers that fill a whole record's text at
// once rather than growing a string value by value. The forms of nearly every value are written in
// place; the rare ones (scientific notation, say) go through a short string of their own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvo {

void append_payload_number(std::string& out, double value);
void append_plain_number(std::string& out, double value);
void append_fixed_number(std::string& out, double value);
void append_fixed_decimals(std::string& out, double value, unsigned decimals);
void append_signed_fixed_decimals(std::string& out, double value, unsigned decimals);
inline void append_error_number(std::string& out, double value) { append_payload_number(out, value); }

void append_int(std::string& out, int64_t value);
void append_uint(std::string& out, uint64_t value);
// The most characters put_int, put_uint and put_payload_number write.
inline constexpr std::size_t kMaxIntChars = 20;
inline constexpr std::size_t kMaxPayloadNumberChars = 32;
char* put_int(char* out, int64_t value);
char* put_uint(char* out, uint64_t value);
char* put_payload_number(char* out, double value);
// `value` in decimal with leading zeros up to `width` digits (more digits when the value needs them).
void append_zero_padded(std::string& out, uint64_t value, unsigned width);

// Convenience forms returning a new string.
std::string plain_number_text(double value);
std::string fixed_number_text(double value);
std::string fixed_decimals_text(double value, unsigned decimals);
std::string int_text(int64_t value);
std::string uint_text(uint64_t value);

// Reading numbers from text (ASCII digits only; no white space anywhere, no locale).
//
// A whole text as a signed decimal integer: an optional "+" or "-", then one or more digits and nothing
// else; none for any other text and for a value outside the 64-bit range.
std::optional<int64_t> parse_decimal_int(std::string_view text);
// A whole text as an unsigned decimal integer: an optional "+", then one or more digits and nothing
// else; none for any other text and for a value above `limit`.
std::optional<uint64_t> parse_decimal_uint(std::string_view text, uint64_t limit);
// A decimal floating-point number: an optional sign, then digits with an optional decimal point
// (at least one digit; the point may lead or trail) and an optional exponent (e or E, optional sign,
// digits); or, with an optional sign, inf, infinity or nan in any letter case. Nothing else, no white
// space inside. Magnitudes beyond the 64-bit range give infinity, tiny ones zero.
std::optional<double> parse_decimal_number(std::string_view text);

}  // namespace norvo
