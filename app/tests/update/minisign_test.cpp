// Signatures made by the minisign tool at test time, and forged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "support/norvo_process.hpp"
#include "support/update_fixtures.hpp"
#include "update/minisign.hpp"

namespace norvo::app {
namespace {

using test::MinisignTool;

// Holds the package both ways: the tool signs a file on disk, while verify_minisign takes the
// bytes. Both come from the same string, so a test that wants a mismatch changes a copy.
class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // sodium_init gives 1 when the library was already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) GTEST_FAIL() << "libsodium";
  }
  test::TempHome home;
  std::string package = "#!/bin/sh\necho new\n" + std::string(3000, 'x');
  test::fs::path file() {
    const auto p = home.root / "package";
    test::write_file(p, package);
    return p;
  }
};

// Replaces the Base64 line `index` (0-based over all lines) of a signature file's text.
std::string with_line(const std::string& text, size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  // at() throws when the text has too few lines, so a wrong index cannot pass unnoticed as an
  // unchanged signature.
  lines.at(index) = line;
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::vector<uint8_t> decode(const std::string& b64) {
  // Base64 text is longer than what it encodes, so its own length is enough room; the real length
  // is set after decoding.
  std::vector<uint8_t> out(b64.size());
  size_t len = 0;
  sodium_base642bin(out.data(), out.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(len);
  return out;
}

std::string line_of(const std::string& text, size_t index) {
  std::stringstream ss(text);
  std::string l;
  // Reads index + 1 lines into the same string and keeps the last: index 1 gives the second line.
  for (size_t i = 0; i <= index; ++i) std::getline(ss, l);
  return l;
}

TEST_F(MinisignTest, SignaturesOfTheToolHoldInBothFormsAndEveryKeyForm) {
  if (!test::have_minisign()) GTEST_SKIP() << "the minisign tool is not installed";
  MinisignTool tool(home.root / "keys");
  ASSERT_TRUE(tool.ok());
  const std::string key_line = line_of(tool.public_key_file(), 1);
  // The key is accepted as the Base64 of the whole file, as the file's text and as the bare key
  // line, and each form must verify the same signatures.
  for (const std::string& key_text : {tool.public_key_setting(), tool.public_key_file(), key_line}) {
    auto key = read_minisign_key(key_text);
    ASSERT_TRUE(key.ok()) << key.error().text();
    for (bool legacy : {false, true}) {
      const auto sig = tool.sign(file(), legacy, "release 0.3.0");
      ASSERT_TRUE(sig);
      // Proves that the legacy switch changed the format; otherwise both rounds could test the
      // same one.
      EXPECT_EQ(line_of(*sig, 1).substr(0, 2), legacy ? "RW" : "RU");  // "Ed" and "ED" in Base64
      for (const std::string& form : {*sig, test::to_base64(*sig)}) {
        auto verified = verify_minisign(package, form, *key);
        ASSERT_TRUE(verified.ok()) << verified.error().text();
        // Success hands back the trusted comment, so the caller can read what was signed along
        // with the package.
        EXPECT_EQ(*verified, "release 0.3.0");
      }
    }
  }
  // The build setting is the Base64 of the whole key file. Its length varies with the key: the comment
  // line names the key id in hex without leading zeros; the key line is always 56 characters.
  EXPECT_EQ(key_line.size(), 56u);
  const std::vector<uint8_t> file_bytes = decode(tool.public_key_setting());
  EXPECT_EQ(std::string(file_bytes.begin(), file_bytes.end()), tool.public_key_file());
}

TEST_F(MinisignTest, ForgedAndDamagedSignaturesFailWithTheirReason) {
  if (!test::have_minisign()) GTEST_SKIP() << "the minisign tool is not installed";
  MinisignTool ours(home.root / "ours");
  MinisignTool other(home.root / "other");
  ASSERT_TRUE(ours.ok() && other.ok());
  auto key = read_minisign_key(ours.public_key_setting());
  ASSERT_TRUE(key.ok());
  const std::string good = *ours.sign(file());

  // Another key's signature carrying our key id.
  const std::string theirs = *other.sign(file());
  auto forged = decode(line_of(theirs, 1));
  // The key id sits after the 2 bytes of kind. With our id in place the id comparison passes, and
  // only the signature check itself can refuse.
  std::memcpy(forged.data() + 2, key->key_id.data(), 8);
  const std::string same_id =
      with_line(theirs, 1, test::to_base64(std::string_view(reinterpret_cast<char*>(forged.data()), forged.size())));

  std::string flipped = package;
  // Index 100 lies in the run of x, so one x becomes y and the length stays the same.
  flipped[100] ^= 1;
  const std::string other_id_text = key_id_text(read_minisign_key(other.public_key_setting())->key_id);
  const std::string good_sig_line = line_of(good, 1);

  struct Case {
    const char* what;
    std::string file;
    std::string signature;
    std::string message;
  };
  // Each case damages one thing, so each message has one cause. The truncated line loses 5 of its
  // 100 characters, and 95 is no multiple of 4. The cut-off file keeps its first two lines. The
  // changed comment leaves the package's own signature intact, so only the second signature, which
  // covers the comment, can reveal it.
  const std::vector<Case> cases = {
      {"another key with the same id", package, same_id, "the signature does not match the package"},
      {"another key", package, theirs,
       "the package was signed with another key (key id " + other_id_text + ", expected " + key_id_text(key->key_id) +
           ")"},
      {"a flipped package byte", flipped, good, "the signature does not match the package"},
      {"a changed trusted comment", package, with_line(good, 2, "trusted comment: release 9.9.9"),
       "the signature's trusted comment was changed"},
      {"truncated Base64", package, with_line(good, 1, good_sig_line.substr(0, good_sig_line.size() - 5)),
       "the signature is not a minisign signature: the signature line is damaged"},
      {"a cut-off file", package, good.substr(0, good.find("\ntrusted comment:") + 1),
       "the signature is not a minisign signature: it has fewer than four lines"},
      {"no signature at all", package, "hello", "the signature is not a minisign signature"},
  };
  for (const auto& c : cases) {
    auto r = verify_minisign(c.file, c.signature, *key);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().text(), c.message) << c.what;
  }
}

TEST(MinisignKey, ShortOrDamagedKeysAreRefused) {
  ASSERT_GE(sodium_init(), 0);
  // One key has the right kind but 22 bytes, the other the right 42 bytes but the wrong kind, so
  // length and kind are each tested alone.
  std::string short_raw(22, 'k'), wrong_raw(42, 'k');
  short_raw[0] = wrong_raw[0] = 'E';
  short_raw[1] = 'd';
  wrong_raw[1] = 'x';
  const std::string short_key = test::to_base64(short_raw);
  const std::string wrong_kind = test::to_base64(wrong_raw);
  // An asterisk is not in the Base64 alphabet, and the last text ends after its comment line,
  // leaving no key line to read.
  for (const auto& [text, why] : std::vector<std::pair<std::string, std::string>>{
           {short_key, "the key line has the wrong length or kind"},
           {wrong_kind, "the key line has the wrong length or kind"},
           {"RWQ***", "the key line is not Base64"},
           {"untrusted comment: minisign public key\n", "the key line is missing"},
       }) {
    auto k = read_minisign_key(text);
    ASSERT_FALSE(k.ok()) << text;
    EXPECT_EQ(k.error().text(), "the update key is not a minisign public key: " + why) << text;
  }
}

}  // namespace
}  // namespace norvo::app
