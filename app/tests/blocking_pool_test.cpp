#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <exception>

#include "blocking_pool.hpp"

namespace norvo::app {
namespace {

// The address space this process uses now, in bytes (0 when unknown).
rlim_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
  return 0;
}

// When the system refuses a thread part-way, the pool reports it as an exception the program can turn
// into its start-up failure, instead of ending the process with threads still running.
TEST(BlockingPool, AThreadTheSystemRefusesIsAnErrorNotACrash) {
  const rlim_t in_use = address_space_in_use();
  if (in_use == 0) GTEST_SKIP() << "/proc/self/status has no VmSize here";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for a few thread stacks (8 MiB each by default), not for 64.
    const rlimit limit{in_use + (48u << 20), in_use + (48u << 20)};
    const rlimit no_core{0, 0};
    if (setrlimit(RLIMIT_AS, &limit) != 0 || setrlimit(RLIMIT_CORE, &no_core) != 0) _exit(3);
    try {
      BlockingPool pool(64);
      _exit(2);  // every thread was made: the limit did not bite
    } catch (const std::exception&) {
      _exit(0);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the address-space limit did not stop a thread here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace norvo::app
