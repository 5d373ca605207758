// Choosing the decoder of a file's bytes and cutting them into pieces that decode on their own.
#include "norvo/xer/decoding.hpp"

#include <cstring>

#include "norvo/text/unicode.hpp"

namespace norvo {

namespace {

// Picks a decoder from the leading bytes and UTF-8 validity, then converts the text piece by
// piece. Each piece ends just after a line feed or at the end of the data, so no character or line
// is split between two conversions.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Text that needs converting is decoded this many bytes (about) at a time.
constexpr std::size_t kDecodeChunk = std::size_t{1} << 20;

bool starts_with_bytes(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

DetectedEncoding detect_encoding(std::string_view bytes) {
  std::string_view s = bytes;
  if (starts_with_bytes(s, kUtf8Bom)) s.remove_prefix(3);
  // Testing UTF-8 first cannot hide a UTF-16 mark, since 0xFF and 0xFE never occur in valid UTF-8.
  if (is_valid_utf8(s)) return {s, Decoder::None, "utf-8"};
  if (starts_with_bytes(s, kUtf8Bom)) return {s.substr(3), Decoder::Utf8Lossy, "utf-8"};
  if (starts_with_bytes(s, "\xFF\xFE")) return {s.substr(2), Decoder::Utf16Le, "UTF-16LE"};
  if (starts_with_bytes(s, "\xFE\xFF")) return {s.substr(2), Decoder::Utf16Be, "UTF-16BE"};
  return {s, Decoder::Windows1252, "windows-1252"};
}

void append_decoded(Decoder decoder, std::string_view bytes, std::string& out) {
  switch (decoder) {
    case Decoder::None:
      out.append(bytes);
      break;
    case Decoder::Utf8Lossy:
      append_decoded_utf8_lossy(bytes, out);
      break;
    case Decoder::Utf16Le:
      append_decoded_utf16le(bytes, out);
      break;
    case Decoder::Utf16Be:
      append_decoded_utf16be(bytes, out);
      break;
    case Decoder::Windows1252:
      append_decoded_windows1252(bytes, out);
      break;
  }
}

// Needs `pos` no greater than the size, or the unsigned subtraction wraps. A line running past the
// chunk size makes its piece longer.
std::size_t decode_piece_end(Decoder decoder, std::string_view bytes, std::size_t pos) {
  if (bytes.size() - pos <= kDecodeChunk) return bytes.size();
  std::size_t i = pos + kDecodeChunk;
  if (decoder == Decoder::Utf16Le || decoder == Decoder::Utf16Be) {
    i += (i - pos) % 2;
    const bool le = decoder == Decoder::Utf16Le;
    for (; i + 1 < bytes.size(); i += 2) {
      // Both bytes of the unit must match: in little-endian, 0A 01 is U+010A, not a line feed.
      if (bytes[i + (le ? 0 : 1)] == '\n' && bytes[i + (le ? 1 : 0)] == '\0') return i + 2;
    }
    return bytes.size();
  }
  // In UTF-8 and windows-1252 the byte 0x0A is only ever a line feed.
  const void* nl = std::memchr(bytes.data() + i, '\n', bytes.size() - i);
  return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1 : bytes.size();
}

}  // namespace norvo
