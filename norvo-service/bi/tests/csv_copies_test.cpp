// Replacing a CSV copy: what is retried, what fails at once, and the temporaries an ended write left.
#include "norvo/bi/csv_copies.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "test_support.hpp"

namespace norvo::bi {
namespace {

namespace fs = std::filesystem;

TEST(CsvReplace, OnlyAHeldFileIsRetried) {
  EXPECT_TRUE(csv_error_means_held_open(EBUSY));
  EXPECT_TRUE(csv_error_means_held_open(ETXTBSY));
  for (int err : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT, ENOENT, ENOTDIR, EISDIR, EIO})
    EXPECT_FALSE(csv_error_means_held_open(err)) << err;
}

// A failure that waiting cannot mend ends the copy at once, with its own cause, and leaves no temporary.
TEST(CsvReplace, APermanentFailureEndsAtOnceWithItsCause) {
  core::testing::TempDir dir;
  const fs::path folder = dir.path() / "copies";
  fs::create_directories(folder / "activities.csv");  // a folder where the copy goes
  { std::ofstream(dir.path() / "plain") << "x"; }     // a file where a folder should be

  struct Case {
    fs::path folder;
    std::string table;
    std::string cause;
  };
  for (const Case& c :
       {Case{folder, "activities", "Is a directory"}, Case{dir.path() / "plain", "wbs", "Not a directory"}}) {
    const Status st = bi_replace_csv(c.folder, c.table, "a,b\r\n");
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, (c.folder / (c.table + ".csv")).string() + " could not be written: " + c.cause);
    EXPECT_EQ(st.error().message.find("in use"), std::string::npos);  // at once, never as a copy held open
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The temporaries that a killed write left beside a copy go at its next replacement; a link or a file of
// another name stays, and so does what a link points at.
TEST(CsvReplace, TemporariesOfAnEndedWriteAreRemovedNextTime) {
  core::testing::TempDir dir;
  const fs::path folder = dir.path() / "copies";
  fs::create_directories(folder);
  const fs::path outside = dir.path() / "outside.txt";
  { std::ofstream(outside) << "keep"; }
  for (const char* name : {".activities.csv.123456.tmp", ".activities.csv.9.tmp"})
    std::ofstream(folder / name) << "half a copy";
  fs::create_symlink(outside, folder / ".activities.csv.77.tmp");
  for (const char* name : {".wbs.csv.5.tmp", ".activities.csv.notes.tmp", "activities.csv.tmp.bak"})
    std::ofstream(folder / name) << "other";

  ASSERT_TRUE(bi_replace_csv(folder, "activities", "activity_id\r\n").ok());
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".activities.csv.77.tmp", ".activities.csv.notes.tmp", ".wbs.csv.5.tmp",
                                            "activities.csv", "activities.csv.tmp.bak"}));
  EXPECT_EQ(core::testing::read_file_bytes(folder / "activities.csv"), "activity_id\r\n");
  EXPECT_EQ(core::testing::read_file_bytes(outside), "keep");
  struct stat st {};
  ASSERT_EQ(::stat((folder / "activities.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace norvo::bi
