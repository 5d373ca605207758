#pragma once
// minisign signatures (Ed25519): the public key, and the check of a file against its signature, in
// the prehashed "ED" form (BLAKE2b-512 of the file) and the legacy "Ed" form, with the global
// signature over the trusted comment.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "norvo/text/result.hpp"

namespace norvo::app {

struct MinisignKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> public_key{};
};

// Reads a key given as the public key file's text ("untrusted comment: …" and the key line), as that
// text in Base64 (the build setting's form), or as the key line alone.
Result<MinisignKey> read_minisign_key(std::string_view text);

// Checks the file's bytes against the signature file's text (or that text in Base64); gives the
// trusted comment when the signature holds.
Result<std::string> verify_minisign(std::string_view file, std::string_view signature, const MinisignKey& key);

// The key id as minisign prints it: 16 hexadecimal digits, most significant first.
std::string key_id_text(const std::array<uint8_t, 8>& id);

}  // namespace norvo::app
