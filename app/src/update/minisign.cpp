/*
 * Reads minisign public keys and checks a file's bytes against a signature. Keys and signatures
 * both pass through unwrap_text, which undoes an outer Base64 layer, and lines_of; the decoded
 * lines are then checked for their exact length before any byte is used. verify_minisign compares
 * the key id, then checks the file's signature, and last the second signature that covers the
 * trusted comment. The comment is returned only when both signatures hold, so a caller may rely on
 * what it names.
 */
#include "update/minisign.hpp"

#include <cstring>
#include <optional>
#include <vector>

#include <sodium.h>

#include "norvo/text/unicode.hpp"

namespace norvo::app {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
// Both layouts start with two algorithm bytes and eight key id bytes, so the key or the signature
// itself begins at offset 10.
constexpr size_t kKeyBytes = 2 + 8 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;

std::optional<std::vector<uint8_t>> base64(std::string_view text) {
  // Four characters give three bytes; the extra three cover an incomplete last group and keep the
  // buffer from being empty.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at the first character it cannot use and may still
  // report success, so the end must be compared with the text's end. No characters are ignored, so
  // a line break inside the text fails too.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without this, a file with Windows line ends would carry a "\r" into the trusted comment, and
    // its signature would not match.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The text itself when it reads as minisign's lines, else its Base64 decoding when that does.
std::optional<std::string> unwrap_text(std::string_view text) {
  text = trim_white_space(text);
  if (text.substr(0, kUntrusted.size()) == kUntrusted) return std::string(text);
  // A bare key line is valid Base64 but does not decode to minisign's text, so it gives none here
  // and read_minisign_key takes it as it is.
  if (auto bytes = base64(text)) {
    std::string decoded(bytes->begin(), bytes->end());
    if (std::string_view(decoded).substr(0, kUntrusted.size()) == kUntrusted) return decoded;
  }
  return std::nullopt;
}

}  // namespace

std::string key_id_text(const std::array<uint8_t, 8>& id) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The id is stored with its least significant byte first, so it is printed from the back: 34 12
  // followed by six zero bytes reads "0000000000001234".
  for (size_t i = id.size(); i-- > 0;) {
    out += hex[id[i] >> 4];
    out += hex[id[i] & 15];
  }
  return out;
}

Result<MinisignKey> read_minisign_key(std::string_view text) {
  std::string_view line = trim_white_space(text);
  const auto file = unwrap_text(line);
  if (file) {
    const auto lines = lines_of(*file);
    if (lines.size() < 2) return Error("the update key is not a minisign public key", {"the key line is missing"});
    // A view into file, which therefore has to live until the line is decoded.
    line = trim_white_space(lines[1]);
  }
  const auto bytes = base64(line);
  if (!bytes) return Error("the update key is not a minisign public key", {"the key line is not Base64"});
  // The length is tested first, which makes the two subscripts and the copies below valid.
  if (bytes->size() != kKeyBytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return Error("the update key is not a minisign public key", {"the key line has the wrong length or kind"});
  MinisignKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.public_key.data(), bytes->data() + 10, 32);
  return key;
}

Result<std::string> verify_minisign(std::string_view file, std::string_view signature, const MinisignKey& key) {
  const auto text = unwrap_text(signature);
  if (!text) return Error("the signature is not a minisign signature");
  const auto lines = lines_of(*text);
  if (lines.size() < 4) return Error("the signature is not a minisign signature", {"it has fewer than four lines"});
  const auto sig = base64(trim_white_space(lines[1]));
  if (!sig || sig->size() != kSignatureBytes)
    return Error("the signature is not a minisign signature", {"the signature line is damaged"});
  if (lines[2].substr(0, kTrusted.size()) != kTrusted)
    return Error("the signature is not a minisign signature", {"the trusted comment is missing"});
  // Not trimmed: the signature covers these exact bytes, trailing blanks included.
  const std::string_view trusted = lines[2].substr(kTrusted.size());
  const auto global = base64(trim_white_space(lines[3]));
  if (!global || global->size() != crypto_sign_BYTES)
    return Error("the signature is not a minisign signature", {"the trusted comment's signature is damaged"});

  std::array<uint8_t, 8> id{};
  std::memcpy(id.data(), sig->data() + 2, 8);
  // Tested before the signature so that a package signed with another key gets a message naming
  // both ids. A matching id proves nothing by itself.
  if (id != key.key_id)
    return Error("the package was signed with another key (key id " + key_id_text(id) + ", expected " +
                 key_id_text(key.key_id) + ")");

  const uint8_t* ed = sig->data() + 10;
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return Error("the signature uses an algorithm other than Ed25519");
  int verdict = -1;
  if (prehashed) {
    // The signed hash has 64 bytes, the largest size generichash gives; another digest size would
    // produce a different hash and fail.
    std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                       nullptr, 0);
    verdict = crypto_sign_verify_detached(ed, digest.data(), digest.size(), key.public_key.data());
  } else {
    verdict = crypto_sign_verify_detached(ed, reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                                          key.public_key.data());
  }
  if (verdict != 0) return Error("the signature does not match the package");

  // The second signature covers the 64 signature bytes, without their ten-byte head, followed by
  // the comment. This binds the comment to this one file, so a comment taken from another
  // signature fails.
  std::vector<uint8_t> signed_comment(ed, ed + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(),
                                  key.public_key.data()) != 0)
    return Error("the signature's trusted comment was changed");
  return std::string(trusted);
}

}  // namespace norvo::app
