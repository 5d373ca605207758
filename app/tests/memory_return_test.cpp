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

TEST(RestRule, TheTrimWaitsForTheRestAfterTheLastCommand) {
  const Clock::time_point start{};
  const std::vector<RuleCase> cases = {
      {"a large reply goes back after the rest that follows its command",
       {{Step::Begin, 0, -1}, {Step::Freed, 1, -1}, {Step::End, 2, 32}}},
      {"a command without a large block asks for no trim", {{Step::Begin, 0, -1}, {Step::End, 2, -1}}},
      {"a command begun within the rest takes the trim off, its end puts it later",
       {{Step::Begin, 0, -1}, {Step::Freed, 0, -1}, {Step::End, 1, 31}, {Step::Begin, 20, -1}, {Step::End, 25, 55}}},
      {"commands overlapping: the rest begins when the last one ends",
       {{Step::Begin, 0, -1}, {Step::Begin, 1, -1}, {Step::Freed, 2, -1}, {Step::End, 3, -1}, {Step::End, 9, 39}}},
      {"a burst of large replies goes back in one trim",
       {{Step::Begin, 0, -1},
        {Step::Freed, 0, -1},
        {Step::End, 1, 31},
        {Step::Begin, 2, -1},
        {Step::Freed, 2, -1},
        {Step::End, 3, 33},
        {Step::Trim, 33, -1},
        {Step::Begin, 40, -1},
        {Step::End, 41, -1}}},
      {"a block freed while the trim is made waits for the next rest",
       {{Step::Begin, 0, -1},
        {Step::Freed, 0, -1},
        {Step::End, 1, 31},
        {Step::Begin, 31, -1},
        {Step::Trim, 31, -1},
        {Step::Freed, 31, -1},
        {Step::End, 32, 62}}},
  };
  for (const RuleCase& c : cases) {
    RestRule rule(30s);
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
  // With no rest, the trim follows the end of the command that freed a large block.
  std::promise<void> trimmed;
  std::atomic<int> trims{0};
  {
    MemoryReturn memory(0s, [&] {
      if (trims.fetch_add(1) == 0) trimmed.set_value();
    });
    {
      const MemoryReturn::Call call(memory);
      memory.returned_large_block();
    }
    ASSERT_EQ(trimmed.get_future().wait_for(60s), std::future_status::ready);
  }
  EXPECT_EQ(trims.load(), 1);

  // A trim due in an hour is not made when the program ends first, and the end does not wait for it.
  int late = 0;
  {
    MemoryReturn memory(1h, [&] { ++late; });
    const MemoryReturn::Call call(memory);
    memory.returned_large_block();
  }
  EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace norvo::app
