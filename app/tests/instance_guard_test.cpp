/*
 * Checks that one running instance takes over the command lines of later starts, and that the
 * runtime and data folders are placed and protected as expected. The guard tests work in a
 * temporary runtime folder: the first start gets a guard and listens, later ones get an empty
 * guard and the forwarded flag, and stopping the first frees the place. The folder tests change
 * environment variables of the whole test process, so they must put them back before other tests
 * rely on them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "instance_guard.hpp"
#include "support/norvo_process.hpp"
#include "user_folders.hpp"

namespace norvo::app {
namespace {

TEST(InstanceGuard, ALaterStartIsHandedToTheRunningOne) {
  test::TempHome home;
  // Each flag starts at the opposite of the expected value, so the check proves that the call
  // wrote it.
  bool forwarded = true;
  auto first = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo"}, "/"}, &forwarded);
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_FALSE(forwarded);

  std::mutex m;
  std::condition_variable cv;
  std::vector<ForwardedStart> got;
  (*first)->listen([&](ForwardedStart s) {
    std::lock_guard l(m);
    got.push_back(std::move(s));
    cv.notify_all();
  });

  for (const char* id : {"1", "2"}) {
    bool fw = false;
    auto second = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo", "--project-ids", id}, "/work"}, &fw);
    ASSERT_TRUE(second.ok()) << second.error().text();
    EXPECT_TRUE(fw);
    EXPECT_FALSE(*second);
  }
  std::unique_lock l(m);
  ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(5), [&] { return got.size() == 2; }));
  EXPECT_EQ(got[0].args, (std::vector<std::string>{"norvo", "--project-ids", "1"}));
  EXPECT_EQ(got[1].args[2], "2");
  EXPECT_EQ(got[0].cwd, "/work");
  // The mutex is released before stop(): a callback still waiting for it could otherwise never
  // finish while the guard is being stopped.
  l.unlock();

  (*first)->stop();
  bool fw = true;
  auto next = acquire_instance_guard(home.runtime, ForwardedStart{{"norvo"}, "/"}, &fw);
  ASSERT_TRUE(next.ok());
  EXPECT_FALSE(fw);  // the lock was released: this start runs
}

TEST(PrivateRuntimeFolder, IsCreatedPrivateAndRefusesALink) {
  test::TempHome home;
  setenv("XDG_RUNTIME_DIR", home.runtime.c_str(), 1);
  auto dir = private_runtime_folder("com.example.test");
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link would show its own mode here and not that
  // of its target.
  ASSERT_EQ(lstat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The link leads to a folder that exists, so the refusal comes from its being a link and not
  // from a missing target.
  std::filesystem::create_directory_symlink(home.data, home.runtime / "com.example.link");
  EXPECT_FALSE(private_runtime_folder("com.example.link").ok());

  ASSERT_TRUE(write_private_file(*dir / "f.json", "{}").ok());
  ASSERT_EQ(stat((*dir / "f.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
  const char* old_home = std::getenv("HOME");
  const std::string saved_home = old_home ? old_home : "";
  setenv("XDG_DATA_HOME", "/data/x", 1);
  EXPECT_EQ(*data_folder("com.brantel.norvo"), std::filesystem::path("/data/x/com.brantel.norvo"));
  // A relative XDG_DATA_HOME is passed over, and the folder is built from HOME with .local/share.
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(*data_folder("com.brantel.norvo"), std::filesystem::path("/home/u/.local/share/com.brantel.norvo"));
  unsetenv("XDG_DATA_HOME");
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace norvo::app
