#pragma once
// The choice of decoder for a P6 file's bytes and piecewise decoding, so that a reader never has to
// hold a decoded copy of a whole large file next to its bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace norvo {

enum class Decoder { None, Utf8Lossy, Utf16Le, Utf16Be, Windows1252 };

struct DetectedEncoding {
  std::string_view bytes;  // what the decoder reads (byte-order marks dropped)
  Decoder decoder = Decoder::None;
  const char* label = "utf-8";  // "utf-8", "windows-1252", "UTF-16LE" or "UTF-16BE"
};

// The encoding choice: a UTF-8 mark is dropped; what is then valid UTF-8 needs no decoding;
// otherwise a second UTF-8 mark, a UTF-16LE or a UTF-16BE mark picks that decoder (the mark
// dropped), and anything else is windows-1252.
DetectedEncoding detect_encoding(std::string_view bytes);

// Appends the decoding of `bytes` to `out`.
void append_decoded(Decoder decoder, std::string_view bytes, std::string& out);

// Where the piece of `bytes` that starts at `pos` and is decoded next ends: just after the first
// line feed at or beyond pos + about a mebibyte (a line-feed code unit at an even offset for
// UTF-16), or at the end. Cutting there leaves no decoder state behind, and every line whole.
std::size_t decode_piece_end(Decoder decoder, std::string_view bytes, std::size_t pos);

// Calls fn(text) with the decoded text, piece by piece (one piece, the bytes themselves, when no
// decoding is needed); stops early when fn returns false, and returns whether it ran to the end.
template <class Fn>
bool for_each_decoded_piece(const DetectedEncoding& d, Fn&& fn) {
  if (d.decoder == Decoder::None) return fn(d.bytes);
  std::string piece;
  for (std::size_t pos = 0; pos < d.bytes.size();) {
    const std::size_t end = decode_piece_end(d.decoder, d.bytes, pos);
    piece.clear();
    append_decoded(d.decoder, d.bytes.substr(pos, end - pos), piece);
    if (!fn(std::string_view(piece))) return false;
    pos = end;
  }
  return true;
}

}  // namespace norvo
