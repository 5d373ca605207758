#pragma once
// Byte codecs of the store: SHA-256 digests and gzip (RFC 1952) streams.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::core {

// SHA-256 (FIPS 180-4) of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
// The raw 32-byte digest.
std::vector<uint8_t> sha256_digest(std::span<const uint8_t> bytes);

// A gzip stream with a plain header (no file name, no comment) at the given level (0..9).
Result<std::vector<uint8_t>> gzip_compress(std::span<const uint8_t> bytes, int level);
Result<std::vector<uint8_t>> gzip_compress(std::string_view bytes, int level);
// Decompresses one complete gzip stream; a damaged or truncated stream is an error.
Result<std::string> gzip_decompress(std::span<const uint8_t> bytes);

}  // namespace norvo::core
