/*
 * Runs replace_file and sync_folder on real files in a temporary folder and checks content,
 * permission bits and the system's error text. Counting the folder's entries afterwards shows
 * whether a temporary file stayed behind. Each test has its own folder, so the counts are exact.
 */
#include "norvo/base/file_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "norvo/test_support/temp_dir.hpp"
#include "norvo/text/folder_sync.hpp"

namespace norvo::base {
namespace {

namespace fs = std::filesystem;
using test_support::read_file_bytes;
using test_support::TempDir;

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(ReplaceFile, WritesWholeFilesWithTheAskedAccess) {
  TempDir dir;
  const fs::path shared = dir.path() / "shared.csv";
  const fs::path secret = dir.path() / "instance.json";
  for (const fs::path& p : {shared, secret}) {
    std::ofstream(p) << "old content";
    // Set by chmod because the umask would alter the bits at creation. 0640 differs from Private's
    // 0600, so the two access kinds can be told apart below.
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  }

  ASSERT_TRUE(replace_file(shared, "a,b\n", FileAccess::LikeReplaced).ok());
  ASSERT_TRUE(replace_file(secret, "{}", FileAccess::Private).ok());
  EXPECT_EQ(read_file_bytes(shared), "a,b\n");
  EXPECT_EQ(mode_of(shared), 0640u);
  EXPECT_EQ(read_file_bytes(secret), "{}");
  EXPECT_EQ(mode_of(secret), 0600u);

  const fs::path fresh = dir.path() / "fresh.txt";
  // Neither an old file nor any bytes: the mode comes from the access alone, and the empty text
  // still creates the file.
  ASSERT_TRUE(replace_file(fresh, "", FileAccess::Private).ok());
  EXPECT_EQ(fs::file_size(fresh), 0u);
  EXPECT_EQ(mode_of(fresh), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);  // no temporary left
}

TEST(ReplaceFile, FailuresGiveTheSystemsTextAndLeaveNothingBehind) {
  TempDir dir;
  EXPECT_EQ(replace_file(dir.path() / "missing" / "f.txt", "x", FileAccess::Private).error().message,
            "No such file or directory");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  fs::create_directory(dir.path() / "folder");
  // The folder itself is the single entry counted next, so a refused replacement must not leave a
  // temporary beside it.
  EXPECT_EQ(replace_file(dir.path() / "folder", "x", FileAccess::LikeReplaced).error().message, "Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// The folder flush that follows each rename: a folder is flushed, anything else is the system's text.
TEST(ReplaceFile, FlushesTheFolderAfterTheRename) {
  TempDir dir;
  // Starts at -1 so that the 0 below proves that success writes it too.
  int err = -1;
  EXPECT_TRUE(sync_folder(dir.path(), &err).ok());
  EXPECT_EQ(err, 0);
  std::ofstream(dir.path() / "plain.txt") << "x";
  EXPECT_EQ(sync_folder(dir.path() / "plain.txt", &err).error().message, "Not a directory");
  EXPECT_EQ(err, ENOTDIR);
  EXPECT_EQ(sync_folder(dir.path() / "missing").error().message, "No such file or directory");
}

}  // namespace
}  // namespace norvo::base
