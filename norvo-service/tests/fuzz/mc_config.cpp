// Simulation configurations from arbitrary JSON texts: reading never crashes, and a configuration that
// reads runs ten iterations on a small schedule to a result or an error, never a crash; a result holds no
// non-finite finish figure.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "norvo/risk/monte_carlo.hpp"
#include "norvo/test_support/small_schedule.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/mc_config.hpp"

namespace {

norvo::wire::PreparedRun small_run() {
  namespace ts = norvo::test_support;
  norvo::Schedule s;
  s.calendars = {ts::day_calendar(1, std::nullopt)};
  norvo::Project p;
  p.id = 1;
  p.default_calendar_id = 1;
  p.data_date = ts::at(2024, 3, 4, 8);
  s.projects = {p};
  s.activities = {ts::activity(10, "A1", 16), ts::activity(11, "A2", 16),
                  ts::activity(12, "M1", 0, norvo::ActivityKind::FinishMilestone)};
  s.relationships = {ts::link(10, 11, norvo::RelationshipKind::FS, 0, 20),
                     ts::link(11, 12, norvo::RelationshipKind::FS, 0, 21)};
  s.expenses.push_back(norvo::Expense{1, 10, 1, "x", 100, 0, 100});
  norvo::wire::PreparedRun run;
  run.stored_schedule = s;
  run.engine_schedule = s;
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const norvo::wire::PreparedRun run = small_run();
  auto value = norvo::wire::parse_json_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  auto config = norvo::wire::deserialize_mc_config(*value);
  if (!config) return 0;
  config->iterations = 10;
  config->threads = 1;
  if (!config->seed) config->seed = 1;
  std::atomic<uint64_t> progress{0};
  std::atomic<bool> cancel{false};
  auto result = norvo::risk::run_monte_carlo(run, 1, *config, progress, cancel);
  if (result && (!std::isfinite(result->finish.mean_days) || result->finish.percentiles.size() != 101)) std::abort();
  return 0;
}
