// A child process that imports a large file is killed at random moments; the store must
// survive every kill whole: it opens, passes the integrity check and holds each file's
// dataset either complete or not at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "norvo/base/codec.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using testing::TempDir;

constexpr size_t kTasks = 12000;

std::string variant(const std::string& base, int round) {
  // The project's short name carries the round, so every round is a new file.
  std::string bytes = base;
  size_t at = bytes.find("PLANT-EXP-2024");
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04d", round);
  bytes.replace(at + 10, 4, digits);
  return bytes;
}

void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The child's store connection reports its first row change (the dataset row of the import's
// write transaction) by writing one byte to this pipe.
void report_first_write(void* fd, int, const char*, const char*, sqlite3_int64) {
  static bool sent = false;
  if (sent) return;
  sent = true;
  [[maybe_unused]] auto n = ::write(static_cast<int>(reinterpret_cast<intptr_t>(fd)), "w", 1);
}

// Imports in a child process and returns its pid; with a pipe, the child reports the start of
// its write transaction there.
pid_t spawn_import(const std::filesystem::path& data, const std::filesystem::path& file, int write_fd = -1) {
  pid_t pid = ::fork();
  if (pid == 0) {
    auto service = service_open(data, {});
    if (!service) ::_exit(2);
    (*service)->ports = stand_in::all_ports();
    if (write_fd >= 0) {
      auto store = (*service)->store.lock();
      sqlite3_update_hook((*store)->db.handle(), report_first_write,
                          reinterpret_cast<void*>(static_cast<intptr_t>(write_fd)));
    }
    auto r = import_file_path(**service, file.string());
    ::_exit(r.ok() ? 0 : 3);
  }
  return pid;
}

// Waits up to the time-out for one byte on the pipe.
bool wait_for_byte(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) != 1) return false;
  char c;
  return ::read(fd, &c, 1) == 1;
}

TEST(CrashSafety, KilledImportsLeaveTheStoreWhole) {
  bench::XerSize size;
  size.tasks = kTasks;
  size.relationships = kTasks * 2;
  size.wbs_nodes = 200;
  const std::string base = bench::generate_xer(size);
  TempDir tmp;
  const auto data = tmp.path() / "data";

  // How long one import in a child takes here, to aim the kills.
  double finish_ms = 0;
  {
    TempDir probe;
    write_file(probe.path() / "probe.xer", base);
    auto start = std::chrono::steady_clock::now();
    pid_t child = spawn_import(probe.path() / "data", probe.path() / "probe.xer");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    finish_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  std::mt19937 rng(12345);
  // A third of the kills land at a random moment while the child reads and parses; the others
  // at a random moment within a few milliseconds after its write transaction began.
  constexpr int kKills = 24;
  constexpr int kMaxRounds = 40;
  int killed = 0;
  std::vector<std::string> digests;
  for (int round = 0; round < kMaxRounds && killed < kKills; ++round) {
    const std::string bytes = variant(base, round);
    digests.push_back(base::sha256_hex(bytes));
    const auto file = tmp.path() / ("round" + std::to_string(round) + ".xer");
    write_file(file, bytes);
    const bool early = round % 3 == 0;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = spawn_import(data, file, early ? -1 : fds[1]);
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    if (early) {
      double delay_ms = std::uniform_real_distribution<double>(0.0, finish_ms * 0.8)(rng);
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(delay_ms * 1000)));
    } else if (wait_for_byte(fds[0], 20000)) {
      auto delay_us = std::uniform_int_distribution<int>(0, 3000)(rng);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    }
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ++killed;
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the import failed in round " << round;
    }
    std::filesystem::remove(file);

    // After every round: the store opens, is intact, and every dataset is whole.
    auto store = store_open(data / "norvo.db");
    ASSERT_TRUE(store.ok()) << store.error().text();
    {
      auto q = store->db.prepare("PRAGMA integrity_check");
      ASSERT_TRUE(q.ok());
      ASSERT_TRUE(*q->step());
      ASSERT_EQ(*q->get_text(0), "ok") << "round " << round;
    }
    auto list = store_list_datasets(*store);
    ASSERT_TRUE(list.ok()) << list.error().text();
    for (const DatasetRecord& d : *list) {
      ASSERT_EQ(d.projects.size(), 1u) << "dataset " << d.id;
      EXPECT_EQ(d.projects[0].activity_count, static_cast<int64_t>(kTasks));
    }
    // The newest dataset (the one this round may have written) reads back in full.
    if (!list->empty() && list->front().sha256 == digests.back()) {
      auto schedule = store_load_schedule(*store, list->front().id);
      ASSERT_TRUE(schedule.ok()) << schedule.error().text();
      EXPECT_EQ(schedule->activities.size(), kTasks);
    }
  }
  EXPECT_GE(killed, kKills) << "too few imports were interrupted to show anything";

  // Each round's file is there once or not at all.
  auto store = store_open(data / "norvo.db");
  ASSERT_TRUE(store.ok());
  auto list = *store_list_datasets(*store);
  for (const std::string& digest : digests) {
    int n = 0;
    for (const DatasetRecord& d : list) n += d.sha256 == digest;
    EXPECT_LE(n, 1);
  }
}

}  // namespace
}  // namespace norvo::core
