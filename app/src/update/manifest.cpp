/*
 * Reads release versions, the feed's manifest and the release named in a signature's trusted
 * comment. read_release_manifest compares the feed's version with the running one first, and looks
 * for the platform's package only when the feed's is newer. read_signed_release gives the updater
 * the signed counterpart to hold against that offer. Both rely on parse_release_version to refuse
 * malformed versions, and compare_versions supplies the order. The functions keep no state and
 * work only on the text they are given.
 */
#include "update/manifest.hpp"

#include <nlohmann/json.hpp>

#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::app {

namespace {

// Empty text is not a number, which is how "1..2" comes to be refused.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Gives at least one part and keeps empty ones: "" gives one empty part, "1." gives "1" and "".
// The callers depend on this to notice stray dots. The parts are views into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

std::optional<std::string> optional_text(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The calendar date at the start of an RFC 3339 time ("2026-11-02T09:00:00Z"), or of a date alone.
std::optional<std::string> publication_date(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = trim_white_space(*text);
  // In "2026-11-02T09:00:00Z" the "T" is at 10, so the ten characters of the date remain; a date
  // alone passes unchanged.
  if (const size_t t = s.find_first_of("Tt "); t != std::string_view::npos) s = s.substr(0, t);
  if (s.size() != 10) return std::nullopt;
  auto d = parse_date(s);
  // An unreadable date gives none rather than an error, so it cannot spoil an otherwise good
  // offer.
  if (!d.ok()) return std::nullopt;
  return date_text(*d);
}

}  // namespace

// Strips the "v" and the build part, then splits the rest at the first dash: "v1.2.0-rc.1+b7"
// gives the numbers 1, 2, 0 and the pre-release parts "rc" and "1". A single malformed part
// refuses the whole text.
Result<ReleaseVersion> parse_release_version(std::string_view text) {
  const std::string shown(text);
  std::string_view s = trim_white_space(text);
  if (!s.empty() && (s.front() == 'v' || s.front() == 'V')) s.remove_prefix(1);
  // Cut before the dash is looked for, so that the dash in "1.0+a-b" does not start a pre-release.
  if (const size_t plus = s.find('+'); plus != std::string_view::npos) s = s.substr(0, plus);
  ReleaseVersion v;
  std::string_view core = s;
  if (const size_t dash = s.find('-'); dash != std::string_view::npos) {
    core = s.substr(0, dash);
    for (auto part : split(s.substr(dash + 1), '.')) {
      if (part.empty()) return Error("'" + shown + "' is not a version number");
      v.pre_release.emplace_back(part);
    }
  }
  for (auto part : split(core, '.')) {
    // Eighteen digits always fit into 64 bits, so no number can overflow. An empty core, as in "v"
    // or "-rc", arrives as one empty part and fails here.
    auto n = all_digits(part) && part.size() <= 18 ? parse_decimal_uint(part, UINT64_MAX) : std::nullopt;
    if (!n) return Error("'" + shown + "' is not a version number");
    v.numbers.push_back(*n);
  }
  return v;
}

std::strong_ordering compare_versions(const ReleaseVersion& a, const ReleaseVersion& b) {
  const size_t n = std::max(a.numbers.size(), b.numbers.size());
  for (size_t i = 0; i < n; ++i) {  // missing numbers count as 0: 1.2 == 1.2.0
    const uint64_t x = i < a.numbers.size() ? a.numbers[i] : 0;
    const uint64_t y = i < b.numbers.size() ? b.numbers[i] : 0;
    if (x != y) return x <=> y;
  }
  // A release ranks above its pre-releases; pre-release parts compare numerically when both are
  // numbers, else as text, numbers below text, and a longer list above its prefix.
  if (a.pre_release.empty() || b.pre_release.empty())
    return b.pre_release.size() == a.pre_release.size() ? std::strong_ordering::equal
           : a.pre_release.empty()                      ? std::strong_ordering::greater
                                                        : std::strong_ordering::less;
  const size_t m = std::min(a.pre_release.size(), b.pre_release.size());
  for (size_t i = 0; i < m; ++i) {
    const auto& x = a.pre_release[i];
    const auto& y = b.pre_release[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // For digits without leading zeros, the longer text is the larger number, and equal lengths
      // order as text. So "rc.2" ranks below "rc.10" (length 1 against 2), with no conversion that
      // could overflow.
      if (x.size() != y.size()) return x.size() <=> y.size();
      if (auto c = x <=> y; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared parts are equal here, so the count decides: "rc" ranks below "rc.1".
  return a.pre_release.size() <=> b.pre_release.size();
}

Result<SignedRelease> read_signed_release(std::string_view trusted_comment) {
  const std::string_view text = trim_white_space(trusted_comment);
  if (text.empty()) return Error("the signature's trusted comment is empty, so it names no release");
  const std::string shown(text);
  auto unnamed = [&] {
    return Error("the signature's trusted comment \"" + shown + "\" does not name one version and one platform");
  };
  std::optional<std::string> version, platform;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(" \t");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Two separators in a row leave an empty field between them, which is skipped.
    if (field.empty()) continue;
    // The first colon splits the field, so a value may itself contain colons.
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = field.substr(0, colon);
    const std::string_view value = field.substr(colon + 1);
    std::optional<std::string>* slot = key == "version" ? &version : key == "platform" ? &platform : nullptr;
    if (!slot) continue;
    // A repeated key refuses the whole comment, even with the same value, so the result never
    // depends on which of two versions comes first.
    if (*slot || value.empty()) return unnamed();
    *slot = std::string(value);
  }
  if (!version || !platform) return unnamed();
  // The version is parsed only as a check; it is returned as text, which the caller parses again
  // to compare.
  if (!parse_release_version(*version).ok()) return unnamed();
  return SignedRelease{*version, *platform};
}

std::string current_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
  return "linux-unknown";
#endif
}

Result<std::optional<ReleaseOffer>> read_release_manifest(std::string_view text, std::string_view current_version,
                                                          std::string_view platform) {
  // With exceptions switched off by the last argument, malformed JSON comes back as a discarded
  // value, tested next.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error("the release feed's answer is not a JSON object");
  const auto version = optional_text(j, "version");
  if (!version) return Error("the release feed names no version");
  auto offered = parse_release_version(*version);
  if (!offered.ok()) return offered.error().context("the release feed's version");
  auto current = parse_release_version(current_version);
  if (!current.ok()) return current.error().context("this program's version");
  // An equal version is no offer either: a feed with "1.2" offers nothing to a program at "1.2.0".
  if (compare_versions(*offered, *current) != std::strong_ordering::greater) return std::optional<ReleaseOffer>();

  const auto platforms = j.find("platforms");
  const std::string key(platform);
  // contains comes before the subscript because reading a missing key of a const JSON object with
  // [] is undefined.
  if (platforms == j.end() || !platforms->is_object() || !platforms->contains(key) || !(*platforms)[key].is_object())
    return Error("the release feed has no package of version " + *version + " for " + key);
  const auto& entry = (*platforms)[key];
  ReleaseOffer offer;
  offer.version = std::string(trim_white_space(*version));
  const auto url = optional_text(entry, "url");
  const auto signature = optional_text(entry, "signature");
  if (!url || trim_white_space(*url).empty()) return Error("the release feed's package for " + key + " has no url");
  if (!signature || trim_white_space(*signature).empty())
    return Error("the release feed's package for " + key + " has no signature");
  offer.url = std::string(trim_white_space(*url));
  // Passed on untrimmed; verify_minisign trims it while unwrapping.
  offer.signature = *signature;
  if (auto notes = optional_text(j, "notes"); notes && !trim_white_space(*notes).empty()) offer.notes = *notes;
  // A missing or malformed date leaves the field empty and the offer stands.
  offer.date = publication_date(optional_text(j, "pub_date"));
  return std::optional<ReleaseOffer>(std::move(offer));
}

}  // namespace norvo::app
