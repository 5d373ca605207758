// Everything the program makes in the data folder, and the Power BI projects it writes, is the user's
// alone from its creation: folders 0700, files 0600.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "norvo/base/file_write.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/csv_copies.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The permission bits of everything under a folder, the folder included, links not followed.
std::map<std::string, unsigned> modes_under(const fs::path& dir) {
  std::map<std::string, unsigned> out;
  auto add = [&](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    out[p.string()] = st.st_mode & 07777;
  };
  add(dir);
  for (const auto& e : fs::recursive_directory_iterator(dir)) add(e.path());
  return out;
}

void expect_private(const fs::path& dir) {
  for (const auto& [path, mode] : modes_under(dir)) {
    const unsigned wanted = fs::is_directory(fs::symlink_status(path)) ? 0700u : 0600u;
    EXPECT_EQ(mode, wanted) << path << " is " << std::oct << mode;
  }
}

TEST(PrivateFiles, TheStoreTheBiDatabaseTheCopiesAndTheProjectsAreTheUsersAlone) {
  testing::TempDir dir;
  const mode_t saved = ::umask(022);  // the usual umask, which leaves files readable by everyone
  const fs::path data = dir.path() / "deep" / "data";
  {
    auto service = testing::open_service(data);
    ASSERT_TRUE(service);
    ASSERT_TRUE(settings_set(*service, json{{"settings", {{"appearance", {{"theme", "dark"}}}}}}));
    auto bi = bi::bi_open_database(bi::bi_db_path(data));
    ASSERT_TRUE(bi) << bi.error().text();
    ASSERT_TRUE(bi->exec("INSERT INTO bi_published(pk, dataset_id, project_id) VALUES('1-1', 1, 1)"));
    for (const auto& table : bi::bi_catalogue())
      ASSERT_TRUE(bi::bi_write_project_csv(*bi, table, "1-1", bi::bi_data_path(data, "1-1")));
    EXPECT_TRUE(fs::exists(data / "norvo.db-wal"));
    EXPECT_TRUE(fs::exists(bi::bi_db_path(data).string() + "-wal"));
    expect_private(data);
    EXPECT_EQ(modes_under(dir.path() / "deep")[(dir.path() / "deep").string()], 0700u);  // a parent it made
  }
  const fs::path projects = dir.path() / "projects";
  ASSERT_TRUE(pbip::pbip_write_module(projects, "P", "schedule-health", "/d", false));
  expect_private(projects);

  // A data folder that an older version left open to others is closed at the next start.
  const fs::path old = dir.path() / "old";
  fs::create_directories(old);
  ASSERT_EQ(::chmod(old.c_str(), 0755), 0);
  ASSERT_TRUE(testing::open_service(old));
  expect_private(old);
  ::umask(saved);
}

}  // namespace
}  // namespace norvo::core
