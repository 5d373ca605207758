#pragma once
// The release feed's manifest: a small JSON file naming the newest release and, per platform, the
// address of its package and the package's minisign signature:
//   {"version": "0.3.0", "notes": "…", "pub_date": "2026-11-02T09:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "…"}}}
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::app {

// A release version: numbers separated by dots, an optional "-" pre-release and "+" build part
// (ordered as semantic versions are; the build part is ignored). A leading "v" is allowed.
struct ReleaseVersion {
  std::vector<uint64_t> numbers;
  std::vector<std::string> pre_release;  // empty: a release
};
Result<ReleaseVersion> parse_release_version(std::string_view text);
std::strong_ordering compare_versions(const ReleaseVersion& a, const ReleaseVersion& b);

// One newer release as the feed describes it.
struct ReleaseOffer {
  std::string version;
  std::optional<std::string> notes;  // none when missing or only white space
  std::optional<std::string> date;   // the publication's calendar date, "2026-11-02"
  std::string url;
  std::string signature;
};

// The release a package's signature names in its trusted comment, which the signature covers:
//   "version:0.3.0 platform:linux-x86_64"
// fields "key:value" separated by blanks or tabs, in any order; other fields are allowed and ignored.
struct SignedRelease {
  std::string version;
  std::string platform;
};
Result<SignedRelease> read_signed_release(std::string_view trusted_comment);

// The platform key of this build in the manifest: "linux-x86_64", "linux-aarch64", …
std::string current_platform();

// The offer of the manifest when its version is newer than `current_version`, none when it is not.
// The platform's entry is needed only for a newer release.
Result<std::optional<ReleaseOffer>> read_release_manifest(std::string_view text, std::string_view current_version,
                                                          std::string_view platform);

}  // namespace norvo::app
