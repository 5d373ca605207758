// The page server's reply path: a large command reply asked for as a browser asks (Accept-Encoding
// with br) against the same request without it, and the memory the program keeps after a burst of
// large replies.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include <httplib.h>

#include "norvo/test_support/memory_probe.hpp"
#include "support/in_process_server.hpp"

namespace {

using namespace norvo::app;

std::string numbered(std::string text, int n) {
  text += std::to_string(n);
  return text;
}

// A reply shaped like a schedule view of a 4,000-activity export: one object per activity.
nlohmann::json large_reply(int rows) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < rows; ++i) {
    nlohmann::json row = nlohmann::json::object();
    row["activityId"] = numbered("A", 10000 + i);
    row["name"] = numbered(numbered("Install pipe spool section ", i) + " on rack level ", i % 7);
    row["wbs"] = numbered(numbered("PRJ.AREA", i % 40) + ".SYS", i % 9);
    for (const char* k : {"earlyStart", "earlyFinish", "lateStart", "lateFinish", "baselineStart", "baselineFinish"})
      row[k] = numbered("2024-03-", 10 + i % 18) + "T08:00:00";
    for (const char* k : {"totalFloat", "freeFloat", "duration", "remaining", "percent", "cost", "units"})
      row[k] = (i % 97) * 1.25;
    row["critical"] = i % 5 == 0;
    row["predecessors"] = nlohmann::json::array({i - 1, i - 2, i - 3});
    row["codes"] = {{"PHASE", numbered("P", i % 4)}, {"AREA", numbered("Z", i % 12)}};
    list.push_back(std::move(row));
  }
  return nlohmann::json{{"activities", std::move(list)}, {"count", rows}};
}

struct Fixture : norvo::test::InProcessServer {
  explicit Fixture(int rows)
      : InProcessServer([rows](const std::string&, const nlohmann::json&) -> norvo::Result<nlohmann::json> {
          return large_reply(rows);
        }) {}
  // One large reply; gives its bytes on the wire, 0 on failure.
  size_t call(bool browser) const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(60, 0);
    c.set_decompress(false);
    httplib::Headers h{{"Authorization", "Bearer " + server->secret()}};
    h.emplace("Accept-Encoding", browser ? "gzip, deflate, br" : "identity");
    auto r = c.Post("/ipc/norvo_call", h, R"({"cmd":"schedule_view","args":{}})", "application/json");
    return r && r->status == 200 ? r->body.size() : 0;
  }
};

double seconds_of(const Fixture& f, bool browser, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i)
    if (f.call(browser) == 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

// Time of a large reply to a browser's request against a plain one, measured in the same run.
void BM_LargeReplyBrowserAgainstPlain(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  double browser = 0, plain = 0;
  size_t wire_bytes = 0;
  for (auto _ : state) {
    plain += seconds_of(f, false, 3);
    browser += seconds_of(f, true, 3);
    wire_bytes = f.call(false);
  }
  state.counters["reply_MB"] = static_cast<double>(wire_bytes) / 1e6;
  state.counters["plain_ms"] = plain / state.iterations() * 1e3;
  state.counters["browser_ms"] = browser / state.iterations() * 1e3;
  state.counters["ratio_browser_to_plain"] = browser / plain;
}
BENCHMARK(BM_LargeReplyBrowserAgainstPlain)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Resident memory after thirty large replies in a row, against the memory before them.
void BM_MemoryAfterBurst(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  f.call(false);  // the first reply sets up what every later one shares
  const long before_kb = norvo::bench::status_kb("VmRSS");
  long after_kb = before_kb;
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i)
      if (f.call(true) == 0) std::abort();
    after_kb = norvo::bench::status_kb("VmRSS");
  }
  state.counters["before_MB"] = before_kb / 1024.0;
  state.counters["after_MB"] = after_kb / 1024.0;
  state.counters["added_MB"] = (after_kb - before_kb) / 1024.0;
  state.counters["ratio_after_to_before"] = static_cast<double>(after_kb) / static_cast<double>(before_kb);
}
BENCHMARK(BM_MemoryAfterBurst)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
