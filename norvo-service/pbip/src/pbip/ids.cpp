/*
 * Derives stable identifiers from the SHA-256 of a key, so the same key gives the same id on each
 * export, and quotes names for TMDL.
 */
#include "norvo/pbip/ids.hpp"

#include "norvo/base/codec.hpp"

namespace norvo::pbip {

std::string pbi_lineage_tag(std::string_view key) {
  const std::string h = base::sha256_hex(key);
  std::string tag;
  tag.reserve(36);
  // Hex digits 12 and 16 are skipped for a fixed 4 and a, giving the 8-4-4-4-12 UUID shape.
  tag.append(h, 0, 8).append("-").append(h, 8, 4).append("-4").append(h, 13, 3);
  tag.append("-a").append(h, 17, 3).append("-").append(h, 20, 12);
  return tag;
}

std::string pbi_object_id(std::string_view key) { return base::sha256_hex(key).substr(0, 20); }

std::string tmdl_name(std::string_view name) {
  auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  // An empty name or a leading digit forces quotes: 2D becomes '2D'.
  bool bare = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) bare = bare && plain(c);
  if (bare) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

}  // namespace norvo::pbip
