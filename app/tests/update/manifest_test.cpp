// The release feed's manifest and the order of versions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "update/manifest.hpp"

namespace norvo::app {
namespace {

using nlohmann::json;

TEST(ReleaseVersion, OrdersAsSemanticVersions) {
  // Numbers compare as numbers, not text: 9 is below 10, and beta.2 is below beta.11. A leading v
  // is accepted. Numeric pre-release parts rank below words, a pre-release ranks below its
  // release, and a longer pre-release ranks above the shorter one it begins with.
  const std::vector<std::pair<const char*, const char*>> ascending = {
      {"0.2.0", "0.2.1"},
      {"0.2.9", "0.10.0"},
      {"v0.2.0", "0.3"},
      {"0.3.0-beta.2", "0.3.0-beta.11"},
      {"0.3.0-alpha", "0.3.0-beta"},
      {"0.3.0-1", "0.3.0-alpha"},
      {"0.3.0-rc.1", "0.3.0"},
      {"0.3.0-a", "0.3.0-a.1"},
  };
  for (const auto& [lo, hi] : ascending) {
    auto a = parse_release_version(lo);
    auto b = parse_release_version(hi);
    ASSERT_TRUE(a.ok() && b.ok()) << lo << " " << hi;
    EXPECT_EQ(compare_versions(*a, *b), std::strong_ordering::less) << lo << " < " << hi;
    // The reverse is checked as well, so a comparison that answers "less" for everything fails.
    EXPECT_EQ(compare_versions(*b, *a), std::strong_ordering::greater) << hi << " > " << lo;
  }
  // A missing third number counts as 0, and the part after the plus sign has no say in the order.
  EXPECT_EQ(compare_versions(*parse_release_version("1.2"), *parse_release_version("1.2.0+build.7")),
            std::strong_ordering::equal);
  for (const std::string bad : {"", "1..2", "1.x", "latest", "1.2-", "-1.2"}) {
    std::string message = "'";
    message.append(bad).append("' is not a version number");
    EXPECT_EQ(parse_release_version(bad).error().text(), message);
  }
}

// A complete manifest with a package for linux-x86_64 only. Tests that need a broken one take this
// and change a single part, so the expected message can have just that cause.
json manifest(const char* version) {
  return {{"version", version},
          {"notes", "Faster imports.\nFixes."},
          {"pub_date", "2026-11-02T09:00:00Z"},
          {"platforms", {{"linux-x86_64", {{"url", "https://example.org/norvo"}, {"signature", "c2ln"}}}}}};
}

TEST(ReleaseManifest, OffersOnlyAStrictlyNewerRelease) {
  auto newer = read_release_manifest(manifest("0.3.0").dump(), "0.2.0", "linux-x86_64");
  ASSERT_TRUE(newer.ok()) << newer.error().text();
  ASSERT_TRUE(newer->has_value());
  // Two layers are opened here: the result, which would hold an error for an unreadable manifest,
  // and the optional inside it, which is empty when there is nothing newer.
  const ReleaseOffer& o = **newer;
  EXPECT_EQ(o.version, "0.3.0");
  EXPECT_EQ(o.notes, "Faster imports.\nFixes.");
  EXPECT_EQ(o.date, "2026-11-02");
  EXPECT_EQ(o.url, "https://example.org/norvo");
  EXPECT_EQ(o.signature, "c2ln");
  // Equal and older versions are a success without an offer, not an error. 0.2.0-rc.1 belongs here
  // because it ranks below the installed 0.2.0.
  for (const char* v : {"0.2.0", "0.1.9", "v0.2.0", "0.2.0-rc.1"}) {
    auto r = read_release_manifest(manifest(v).dump(), "0.2.0", "linux-x86_64");
    ASSERT_TRUE(r.ok()) << v;
    EXPECT_FALSE(r->has_value()) << v;
  }
  // A release that is not newer needs no package for this platform.
  EXPECT_TRUE(read_release_manifest(R"({"version":"0.2.0"})", "0.2.0", "linux-x86_64").ok());
}

TEST(ReleaseManifest, MissingNotesAndDatesAreNull) {
  // Blank or non-text notes count as none, and so does a date that is not in the calendar, such as
  // 30 February. The day is kept as written: 23:30 at -05:00 is already 3 November in UTC, yet
  // 2026-11-02 is expected.
  const std::vector<std::pair<json, std::pair<std::optional<std::string>, std::optional<std::string>>>> cases = {
      {{{"notes", nullptr}, {"pub_date", nullptr}}, {std::nullopt, std::nullopt}},
      {{{"notes", "  \n\t"}, {"pub_date", "2026-11-02"}}, {std::nullopt, "2026-11-02"}},
      {{{"notes", 5}, {"pub_date", "2026-02-30T00:00:00Z"}}, {std::nullopt, std::nullopt}},
      {{{"notes", "x"}, {"pub_date", "2026-11-02T23:30:00-05:00"}}, {"x", "2026-11-02"}},
      {{{"notes", "x"}, {"pub_date", "yesterday"}}, {"x", std::nullopt}},
  };
  for (const auto& [patch, expected] : cases) {
    json m = manifest("0.3.0");
    for (const auto& [k, v] : patch.items()) {
      // In a patch, null means that the key is taken out, so the first case tests absent keys
      // rather than null values.
      if (v.is_null())
        m.erase(k);
      else
        m[k] = v;
    }
    auto r = read_release_manifest(m.dump(), "0.2.0", "linux-x86_64");
    ASSERT_TRUE(r.ok() && r->has_value()) << patch.dump();
    EXPECT_EQ((*r)->notes, expected.first) << patch.dump();
    EXPECT_EQ((*r)->date, expected.second) << patch.dump();
  }
}

TEST(ReleaseManifest, BrokenManifestsSayWhatIsWrong) {
  json no_url = manifest("0.3.0");
  no_url["platforms"]["linux-x86_64"].erase("url");
  json no_sig = manifest("0.3.0");
  // A signature of blanks must be treated like a missing one.
  no_sig["platforms"]["linux-x86_64"]["signature"] = " ";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<html>", "the release feed's answer is not a JSON object"},
      {"[1]", "the release feed's answer is not a JSON object"},
      {R"({"notes":"x"})", "the release feed names no version"},
      {R"({"version":"next"})", "the release feed's version: 'next' is not a version number"},
      {manifest("0.3.0").dump(), "the release feed has no package of version 0.3.0 for linux-aarch64"},
      {no_url.dump(), "the release feed's package for linux-x86_64 has no url"},
      {no_sig.dump(), "the release feed's package for linux-x86_64 has no signature"},
  };
  for (const auto& [text, message] : cases) {
    // The intact manifest is wrong only for a platform it does not list, so that case alone asks
    // for linux-aarch64.
    const std::string platform = text == manifest("0.3.0").dump() ? "linux-aarch64" : "linux-x86_64";
    auto r = read_release_manifest(text, "0.2.0", platform);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().text(), message);
  }
}

}  // namespace
}  // namespace norvo::app
