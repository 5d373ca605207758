/*
 * Tests the commands that reach the file system: opening a path on the desktop, writing a text
 * file and choosing the Power BI projects folder. A path to open is resolved first, then checked
 * against the remembered project folders, the projects folder and the data folder, and only then
 * handed to the opener, whose calls are recorded in opened_. Writing is instead limited to paths
 * that were allowed through save_paths_. The environment variables HOME and PATH belong to the
 * whole process, so tests that change them put the old values back.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "command_support.hpp"
#include "norvo/commands/file_access.hpp"
#include "norvo/core/powerbi_root.hpp"
#include "norvo/core/settings.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

// HOME set to a folder for the length of a test.
class HomeIs {
 public:
  explicit HomeIs(const fs::path& home) {
    // The value is copied, because setenv may invalidate the pointer that getenv returned.
    if (const char* h = std::getenv("HOME")) saved_ = h;
    ::setenv("HOME", home.c_str(), 1);
  }
  // A HOME that was not set is removed again, since an empty value would not be the same state.
  ~HomeIs() {
    if (saved_)
      ::setenv("HOME", saved_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(CommandTest, OpenPathOpensOnlyWhatTheProgramWrote) {
  // Must come before settings_set, which accepts a projects folder only inside the home folder.
  const HomeIs home(dir_.path());
  const fs::path pbi = dir_.path() / "pbi";
  fs::create_directories(pbi / "Master");
  // Lies in the projects folder but is never remembered, so it must be refused below.
  fs::create_directories(pbi / "Planted");
  ok("settings_set", {{"settings", {{"powerbi", {{"root", pbi.string()}}}}}});
  ASSERT_TRUE(core::pbip_remember_folder(*service_, pbi / "Master"));  // as an export does
  const fs::path pbip = write_file("pbi/Master/Master.pbip", "{}");
  const fs::path data_file = service_->data_dir / "norvo.db";

  EXPECT_EQ(ok("open_path", {{"path", (pbi / "Master").string()}}), Json({{"ok", true}}));
  EXPECT_EQ(ok("open_path", {{"path", data_file.string()}}), Json({{"ok", true}}));
  ok("open_path", {{"path", pbip.string()}});
  ok("open_path", {{"path", pbi.string()}});  // the projects folder itself
  // ".." is resolved before the check.
  ok("open_path", {{"path", (pbi / "Master" / ".." / "Master").string()}});
  // One entry for each of the five calls above. It is an ASSERT because the next lines index into
  // the list.
  ASSERT_EQ(opened_.size(), 5u);
  EXPECT_EQ(opened_[0], fs::canonical(pbi / "Master"));
  EXPECT_EQ(opened_[1], fs::canonical(data_file));

  const fs::path outside = write_file("elsewhere.txt", "x");
  const fs::path loose = write_file("pbi/loose.txt", "x");
  // The link sits in a remembered folder but leads outside. It is judged by its target, like the
  // path with "..".
  fs::create_symlink(outside, pbi / "Master" / "link.txt");
  const std::string refused = "' is not a Power BI project that Norvo wrote, nor the data folder";
  for (const fs::path& p : {outside, loose, pbi / "Planted", pbi / "Master" / "link.txt", pbi / ".." / "elsewhere.txt"})
    EXPECT_EQ(fails("open_path", {{"path", p.string()}}), "opening the project: '" + p.string() + refused);
  EXPECT_EQ(fails("open_path", {{"path", (pbi / "missing").string()}}),
            "opening the project: '" + (pbi / "missing").string() + "' does not exist");
  // Shell syntax is just the name of a file that does not exist.
  EXPECT_EQ(fails("open_path", {{"path", "; rm -rf ~"}}), "opening the project: '; rm -rf ~' does not exist");
  EXPECT_EQ(fails("open_path", {{"path", ""}}), "opening the project: no path was given");
  EXPECT_EQ(fails("open_path"), "missing argument 'path'");
  // Still five: no refused path reached the opener.
  EXPECT_EQ(opened_.size(), 5u);
}

// A remembered project folder is the folder as it was when the export wrote it: one replaced by a link,
// or under a folder replaced by one, opens nothing, wherever the link points.
TEST_F(CommandTest, ARememberedFolderThatBecameALinkOpensNothing) {
  const HomeIs home(dir_.path());
  const fs::path pbi = dir_.path() / "pbi";
  fs::create_directories(pbi / "Master");
  fs::create_directories(pbi / "Other");
  ok("settings_set", {{"settings", {{"powerbi", {{"root", pbi.string()}}}}}});
  ASSERT_TRUE(core::pbip_remember_folder(*service_, pbi / "Master"));
  ASSERT_TRUE(core::pbip_remember_folder(*service_, pbi / "Other"));
  const fs::path secret = write_file("secret.txt", "x");
  const fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere / "Other");
  write_file("elsewhere/Other/inside.txt", "x");
  write_file("pbi/Master/Master.pbip", "{}");
  ok("open_path", {{"path", (pbi / "Master" / "Master.pbip").string()}});

  // Two swaps follow. Master becomes a link to the temporary folder, then the whole projects
  // folder is moved away and replaced by a link to elsewhere. Afterwards pbi-old/Master/secret.txt
  // leads to secret.txt, and pbi/Other/inside.txt leads to elsewhere/Other/inside.txt, although
  // pbi/Other was remembered.
  fs::remove_all(pbi / "Master");
  fs::create_directory_symlink(dir_.path(), pbi / "Master");
  fs::rename(pbi, dir_.path() / "pbi-old");
  fs::create_directory_symlink(elsewhere, pbi);  // the projects folder itself now leads elsewhere
  const std::string refused = "' is not a Power BI project that Norvo wrote, nor the data folder";
  for (const fs::path& p :
       {dir_.path() / "pbi-old" / "Master" / "secret.txt", secret, pbi / "Other" / "inside.txt", elsewhere / "Other"})
    EXPECT_EQ(fails("open_path", {{"path", p.string()}}), "opening the project: '" + p.string() + refused);
  // The one entry is from the call made before the folders were swapped.
  EXPECT_EQ(opened_.size(), 1u);
}

// A projects folder outside the home folder, or not absolute, is refused when set; one that an older
// version stored is refused by the export and opens nothing.
TEST_F(CommandTest, AProjectsFolderOutsideTheHomeFolderIsRefused) {
  const HomeIs home(dir_.path() / "home");
  // These cover a folder above the home folder, an unrelated one, a relative path and a sibling of
  // the home folder.
  for (const std::string& root :
       std::vector<std::string>{"/", "/etc", "relative/BI", (dir_.path() / "elsewhere").string()}) {
    const std::string error = fails("settings_set", {{"settings", {{"powerbi", {{"root", root}}}}}});
    EXPECT_EQ(error.rfind("the Power BI projects folder must be a folder inside your home folder (" +
                              (dir_.path() / "home").string() + "): '" + root + "'",
                          0),
              0u)
        << error;
  }
  // A refused value leaves no powerbi section behind.
  EXPECT_FALSE(ok("settings_get").contains("powerbi"));

  {
    // Writes the setting past the check in settings_set. The inner block ends the store lock
    // before the next command needs it.
    auto store = service_->store.lock();
    ASSERT_TRUE(core::store_setting_put(**store, "app", Json{{"powerbi", {{"root", "/"}}}}));
  }
  EXPECT_EQ(fails("open_path", {{"path", "/etc/passwd"}}),
            "opening the project: '/etc/passwd' is not a Power BI project that Norvo wrote, nor the data folder");
  EXPECT_EQ(fails("open_path", {{"path", "/"}}),
            "opening the project: '/' is not a Power BI project that Norvo wrote, nor the data folder");
  // No dataset was imported, so this error also shows that the folder is checked before the
  // dataset is looked up.
  EXPECT_EQ(fails("powerbi_export", {{"datasetId", 1}, {"projectId", 1}})
                .rfind("the Power BI projects folder must be a folder inside your home folder", 0),
            0u);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(CommandTest, OpenerFailureIsReported) {
  shell_.open_path = [](const fs::path&) {
    return Status(Error("opening the project", {"No such file or directory"}));
  };
  // The data folder passes the path check, so the error can only come from the replaced opener.
  // Its context and cause are joined with ": ".
  EXPECT_EQ(fails("open_path", {{"path", service_->data_dir.string()}}),
            "opening the project: No such file or directory");
}

TEST_F(CommandTest, WriteTextFileOnlyToSaveDialogPaths) {
  const fs::path target = dir_.path() / "export.csv";
  // The byte order mark, the CR LF and the doubled quotes must reach the file unchanged. The
  // literal is split after \xBF because the letter a would otherwise be read as another hex digit
  // of the escape.
  const std::string content =
      "\xEF\xBB\xBF"
      "a,b\r\n1,\"x\"\"y\"";
  EXPECT_EQ(fails("write_text_file", {{"path", target.string()}, {"content", content}}),
            "'" + target.string() + "' was not chosen in the save dialog; only files picked there can be written");
  EXPECT_FALSE(fs::exists(target));

  // Plays the part of the save dialog. One allow covers both writes that follow.
  save_paths_.allow(target);
  EXPECT_EQ(ok("write_text_file", {{"path", target.string()}, {"content", content}}),
            Json({{"path", target.string()}}));
  EXPECT_EQ(core::testing::read_file_bytes(target), content);
  // Rewritten whole; an empty content gives an empty file; no temporary file stays behind.
  ok("write_text_file", {{"path", target.string()}, {"content", ""}});
  EXPECT_EQ(fs::file_size(target), 0u);
  int entries = 0;
  // Counts everything beside the data folder, so a leftover temporary file would make it more than
  // one.
  for (const auto& e : fs::directory_iterator(dir_.path())) entries += e.path().filename() != "data";
  EXPECT_EQ(entries, 1);

  // The same path written another way is the same file; a relative path never is.
  EXPECT_TRUE(save_paths_.is_allowed(dir_.path() / "." / "export.csv"));
  EXPECT_FALSE(save_paths_.is_allowed("export.csv"));

  // A folder that does not exist is not created.
  const fs::path nowhere = dir_.path() / "missing" / "x.csv";
  // The path is allowed first, so that the failure comes from the write and not from the
  // permission check.
  save_paths_.allow(nowhere);
  EXPECT_EQ(fails("write_text_file", {{"path", nowhere.string()}, {"content", "x"}}), "No such file or directory");
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));

  EXPECT_EQ(fails("write_text_file", {{"path", target.string()}}), "missing argument 'content'");
  EXPECT_EQ(fails("write_text_file", {{"content", "x"}}), "missing argument 'path'");
}

TEST_F(CommandTest, WriteTextFileWithoutADialogRefuses) {
  const fs::path target = dir_.path() / "a.txt";
  // Calls the service without handing over save_paths_, so no path can count as chosen.
  auto r = service_call(*service_, "write_text_file", {{"path", target.string()}, {"content", "x"}});
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(fs::exists(target));
}

TEST(SaveDialogPaths, SharedBetweenThreads) {
  SaveDialogPaths paths;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&paths, t] {
      for (int i = 0; i < 100; ++i) {
        const fs::path p = "/tmp/f" + std::to_string(t) + "-" + std::to_string(i);
        paths.allow(p);
        EXPECT_TRUE(paths.is_allowed(p));
      }
    });
  for (auto& th : threads) th.join();
  // f3-99 is the last path of the last thread. The thread numbers stop at 3, so f4-0 was never
  // allowed.
  EXPECT_TRUE(paths.is_allowed("/tmp/f3-99"));
  EXPECT_FALSE(paths.is_allowed("/tmp/f4-0"));
}

}  // namespace
}  // namespace norvo::commands

namespace norvo::commands {
namespace {

// The desktop opener receives the path as one argument, never through a shell. A stand-in
// xdg-open early on PATH records what it was given.
TEST(DesktopOpener, PassesThePathAsOneArgument) {
  core::testing::TempDir dir;
  const fs::path bin = dir.path() / "bin";
  fs::create_directories(bin);
  const fs::path record = dir.path() / "args.txt";
  {
    std::ofstream script(bin / "xdg-open");
    // The script prints the number of arguments and then each argument, with a bar after each. It
    // writes to a side file and renames it, so the record is complete as soon as it exists.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << (dir.path() / "partial").string() << "\"\nmv \""
           << (dir.path() / "partial").string() << "\" \"" << record.string() << "\"\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

  // The space, the semicolon and $(id) would split or run if a shell read the path. Passed whole,
  // it is recorded as "1|", the path and a final "|".
  const fs::path odd = dir.path() / "a b; echo hacked $(id)";
  fs::create_directories(odd);
  ASSERT_TRUE(open_with_desktop(odd).ok());
  for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(core::testing::read_file_bytes(record), "1|" + odd.string() + "|");
}

}  // namespace
}  // namespace norvo::commands
