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
#include "norvo/wire/json.hpp"
#include "norvo/wire/mc_config.hpp"

namespace {

norvo::wire::PreparedRun small_run() {
  norvo::Schedule s;
  norvo::Calendar c;
  c.id = 1;
  c.name = "Standard";
  for (int d = 1; d <= 5; ++d) c.week[d] = {norvo::WorkPeriod{480, 960}};
  s.calendars = {c};
  norvo::Project p;
  p.id = 1;
  p.default_calendar_id = 1;
  p.data_date = norvo::LocalDateTime{2024, 3, 4, 8, 0, 0, 0};
  s.projects = {p};
  const char* codes[] = {"A1", "A2", "M1"};
  for (int i = 0; i < 3; ++i) {
    norvo::Activity a;
    a.id = 10 + i;
    a.project_id = 1;
    a.calendar_id = 1;
    a.code = codes[i];
    a.kind = i == 2 ? norvo::ActivityKind::FinishMilestone : norvo::ActivityKind::Task;
    a.remaining_duration_hrs = i == 2 ? 0 : 16;
    s.activities.push_back(a);
  }
  for (int i = 0; i < 2; ++i) {
    norvo::Relationship r;
    r.id = 20 + i;
    r.predecessor_id = 10 + i;
    r.successor_id = 11 + i;
    r.project_id = r.predecessor_project_id = 1;
    s.relationships.push_back(r);
  }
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
