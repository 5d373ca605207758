// The WHATWG decoders for UTF-8, UTF-16LE, UTF-16BE and windows-1252.
#include "norvo/text/unicode.hpp"
#include "text/ascii_scan.hpp"

namespace norvo {

namespace {

using text_detail::ascii_run;

// windows-1252 bytes 0x80..0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 control of the
// same value, as the web's table has it. Every other byte maps to the code point of its value.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

template <bool kLittleEndian>
void decode_utf16(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [s](std::size_t k) -> char32_t {
    return kLittleEndian ? static_cast<char32_t>(s[2 * k] | (s[2 * k + 1] << 8))
                         : static_cast<char32_t>((s[2 * k] << 8) | s[2 * k + 1]);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit_at(k);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF) {
      // A lead surrogate combines with a trail surrogate that follows; otherwise it is replaced
      // and the next unit is read on its own.
      if (k + 1 < units) {
        const char32_t t = unit_at(k + 1);
        if (t >= 0xDC00 && t <= 0xDFFF) {
          append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (t - 0xDC00));
          ++k;
          continue;
        }
      } else if (bytes.size() % 2 != 0) {
        // A lead surrogate still waiting for its trail when the input ends on an odd byte: the end
        // of the input is one error, not two.
        append_utf8(out, kReplacementCharacter);
        return;
      }
      append_utf8(out, kReplacementCharacter);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      append_utf8(out, kReplacementCharacter);
    } else {
      append_utf8(out, u);
    }
  }
  if (bytes.size() % 2 != 0) append_utf8(out, kReplacementCharacter);
}

}  // namespace

void append_decoded_utf8_lossy(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = ascii_run(p, i, n);
    if (run > 0) {
      out.append(p + i, run);
      i += run;
      continue;
    }
    const Utf8Step step = utf8_next(bytes, i);
    if (step.valid) {
      out.append(p + i, step.length);
    } else {
      append_utf8(out, kReplacementCharacter);
    }
    i += step.length;
  }
}

void append_decoded_utf16le(std::string_view bytes, std::string& out) { decode_utf16<true>(bytes, out); }
void append_decoded_utf16be(std::string_view bytes, std::string& out) { decode_utf16<false>(bytes, out); }

void append_decoded_windows1252(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size() + bytes.size() / 8);
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = ascii_run(p, i, n);
    if (run > 0) {
      out.append(p + i, run);
      i += run;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(p[i++]);
    append_utf8(out, b < 0xA0 ? static_cast<char32_t>(kWindows1252High[b - 0x80]) : static_cast<char32_t>(b));
  }
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  append_decoded_utf8_lossy(bytes, out);
  return out;
}

}  // namespace norvo
