/*
 * Computes SHA-256 digests and packs or unpacks gzip data held in memory. Both gzip loops hand
 * zlib a window of input and output, move their positions by what it consumed and produced, and
 * enlarge the output when it runs short. The windows are capped because zlib counts in unsigned
 * int, while the buffers may be larger.
 */
#include "norvo/core/codec.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <climits>
#include <memory>

namespace norvo::core {

// The buffer has room for the largest digest and is cut to the 32 bytes written. A failure gives
// an empty vector, and so an empty hex string.
std::vector<uint8_t> sha256_digest(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  // EVP_Digest with SHA-256 cannot fail for in-memory input short of allocation failure.
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_sha256(), nullptr) != 1) len = 0;
  out.resize(len);
  return out;
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::vector<uint8_t> d = sha256_digest(bytes);
  std::string hex;
  hex.reserve(d.size() * 2);
  for (uint8_t b : d) {
    // The high half comes first: 0xAF gives "af".
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  return sha256_hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

namespace {

std::string zlib_message(const z_stream& zs, int rc) {
  // zlib sets a message for some failures only; the codes cover the rest.
  if (zs.msg) return zs.msg;
  switch (rc) {
    case Z_MEM_ERROR: return "out of memory";
    case Z_BUF_ERROR: return "unexpected end of compressed data";
    case Z_DATA_ERROR: return "invalid compressed data";
    case Z_STREAM_ERROR: return "invalid compression state";
    default: return "compression error " + std::to_string(rc);
  }
}

}  // namespace

Result<std::vector<uint8_t>> gzip_compress(std::span<const uint8_t> bytes, int level) {
  z_stream zs{};
  // windowBits 15 + 16 selects the gzip wrapper with a plain header.
  int rc = deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return Error("gzip: " + zlib_message(zs, rc));
  // Frees zlib's state on every return from here on.
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
  std::vector<uint8_t> out;
  // deflateBound gives the worst case for one pass, so the buffer seldom has to grow.
  out.resize(deflateBound(&zs, static_cast<uLong>(bytes.size() > ULONG_MAX ? ULONG_MAX : bytes.size())) + 64);
  size_t in_pos = 0;
  size_t out_pos = 0;
  for (;;) {
    size_t in_chunk = std::min<size_t>(bytes.size() - in_pos, UINT_MAX);
    zs.next_in = const_cast<Bytef*>(bytes.data() + in_pos);
    zs.avail_in = static_cast<uInt>(in_chunk);
    if (out.size() - out_pos < 64) out.resize(out.size() * 2 + 64);
    size_t out_chunk = std::min<size_t>(out.size() - out_pos, UINT_MAX);
    zs.next_out = out.data() + out_pos;
    zs.avail_out = static_cast<uInt>(out_chunk);
    // Stays true once the final window is reached, even if only part of it is consumed, as zlib
    // wants Z_FINISH repeated until the stream ends. Empty input finishes on the first pass.
    bool last = in_pos + in_chunk == bytes.size();
    rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
    in_pos += in_chunk - zs.avail_in;
    out_pos += out_chunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only means that no progress was possible in this pass; the next one has more
    // room.
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Error("gzip: " + zlib_message(zs, rc));
  }
  out.resize(out_pos);
  return out;
}

Result<std::vector<uint8_t>> gzip_compress(std::string_view bytes, int level) {
  return gzip_compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), level);
}

Result<std::string> gzip_decompress(std::span<const uint8_t> bytes) {
  z_stream zs{};
  // Adding 16 accepts the gzip wrapper only, not bare zlib data.
  int rc = inflateInit2(&zs, 15 + 16);
  if (rc != Z_OK) return Error("gzip: " + zlib_message(zs, rc));
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
  std::string out;
  // A first guess at the unpacked size; the loop doubles it whenever less than 4096 bytes are
  // free.
  out.resize(bytes.size() * 4 + 1024);
  size_t in_pos = 0;
  size_t out_pos = 0;
  for (;;) {
    size_t in_chunk = std::min<size_t>(bytes.size() - in_pos, UINT_MAX);
    zs.next_in = const_cast<Bytef*>(bytes.data() + in_pos);
    zs.avail_in = static_cast<uInt>(in_chunk);
    if (out.size() - out_pos < 4096) out.resize(out.size() * 2);
    size_t out_chunk = std::min<size_t>(out.size() - out_pos, UINT_MAX);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + out_pos);
    zs.avail_out = static_cast<uInt>(out_chunk);
    rc = inflate(&zs, Z_NO_FLUSH);
    in_pos += in_chunk - zs.avail_in;
    out_pos += out_chunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    // No input left and output room to spare means the data was cut short; empty input ends here
    // too. With the output full, the loop just needs another pass.
    if (rc == Z_BUF_ERROR && in_pos == bytes.size() && zs.avail_out != 0)
      return Error("gzip: unexpected end of compressed data");
    if (rc != Z_OK && rc != Z_BUF_ERROR) return Error("gzip: " + zlib_message(zs, rc));
  }
  // Drops the unused tail of the buffer.
  out.resize(out_pos);
  return out;
}

}  // namespace norvo::core
