// Why update checks are off: the policies, the environment and the build's key, in that order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/norvo_process.hpp"
#include "support/update_fixtures.hpp"
#include "update/policy.hpp"

namespace norvo::app {
namespace {

// The tests change the sources that can switch updates off, then compare the whole text from
// updates_disabled_reason, or std::nullopt when updates stay on. The fixture starts with no policy
// file, the variable unset and a well-formed key, so a reason can come only from what the test
// sets. Other tests cover how a policy value is read and where the program looks for its policy
// files. The environment belongs to the whole process, so a variable left set would reach later
// tests.
const std::string kComputer = "Turned off by your administrator (computer policy).";
const std::string kUser = "Turned off by your own update policy (user policy).";
const std::string kEnv = "Turned off by the NORVO_DISABLE_UPDATES setting on this PC.";
const std::string kNoKey = "This build of Norvo was made without an update key, so it can't check for updates.";

// A key line of the right form: "Ed", the key id and the public key, in Base64.
const std::string kKeyLine = test::to_base64(std::string("Ed") + std::string(40, '\x07'));

class PolicyTest : public ::testing::Test {
 protected:
  // Both paths lie in the temporary home and name files that don't exist yet, so the machine's own
  // policies can't decide a test.
  PolicyTest() {
    files = {home.root / "etc.json", home.root / "user.json"};
    config.updater_pubkey = kKeyLine;
    unsetenv("NORVO_DISABLE_UPDATES");
  }
  ~PolicyTest() override { unsetenv("NORVO_DISABLE_UPDATES"); }
  std::optional<std::string> reason() { return updates_disabled_reason(config, files); }

  test::TempHome home;
  PolicyFiles files;
  AppConfig config;
};

// All four reasons are put in place and then taken away from the top, so each step must uncover
// the next one.
TEST_F(PolicyTest, TheFirstReasonThatAppliesWins) {
  EXPECT_EQ(reason(), std::nullopt);
  test::write_file(files.user, R"({"DisableUpdates": 1})");
  EXPECT_EQ(reason(), kUser);
  test::write_file(files.computer, R"({"DisableUpdates": 1})");
  setenv("NORVO_DISABLE_UPDATES", "1", 1);
  config.updater_pubkey = "";
  EXPECT_EQ(reason(), kComputer);  // both policies set: the computer's text
  // Zero doesn't end the search with updates allowed; the user's file is asked next.
  test::write_file(files.computer, R"({"DisableUpdates": 0})");
  EXPECT_EQ(reason(), kUser);
  test::write_file(files.user, R"({"DisableUpdates": false})");
  EXPECT_EQ(reason(), kEnv);
  unsetenv("NORVO_DISABLE_UPDATES");
  EXPECT_EQ(reason(), kNoKey);
}

TEST_F(PolicyTest, PolicyValuesAreWholeNumbers) {
  // 4294967295 is the largest uint32_t; one more must give no value instead of wrapping to 0. True
  // reads as 1, while the string "1" is refused.
  const std::vector<std::pair<std::string, std::optional<uint32_t>>> cases = {
      {R"({"DisableUpdates": 1})", 1},
      {R"({"DisableUpdates": 4294967295})", 4294967295u},
      {R"({"DisableUpdates": 0})", 0},
      {R"({"DisableUpdates": true})", 1},
      {R"({"DisableUpdates": "1"})", std::nullopt},
      {R"({"DisableUpdates": -1})", std::nullopt},
      {R"({"DisableUpdates": 4294967296})", std::nullopt},
      {R"({"DisableUpdates": 1.5})", std::nullopt},
      {R"({"Other": 1})", std::nullopt},
      {"not json", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const auto& [text, value] : cases) {
    test::write_file(files.user, text);
    EXPECT_EQ(read_update_policy(files.user), value) << text;
  }
  EXPECT_EQ(read_update_policy(home.root / "missing.json"), std::nullopt);
  EXPECT_EQ(read_update_policy(home.root), std::nullopt);  // a folder
}

TEST_F(PolicyTest, TheEnvironmentSwitchAndTheKey) {
  // Blanks around the word and its case don't matter, but the whole word must match, so "truely"
  // doesn't count.
  for (const char* on : {"1", "on", "yes", "true", "  TRUE ", "\tYes\n"}) {
    setenv("NORVO_DISABLE_UPDATES", on, 1);
    EXPECT_EQ(reason(), kEnv) << on;
  }
  for (const char* off : {"0", "no", "", "false", "truely", "\xff"}) {
    setenv("NORVO_DISABLE_UPDATES", off, 1);
    EXPECT_EQ(reason(), std::nullopt) << off;
  }
  unsetenv("NORVO_DISABLE_UPDATES");
  // The placeholder counts as no key at all, so it gets the plain text and not a parse error.
  for (const char* none : {"", "  \n", "REPLACE_WITH_UPDATER_PUBLIC_KEY", " REPLACE_WITH_UPDATER_PUBLIC_KEY\n"}) {
    config.updater_pubkey = none;
    EXPECT_EQ(reason(), kNoKey) << none;
  }
  config.updater_pubkey = " " + kKeyLine + "\n";
  EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(PolicyTest, AKeyThatIsNoMinisignKeySwitchesUpdatesOff) {
  const std::string prefix =
      "This build of Norvo can't check for updates: the update key is not a minisign public key: ";
  struct Case {
    std::string key;
    std::string why;
  };
  // The good line is 42 bytes, 56 characters in Base64. Cut to 40 characters it still decodes, to
  // 30 bytes, so the length is refused; at 41 a lone character is left over and decoding fails.
  const std::vector<Case> cases = {
      {"REPLACE_WITH_UPDATER_PUBLIC_KEY_not", "the key line is not Base64"},
      {kKeyLine.substr(0, 40), "the key line has the wrong length or kind"},  // truncated, still Base64
      {kKeyLine.substr(0, 41), "the key line is not Base64"},
      {"RWQ-some-key", "the key line is not Base64"},
      {test::to_base64(std::string("Sd") + std::string(40, '\x07')), "the key line has the wrong length or kind"},
      {"untrusted comment: minisign public key\n", "the key line is missing"},
  };
  for (const auto& c : cases) {
    config.updater_pubkey = c.key;
    EXPECT_EQ(reason(), prefix + c.why + ".") << c.key;
  }
  // The policies still come first.
  test::write_file(files.computer, R"({"DisableUpdates": 1})");
  EXPECT_EQ(reason(), kComputer);
}

TEST(PolicyFilesOfTheProgram, AdministratorsAndUsersFiles) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards `old` only tells
  // whether the variable was set, so an unset one isn't restored as empty.
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
  const PolicyFiles f = default_policy_files("com.brantel.norvo");
  EXPECT_EQ(f.computer, "/etc/com.brantel.norvo/policy.json");
  EXPECT_EQ(f.user, "/home/u/.cfg/com.brantel.norvo/policy.json");
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace norvo::app
