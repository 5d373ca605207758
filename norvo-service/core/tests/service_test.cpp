/*
 * Tests opening the service, finding the current user, and what happens to a shared part whose
 * holder fails. Each test opens its own service on a temporary folder. The user tests also change
 * environment variables through a scoped guard, so nested blocks can override a value and get the
 * outer one back at their end.
 */
#include "norvo/core/service.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "norvo/core/cache.hpp"
#include "norvo/core/settings.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using testing::open_service;
using testing::TempDir;

// Sets (or unsets, for nullptr) an environment variable for one test, restoring it after.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned. An empty old_ means the variable was not set, which differs from being set to
    // empty text.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ServiceOpen, CreatesAMissingFolderAndAnEmptyStore) {
  TempDir tmp;
  auto dir = tmp.path() / "a" / "b";
  auto service = open_service(dir);
  ASSERT_TRUE(service);
  EXPECT_TRUE(std::filesystem::exists(dir / "norvo.db"));
  EXPECT_EQ(service->data_dir, dir);
  ASSERT_TRUE(service->exe_path.has_value());
  EXPECT_TRUE(std::filesystem::exists(*service->exe_path));
}

TEST(ServiceOpen, AStoreThatCannotOpenFailsTheService) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "norvo.db");  // a folder where the file belongs
  // Calls service_open itself, since the test helper hands back just a pointer and the error text
  // is needed here.
  auto service = service_open(tmp.path(), {});
  ASSERT_FALSE(service.ok());
  EXPECT_EQ(service.error().message, "opening " + (tmp.path() / "norvo.db").string());
}

TEST(CurrentUser, PrefersTheLaunchRecordThenUsernameThenUser) {
  TempDir tmp;
  EnvVar username("USERNAME", "from-username");
  EnvVar user("USER", "from-user");
  p6::LaunchContext launch;
  launch.user = "";
  auto service = open_service(tmp.path(), launch);
  ASSERT_TRUE(service);
  EXPECT_EQ(current_user(*service), std::optional<std::string>(""));  // empty text wins over the environment

  p6::LaunchContext later;
  later.user = "planner";
  ASSERT_TRUE(set_launch_context(*service, later).ok());
  EXPECT_EQ(current_user(*service), std::optional<std::string>("planner"));

  // A default launch context has no user at all, unlike the empty text above, so the environment
  // is asked next.
  ASSERT_TRUE(set_launch_context(*service, {}).ok());
  EXPECT_EQ(current_user(*service), std::optional<std::string>("from-username"));
  {
    // These bytes are not valid UTF-8, so USERNAME is passed over and USER answers.
    EnvVar bad("USERNAME", "\xff\xfe");
    EXPECT_EQ(current_user(*service), std::optional<std::string>("from-user"));
  }
  {
    EnvVar no_username("USERNAME", nullptr);
    EnvVar no_user("USER", nullptr);
    // With neither a launch user nor a variable there is no user, and no placeholder name is made
    // up.
    EXPECT_EQ(current_user(*service), std::nullopt);
  }
}

TEST(Locks, APartBrokenByAFailingHolderStaysBrokenAndOthersWork) {
  TempDir tmp;
  auto service = open_service(tmp.path());
  ASSERT_TRUE(service);
  try {
    auto cache = service->dataset_cache.lock();
    ASSERT_TRUE(cache.ok());
    // The throw destroys the guard while the stack unwinds. That marks the cache as broken, since
    // its content may be half changed, and later lock() calls return an error.
    throw std::runtime_error("fault while holding the cache");
  } catch (const std::runtime_error&) {
  }
  auto again = service->dataset_cache.lock();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, "internal error: the dataset cache is unusable after an earlier failure");
  // Each part has its own lock, so the store and the launch record are unaffected.
  EXPECT_TRUE(service->store.lock().ok());
  EXPECT_TRUE(service->launch.lock().ok());
  // Commands: one that needs the cache fails, one that does not still works.
  EXPECT_EQ(load_dataset(*service, 1).error().message, again.error().message);
  EXPECT_TRUE(settings_get(*service).ok());
}

}  // namespace
}  // namespace norvo::core
