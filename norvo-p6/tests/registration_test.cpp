// Register and unregister on real files, and the launch target.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "norvo/p6/environment.hpp"
#include "norvo/p6/registration.hpp"
#include "p6_tree.hpp"

namespace norvo::p6 {
namespace {

namespace fs = std::filesystem;
using test_support::read_file_bytes;
using testing::TempTree;

// CR LF line ends, a comment and a single-quoted attribute make any reformatting visible in a byte
// comparison. External_Applications has both tags, so removing the entry can give back exactly
// these bytes.
const std::string kConfig =
    "<?xml version=\"1.0\"?>\r\n<Root>\r\n  <!-- keep -->\r\n  <P6Professional>\r\n    <External_Applications>\r\n"
    "      <Other q='1'/>\r\n    </External_Applications>\r\n  </P6Professional>\r\n</Root>\r\n";

// Matches the marker inside the name, whatever follows it, and sorts because directory iteration
// has no fixed order.
std::vector<fs::path> backups_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".norvo-backup-") != std::string::npos) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// On an error it records the message first; std::get then throws, so the test does not go on with
// a missing report.
RegistrationReport ok(RegResult<RegistrationReport> r) {
  if (auto* e = std::get_if<RegistrationError>(&r)) ADD_FAILURE() << fmt_registration_error(*e);
  return std::get<RegistrationReport>(r);
}

// Takes one file through dry run, register, register again, dry removal, removal and a removal
// with nothing left. The order matters: later steps compare with the bytes in `original` and
// `once`.
TEST(Registration, RegisterTwiceThenUnregisterKeepsBomModeAndBackups) {
  for (const bool bom : {false, true}) {
    TempTree t;
    const std::string original = (bom ? "\xEF\xBB\xBF" : "") + kConfig;
    const fs::path cfg = t.write("Primavera.Config.xml", original);
    ::chmod(cfg.c_str(), 0640);

    // The last argument asks for a dry run: the report reads like a real one, but no backup is
    // named and the file stays as it was.
    auto dry = ok(register_tools_menu(cfg, RegistrationTarget::Auto, "/opt/n/norvo", "/opt/n", true));
    EXPECT_EQ(dry.action, "registered");
    EXPECT_FALSE(dry.backup_file);
    EXPECT_EQ(dry.preserved_foreign_entries, std::vector<std::string>{"P6Professional/Other"});
    EXPECT_EQ(read_file_bytes(cfg), original);
    // One directory entry means that neither a backup nor a temporary file was left beside the
    // settings file.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.root()), fs::directory_iterator()), 1);

    auto first = ok(register_tools_menu(cfg, RegistrationTarget::Auto, "/opt/n/norvo", "/opt/n", false));
    EXPECT_EQ(first.action, "registered");
    EXPECT_EQ(first.entries_added, 1u);
    EXPECT_EQ(first.entries_removed, 0u);
    EXPECT_EQ(first.sections_updated, std::vector<std::string>{"P6Professional"});
    ASSERT_TRUE(first.backup_file);
    EXPECT_EQ(read_file_bytes(*first.backup_file), original);
    const std::string name = first.backup_file->filename().string();
    // The backup's name is the settings file's name, the marker and 15 more characters.
    EXPECT_EQ(name.size(), std::string("Primavera.Config.xml.norvo-backup-").size() + 15);
    const std::string once = read_file_bytes(cfg);
    // Holds in both rounds: a byte order mark is neither lost nor added.
    EXPECT_EQ(once.substr(0, 3) == "\xEF\xBB\xBF", bom);
    EXPECT_NE(once.find("<Norvo_Simulation_Suite>\r\n"), std::string::npos);
    struct stat st {};
    ::stat(cfg.c_str(), &st);
    // The mask drops the file type bits. The mode set before registering must survive the rewrite.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    auto second = ok(register_tools_menu(cfg, RegistrationTarget::Auto, "/opt/n/norvo", "/opt/n", false));
    EXPECT_EQ(second.action, "updated");
    // The old entry is taken out and an equal one put in, so the count is 1 although the bytes do
    // not change.
    EXPECT_EQ(second.entries_removed, 1u);
    EXPECT_EQ(read_file_bytes(cfg), once);
    EXPECT_FALSE(fs::exists(t.root() / "Primavera.Config.xml.norvo-tmp"));

    auto dry_off = ok(unregister_tools_menu(cfg, true));
    EXPECT_EQ(dry_off.action, "unregistered");
    EXPECT_EQ(dry_off.entries_removed, 1u);
    EXPECT_FALSE(dry_off.backup_file);
    EXPECT_EQ(read_file_bytes(cfg), once);

    auto off = ok(unregister_tools_menu(cfg, false));
    EXPECT_EQ(off.action, "unregistered");
    EXPECT_EQ(read_file_bytes(cfg), original);
    auto none = ok(unregister_tools_menu(cfg, false));
    EXPECT_EQ(none.action, "nothing to remove");
    // Nothing to remove means nothing is written, and so there is no backup.
    EXPECT_FALSE(none.backup_file);
    // Three writes, three backups, none overwritten (they may fall within one second).
    const auto backups = backups_in(t.root());
    ASSERT_EQ(backups.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& b : backups) contents.push_back(read_file_bytes(b));
    std::sort(contents.begin(), contents.end());
    // Each backup holds the bytes from before its write: `original` before the first registration,
    // `once` before the second and `once` again before the removal. Both sides are sorted, so the
    // order of the names does not matter.
    std::vector<std::string> want{original, once, once};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(contents, want);
  }
}

TEST(Registration, RefusesWhatItCannotReadSafely) {
  TempTree t;
  struct Case {
    std::string bytes;
    std::string message;
  };
  // The UTF-16 samples contain zero bytes, so their lengths are given; a string built from the
  // bare literal would end at the first zero. In the last sample 0xE9 opens a multi-byte UTF-8
  // sequence, but '<' follows.
  const std::vector<Case> cases{
      {std::string("\xFF\xFE<\0R\0/\0>\0", 10),
       "unsupported file encoding (UTF-16); edit the file manually or re-save as UTF-8"},
      {std::string("\xFE\xFF\0<", 4), "unsupported file encoding (UTF-16); edit the file manually or re-save as UTF-8"},
      {"<R>\xE9</R>", "unsupported file encoding (non-UTF-8); edit the file manually or re-save as UTF-8"},
  };
  for (const auto& c : cases) {
    const fs::path cfg = t.write("Primavera.Config.xml", c.bytes);
    auto r = register_tools_menu(cfg, RegistrationTarget::Ppm, "/a", "/", false);
    ASSERT_TRUE(std::holds_alternative<RegistrationError>(r));
    EXPECT_EQ(fmt_registration_error(std::get<RegistrationError>(r)), c.message);
    EXPECT_EQ(read_file_bytes(cfg), c.bytes);
  }
  EXPECT_TRUE(backups_in(t.root()).empty());
  auto missing = unregister_tools_menu(t.root() / "absent.xml", false);
  // An absent file is an I/O error, not "nothing to remove".
  EXPECT_EQ(fmt_registration_error(std::get<RegistrationError>(missing)), "I/O error: No such file or directory");
}

// A settings file that is not a regular file (a FIFO with no writer, a link to an endless device) or
// one far larger than any real one is refused at once: nothing waits, nothing grows, nothing is written.
TEST(Registration, SettingsFilesThatAreNotPlainFilesAreRefusedAtOnce) {
  TempTree t;
  const fs::path appdata = t.root() / "Roaming";
  const fs::path base = p6_professional_dir(appdata);
  fs::create_directories(base / "23.12");
  fs::create_directories(base / "22.12");
  fs::create_directories(base / "21.12");
  const fs::path fifo = base / "23.12" / "Primavera.Config.xml";
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open and read
  // would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path device = base / "22.12" / "Primavera.Config.xml";
  // The link's target has to be judged, not the link itself: reading /dev/zero never reaches an
  // end.
  fs::create_symlink("/dev/zero", device);
  const fs::path big = t.write("Roaming/Oracle/Primavera P6/P6 Professional/21.12/Primavera.Config.xml", "<Root>");
  // 16 << 20 is 16777216 bytes, so this file is just one byte over the limit.
  fs::resize_file(big, (uint64_t{16} << 20) + 1);  // sparse: no disk space used

  struct Case {
    fs::path file;
    std::string cause;
  };
  const std::vector<Case> cases{
      {fifo, "not a regular file"}, {device, "not a regular file"}, {big, "the file is larger than 16 MiB"}};
  const auto reports = find_p6_installations(appdata, std::nullopt);
  // Stops here on a wrong count, since the loop indexes both lists. The reports are expected in
  // the order 23.12, 22.12, 21.12.
  ASSERT_EQ(reports.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(reports[i].config_file, c.file);
    EXPECT_EQ(reports[i].problems, std::vector<std::string>{"cannot read Primavera.Config.xml: " + c.cause});
    // Both calls run while the list is built, before the first check in the body.
    for (auto r : {register_tools_menu(c.file, RegistrationTarget::Ppm, "/a", "/", false),
                   unregister_tools_menu(c.file, false)}) {
      ASSERT_TRUE(std::holds_alternative<RegistrationError>(r)) << c.file;
      EXPECT_EQ(fmt_registration_error(std::get<RegistrationError>(r)), "I/O error: " + c.cause);
    }
    EXPECT_TRUE(backups_in(c.file.parent_path()).empty());
  }
  // Replacing the settings file by a new one would turn the link or the FIFO into a regular file.
  EXPECT_TRUE(fs::is_symlink(device));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(fs::file_size(big), (uint64_t{16} << 20) + 1);
}

TEST(LaunchTarget, DirectOrLauncherCopy) {
  TempTree t;
  const fs::path plain = t.write("bin/norvo", "program-1");
  auto direct = prepare_launch_target(plain, t.root() / "local");
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(*direct, (LaunchTarget{plain, plain.parent_path(), "direct"}));
  // A path without blanks is used directly, and the local folder is not even created.
  EXPECT_FALSE(fs::exists(t.root() / "local"));

  const fs::path spaced = t.write("Program Files/Norvo/norvo", "program-1");
  // The blank in "Program Files" calls for a launcher copy, which has nowhere to go without a
  // local folder.
  EXPECT_EQ(prepare_launch_target(spaced, std::nullopt).error().text(), "LOCALAPPDATA not set");
  EXPECT_FALSE(planned_launch_target(spaced, std::nullopt));
  const fs::path local = t.root() / "local";
  auto copy = prepare_launch_target(spaced, local);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(*copy, (LaunchTarget{local / "Norvo/p6-launcher/norvo", local / "Norvo/p6-launcher", "launcher-copy"}));
  // The planned target must equal the prepared one, or the two would name different programs.
  EXPECT_EQ(planned_launch_target(spaced, local), *copy);
  EXPECT_EQ(read_file_bytes(copy->exe), "program-1");

  // After an update the copy is refreshed at start; an equal copy is left alone.
  EXPECT_FALSE(refresh_launcher_copy(spaced, local));
  // The new content has the same length as the old, so comparing sizes alone would miss the
  // update.
  t.write("Program Files/Norvo/norvo", "program-2");
  EXPECT_TRUE(refresh_launcher_copy(spaced, local));
  EXPECT_EQ(read_file_bytes(copy->exe), "program-2");

  remove_launcher_copy(local);
  EXPECT_FALSE(fs::exists(local / "Norvo/p6-launcher"));
  // Removing a copy that is already gone must do no harm.
  remove_launcher_copy(local);
  // Refreshing only updates an existing copy; it does not bring back one that was removed.
  EXPECT_FALSE(refresh_launcher_copy(spaced, local));
  // A tab is no blank.
  EXPECT_EQ(prepare_launch_target(fs::path("/a\tb/norvo"), std::nullopt)->method, "direct");
}

}  // namespace
}  // namespace norvo::p6
