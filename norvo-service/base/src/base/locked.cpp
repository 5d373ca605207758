/*
 * Aborts the process when a thread takes checked locks out of rank order. Each thread records its
 * held locks in its own list, so the checks need no lock themselves; only the on/off switch is
 * shared.
 */
#include "norvo/base/locked.hpp"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace norvo::base::lock_checks {

namespace {

std::atomic<bool> g_enabled{NORVO_LOCK_CHECKS != 0};

struct Held {
  // Both pointers are borrowed, so the lock's name must outlive the entry.
  const void* lock;
  LockRank rank;
  const std::string* part;
};

// The checked locks this thread holds, in the order taken.
thread_local std::vector<Held> t_held;

[[noreturn]] void violation(const std::string& text) {
  std::fprintf(stderr, "norvo: lock order violated: %s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string rank_text(LockRank rank) { return std::to_string(static_cast<int>(rank)); }

}  // namespace

bool enabled() { return g_enabled.load(std::memory_order_relaxed); }
void set_enabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }

// Ranks must strictly rise: holding rank 3, a thread may take 4 but not 3 or 2.
void before_lock(const void* lock, LockRank rank, const std::string& part) {
  for (const Held& h : t_held) {
    if (h.lock == lock) violation("the " + part + " is locked again by the thread that holds it");
    if (h.rank >= rank)
      violation("the " + part + " (rank " + rank_text(rank) + ") is taken while the " + *h.part + " (rank " +
                rank_text(h.rank) + ") is held");
  }
  t_held.push_back(Held{lock, rank, &part});
}

void after_unlock(const void* lock) {
  for (auto it = t_held.rbegin(); it != t_held.rend(); ++it) {
    if (it->lock == lock) {
      // Steps the reverse iterator on by one, as base() points one past its element.
      t_held.erase(std::next(it).base());
      return;
    }
  }
}

}  // namespace norvo::base::lock_checks
