/*
 * Turns values into JSON text in two styles. The `write_json_*` functions append to a `JsonOut`,
 * while the `put_json_*` functions write at a raw pointer and, on success, return the position
 * after their last byte, so the caller must have made room beforehand. Strings are first tried as
 * one plain copy, and a text that is too long or needs escapes goes through `escape_into` instead.
 * `JsonObjectWriter::key` places the commas between members, but braces and array commas are left
 * to the surrounding code.
 */
#include "norvo/json/writer.hpp"

#include <cmath>
#include <cstring>

#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::json {

namespace {

// Escapes one stretch of a text into `out`, written in place into room made for the longest result
// (six bytes for each byte) and cut back to what was written.
void escape_into(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::size_t at = out.size();
  out.resize(at + 6 * text.size());
  // Stays valid until the last resize, since nothing in the loop changes the size of `out`.
  char* d = out.data() + at;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, so a multi-byte character split between two stretches
    // comes out whole in the joined output.
    if (c >= 0x20 && c != '"' && c != '\\') {
      *d++ = ch;
      continue;
    }
    *d++ = '\\';
    switch (c) {
      case '"':
        *d++ = '"';
        break;
      case '\\':
        *d++ = '\\';
        break;
      case 0x08:
        *d++ = 'b';
        break;
      case 0x09:
        *d++ = 't';
        break;
      case 0x0A:
        *d++ = 'n';
        break;
      case 0x0C:
        *d++ = 'f';
        break;
      case 0x0D:
        *d++ = 'r';
        break;
      default:
        d[0] = 'u';
        d[1] = '0';
        d[2] = '0';
        d[3] = kHex[c >> 4];
        d[4] = kHex[c & 0xF];
        d += 5;
    }
  }
  out.resize(static_cast<std::size_t>(d - out.data()));
}

// How much of a long text is escaped before the output may be handed on.
constexpr std::size_t kStringStretch = std::size_t{64} << 10;

// Whether a byte is written escaped.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Whether any of the eight bytes in `w` needs an escape: below 0x20, a quote or a backslash.
bool any_needs_escape(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  auto has_zero = [](uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
  // `~w` drops bytes of 0x80 and above. A borrow can mark a neighbouring byte wrongly, but it only
  // starts at a byte that is itself below 0x20, so the yes-or-no answer stays exact.
  const bool below_space = ((w - kOnes * 0x20) & ~w & kHigh) != 0;
  // XOR with a word of eight copies of the character turns each matching byte into zero.
  return below_space || has_zero(w ^ (kOnes * '"')) || has_zero(w ^ (kOnes * '\\'));
}

// Whether the text holds nothing that needs an escape.
bool is_plain(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    // Copied rather than read through a cast pointer, because the text may start at any alignment.
    std::memcpy(&w, p, sizeof w);
    if (any_needs_escape(w)) return false;
  }
  for (; n > 0; ++p, --n)
    if (needs_escape(static_cast<unsigned char>(*p))) return false;
  return true;
}

// Appends `before`, the text and `after` in one step when the text needs no escape; false otherwise.
bool append_plain(std::string& out, std::string_view before, std::string_view text, std::string_view after) {
  // Nothing has been appended yet at this point, so after false the caller can start over on an
  // unchanged `out`.
  if (!is_plain(text)) return false;
  const std::size_t at = out.size();
  // This may move the buffer, so none of the three views may point into `out`.
  out.resize(at + before.size() + text.size() + after.size());
  char* d = out.data() + at;
  std::memcpy(d, before.data(), before.size());
  d += before.size();
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(d, text.data(), text.size());
  std::memcpy(d + text.size(), after.data(), after.size());
  return true;
}

}  // namespace

void write_json_string(JsonOut out, std::string_view text) {
  if (text.size() <= kStringStretch && append_plain(out.text(), "\"", text, "\"")) return;
  out.push_back('"');
  // A text of 150,000 bytes goes out as two stretches of 65,536 and a rest of 18,928. The rest is
  // never empty here, because a text of exactly one stretch does not enter the loop.
  while (text.size() > kStringStretch) {
    escape_into(out.text(), text.substr(0, kStringStretch));
    text.remove_prefix(kStringStretch);
    // Placed between stretches so that a huge string need not be held escaped in full before
    // output can be handed on.
    out.piece_boundary();
  }
  escape_into(out.text(), text);
  out.push_back('"');
}

void write_json_number(JsonOut out, double value) {
  // JSON has no notation for NaN or the infinities, so they become null.
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  append_payload_number(out.text(), value);
}

void write_json_int(JsonOut out, int64_t value) { append_int(out.text(), value); }
void write_json_uint(JsonOut out, uint64_t value) { append_uint(out.text(), value); }
void write_json_bool(JsonOut out, bool value) { out.append(value ? "true" : "false"); }
void write_json_null(JsonOut out) { out.append("null"); }

void write_json_datetime(JsonOut out, const LocalDateTime& value) {
  // The date-time text holds nothing that needs escaping.
  out.push_back('"');
  append_payload_datetime(out.text(), value);
  out.push_back('"');
}

char* put_json_number(char* out, double value) {
  if (!std::isfinite(value)) return put_json_null(out);
  return put_payload_number(out, value);
}

char* put_json_int(char* out, int64_t value) { return put_int(out, value); }
char* put_json_uint(char* out, uint64_t value) { return put_uint(out, value); }

char* put_json_bool(char* out, bool value) {
  if (value) {
    std::memcpy(out, "true", 4);
    return out + 4;
  }
  std::memcpy(out, "false", 5);
  return out + 5;
}

char* put_json_null(char* out) {
  std::memcpy(out, "null", 4);
  return out + 4;
}

// The common form takes 21 bytes with its quotes, a fraction adds up to ten, and a year outside 0
// to 9999 needs more.
char* put_json_datetime(char* out, const LocalDateTime& value) {
  *out = '"';
  char* end = put_payload_datetime(out + 1, value);
  *end = '"';
  return end + 1;
}

// Needs room for the text and two quotes. Returns nullptr with nothing written when a byte needs
// an escape, and the caller must then write the string another way.
char* put_json_plain_string(char* out, std::string_view text) {
  if (!is_plain(text)) return nullptr;
  *out = '"';
  if (!text.empty()) std::memcpy(out + 1, text.data(), text.size());
  out[text.size() + 1] = '"';
  return out + text.size() + 2;
}

void JsonObjectWriter::key(std::string_view key) {
  const bool first = !has_key_;
  has_key_ = true;
  // A failed `append_plain` leaves the output as it was, so the slower path below can write the
  // comma itself without doubling it.
  if (key.size() <= kStringStretch && append_plain(out_.text(), first ? "\"" : ",\"", key, "\":")) return;
  if (!first) out_.push_back(',');
  write_json_string(out_, key);
  out_.push_back(':');
}

void write_minute_field(JsonObjectWriter& w, std::string_view key, uint16_t value) {
  w.key(key);
  write_json_uint(w.out(), value);
}

void write_json_string_array(const std::vector<std::string>& values, JsonOut out) {
  out.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    write_json_string(out, values[i]);
    // Comes after each complete value, so a long array can be handed on bit by bit.
    out.piece_boundary();
  }
  out.push_back(']');
}

void write_work_period_json(const std::vector<WorkPeriod>& periods, JsonOut out) {
  out.push_back('[');
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (i) out.push_back(',');
    out.push_back('{');
    // A fresh writer for each period, because its `has_key_` state decides whether a comma
    // precedes the key. A period comes out as {"start_min":480,"end_min":720}.
    JsonObjectWriter w(out);
    write_minute_field(w, "start_min", periods[i].start_min);
    write_minute_field(w, "end_min", periods[i].end_min);
    out.push_back('}');
  }
  out.push_back(']');
}

}  // namespace norvo::json
