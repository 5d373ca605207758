/*
 * Builds the error texts for JSON values that do not fit. describe_value words the value that was
 * found, with float_text and quoted_text supplying the forms for floats and strings, and
 * invalid_type and invalid_value join that wording to what was expected. The length, field and
 * variant errors need no value and work from a count or a name. The tests compare these texts in
 * full, so a change in wording here is a change in behaviour.
 */
#include "norvo/wire/wire_error.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "norvo/text/number.hpp"

namespace norvo::wire {

// Takes the shortest digits that read back to the same double, splits them into bare digits and an
// exponent, and lays them out again. NaN, infinities and zero return early because the layout
// below needs a finite number other than zero.
std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Negative zero also equals 0, so only the sign bit tells the two apart.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Shortest round-trip digits in scientific layout: "d[.ddd]e±XX".
  char buf[64];
  // The longest such text of a double has 24 characters, so the buffer cannot run out.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto epos = sci.find('e');
  std::string_view mantissa = sci.substr(0, epos);
  // The exponent comes as "+02" or "-05"; atoi accepts the sign and the leading zero, and the
  // temporary string gives it the terminator it needs.
  const int exponent = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  std::string out;
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  // Leaves the digits alone: "1.25e+01" gives "125" with exponent 1.
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const double magnitude = std::fabs(value);
  // 1e16 itself takes the exponent layout, while 0.0001 equals the lower limit and stays in plain
  // decimals.
  if (magnitude >= 1e16 || magnitude < 1e-4) {
    out.push_back(digits[0]);
    if (digits.size() > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += int_text(exponent);
    return out;
  }
  // The three cases by example: 0.00125 has point -2 and becomes "0." + "00" + "125"; 1200 has
  // digits "12" and point 4 and becomes "12" + "00" + ".0"; 12.5 has digits "125" and point 2 and
  // becomes "12" + "." + "5".
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below. As unsigned they reach the default case and UTF-8 text goes through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out.push_back('}');
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_value(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return json::found_null();
    case Json::value_t::boolean:
      return json::found_bool(v.get<bool>());
    case Json::value_t::number_unsigned:
      return json::found_unsigned(v.get<uint64_t>());
    case Json::value_t::number_integer:
      return json::found_integer(v.get<int64_t>());
    // Floats and strings are described in this boundary's own forms (float_text, quoted_text).
    case Json::value_t::number_float:
      return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quoted_text(v.get_ref<const std::string&>());
    case Json::value_t::array:
      return json::found_sequence();
    case Json::value_t::object:
      return json::found_map();
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "unit";
}

WireError invalid_type(const Json& found, std::string_view expected) {
  return Error(json::invalid_type_message(describe_value(found), expected));
}
// The value view uses this for a number of the right kind but out of range, such as -60 for a u16.
WireError invalid_value(const Json& found, std::string_view expected) {
  return Error(json::invalid_value_message(describe_value(found), expected));
}
WireError invalid_length(std::size_t count, std::string_view expected) {
  return Error(json::invalid_length_message(count, expected));
}
WireError missing_field(std::string_view key) { return Error(json::missing_field_message(key)); }

// Names in backquotes: one alone, two joined by "or", three or more after "one of".
WireError unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  // The shorter lists are worded below: two names end in "expected `a` or `b`", and an empty list
  // in "expected no variants". The text is inserted as it is, without escaping.
  if (names.size() >= 3) return Error(json::unknown_variant_message(text, names));
  std::string out = "unknown variant `";
  out.append(text).append("`, expected ");
  if (names.empty()) {
    out += "no variants";
  } else if (names.size() == 1) {
    out.append("`").append(names[0]).append("`");
  } else {
    out.append("`").append(names[0]).append("` or `").append(names[1]).append("`");
  }
  return Error(std::move(out));
}

}  // namespace norvo::wire
