#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "memory_return.hpp"

namespace norvo::app {
namespace {

using namespace std::chrono_literals;
using Clock = RestRule::Clock;

// One step of a command's life at a moment (seconds from the start); `due` is when the rule then puts
// the next trim (none: -1).
struct Step {
  enum Kind { Begin, End, Freed, Trim } kind;
  int at;
  int due;
};

struct RuleCase {
  std::string name;
  std::vector<Step> steps;
};

TEST(RestRule, TheTrimsWaitForTheRestAfterTheLastCommandAndForItsThreadsToEnd) {
  // A rest of 10 s; the threads of a command are gone 32 s after its end.
  const Clock::time_point start{};
  const std::vector<RuleCase> cases = {
      {"a large reply goes back after the rest that follows its command, and again once its threads are gone",
       {{Step::Begin, 0, -1}, {Step::Freed, 1, -1}, {Step::End, 2, 12}, {Step::Trim, 12, 34}, {Step::Trim, 34, -1}}},
      {"a command without a large block asks for no trim", {{Step::Begin, 0, -1}, {Step::End, 2, -1}}},
      {"a command begun within the rest takes the trim off, its end puts it later",
       {{Step::Begin, 0, -1}, {Step::Freed, 0, -1}, {Step::End, 1, 11}, {Step::Begin, 5, -1}, {Step::End, 8, 18}}},
      {"commands overlapping: the rest begins when the last one ends",
       {{Step::Begin, 0, -1}, {Step::Begin, 1, -1}, {Step::Freed, 2, -1}, {Step::End, 3, -1}, {Step::End, 9, 19}}},
      {"a burst of large replies goes back in one trim; a later command puts the second one later",
       {{Step::Begin, 0, -1},
        {Step::Freed, 0, -1},
        {Step::End, 1, 11},
        {Step::Begin, 2, -1},
        {Step::Freed, 2, -1},
        {Step::End, 3, 13},
        {Step::Trim, 13, 35},
        {Step::Begin, 20, -1},
        {Step::End, 21, 53},
        {Step::Trim, 53, -1}}},
      {"a block freed while the trim is made waits for the next rest",
       {{Step::Begin, 0, -1},
        {Step::Freed, 0, -1},
        {Step::End, 1, 11},
        {Step::Trim, 11, 33},
        {Step::Begin, 11, -1},
        {Step::Freed, 11, -1},
        {Step::End, 12, 22}}},
  };
  for (const RuleCase& c : cases) {
    RestRule rule(10s, 32s);
    for (const Step& s : c.steps) {
      const Clock::time_point at = start + std::chrono::seconds(s.at);
      switch (s.kind) {
        case Step::Begin:
          rule.began();
          break;
        case Step::End:
          rule.ended(at);
          break;
        case Step::Freed:
          rule.freed_large_block();
          break;
        case Step::Trim:
          rule.trimming();
          break;
      }
      const std::optional<Clock::time_point> expected =
          s.due < 0 ? std::nullopt : std::optional(start + std::chrono::seconds(s.due));
      EXPECT_EQ(rule.due(), expected) << c.name << ", at " << s.at << " s";
    }
  }
}

TEST(MemoryReturn, TrimsAfterTheRestAndNotOnceTheProgramEnds) {
  // With no rest and no wait for threads, both trims follow the end of the command that freed a large
  // block, and no more.
  std::promise<void> trimmed;
  std::atomic<int> trims{0};
  {
    MemoryReturn memory(0s, 0s, [&] {
      if (trims.fetch_add(1) == 1) trimmed.set_value();
    });
    {
      const MemoryReturn::Call call(memory);
      memory.returned_large_block();
    }
    ASSERT_EQ(trimmed.get_future().wait_for(60s), std::future_status::ready);
  }
  EXPECT_EQ(trims.load(), 2);

  // A trim due in an hour is not made when the program ends first, and the end does not wait for it.
  int late = 0;
  {
    MemoryReturn memory(1h, 1h, [&] { ++late; });
    const MemoryReturn::Call call(memory);
    memory.returned_large_block();
  }
  EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace norvo::app
