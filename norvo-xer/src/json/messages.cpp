/*
 * Builds the wording of JSON type, value, length and field errors as plain strings. The found
 * functions describe the value met in the input, and their result goes as `found` into
 * invalid_type_message or invalid_value_message, which join it to what the caller expected. No
 * position is known here; the reader appends line and column.
 */
#include "norvo/json/messages.hpp"

#include "norvo/text/number.hpp"

namespace norvo::json {

std::string found_null() { return "null"; }

std::string found_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string found_integer(int64_t value) {
  std::string s = "integer `";
  append_int(s, value);
  s.push_back('`');
  return s;
}

std::string found_unsigned(uint64_t value) {
  std::string s = "integer `";
  append_uint(s, value);
  s.push_back('`');
  return s;
}

std::string found_float(double value) {
  std::string s = "floating point `";
  append_error_number(s, value);
  s.push_back('`');
  return s;
}

std::string found_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "string \"";
  s.reserve(s.size() + text.size() + 1);
  for (char ch : text) {
    // Where plain char is signed, bytes from 0x80 up are negative and would pass the c < 0x20 test
    // below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\t':
        s += "\\t";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\r':
        s += "\\r";
        break;
      case 0:
        s += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          s += "\\u{";
          if (c >= 0x10) s.push_back(kHex[c >> 4]);
          s.push_back(kHex[c & 0xF]);
          s.push_back('}');
        } else {
          s.push_back(ch);
        }
    }
  }
  s.push_back('"');
  return s;
}

std::string found_sequence() { return "sequence"; }
std::string found_map() { return "map"; }

std::string invalid_type_message(std::string_view found, std::string_view expected) {
  std::string s = "invalid type: ";
  s.append(found).append(", expected ").append(expected);
  return s;
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
  std::string s = "invalid value: ";
  s.append(found).append(", expected ").append(expected);
  return s;
}

std::string invalid_length_message(std::size_t count, std::string_view expected) {
  std::string s = "invalid length ";
  append_uint(s, count);
  s.append(", expected ").append(expected);
  return s;
}

// The spellings are listed in the order given, each in backquotes; an empty list leaves the text
// ending after "one of ".
std::string unknown_variant_message(std::string_view text, std::span<const std::string_view> spellings) {
  std::string s = "unknown variant `";
  s.append(text).append("`, expected one of ");
  bool first = true;
  for (auto sp : spellings) {
    if (!first) s.append(", ");
    first = false;
    s.push_back('`');
    s.append(sp);
    s.push_back('`');
  }
  return s;
}

std::string unknown_variant_message(std::string_view text, std::initializer_list<std::string_view> spellings) {
  return unknown_variant_message(text, std::span<const std::string_view>(spellings.begin(), spellings.size()));
}

std::string duplicate_field_message(std::string_view key) {
  std::string s = "duplicate field `";
  s.append(key).push_back('`');
  return s;
}

std::string missing_field_message(std::string_view key) {
  std::string s = "missing field `";
  s.append(key).push_back('`');
  return s;
}

}  // namespace norvo::json
