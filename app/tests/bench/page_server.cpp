// The page server's reply path: a large command reply asked for as a browser asks (Accept-Encoding
// with br) against the same request without it, the memory the program keeps after a burst of large
// replies, a command asked right after a large reply against the same command alone, and the memory a
// command body costs at its peak against its size.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "memory_return.hpp"
#include "norvo/base/allocator.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/wire/json.hpp"
#include "support/in_process_server.hpp"
#include "support/raw_http.hpp"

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
  // One command (a large reply unless the service answers it otherwise); gives its reply's bytes on the
  // wire, 0 on failure.
  size_t call(bool browser, const std::string& cmd = "schedule_view") const {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(60, 0);
    c.set_decompress(false);
    httplib::Headers h{{"Authorization", "Bearer " + server->secret()}};
    h.emplace("Accept-Encoding", browser ? "gzip, deflate, br" : "identity");
    auto r = c.Post("/ipc/norvo_call", h, R"({"cmd":")" + cmd + R"(","args":{}})", "application/json");
    return r && r->status == 200 ? r->body.size() : 0;
  }
};

// One command (a large reply unless the service answers it otherwise) read as it comes and dropped, so
// that the client holds none of it; gives its bytes.
size_t call_dropping(const norvo::test::InProcessServer& s, const std::string& cmd = "schedule_view") {
  norvo::test::RawConnection c(s.server->port());
  const std::string body = R"({"cmd":")" + cmd + R"(","args":{}})";
  if (!c.send_all("POST /ipc/norvo_call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.server->port()) +
                  "\r\nAuthorization: Bearer " + s.server->secret() +
                  "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body))
    return 0;
  char piece[16 * 1024];
  size_t got = 0;
  while (true) {
    const ssize_t n = recv(c.fd(), piece, sizeof piece, 0);
    if (n <= 0) return got;
    got += static_cast<size_t>(n);
  }
}

// The resident memory once it holds still (a trim of a heap this size takes a second or two).
long settled_kb() {
  long kb = norvo::bench::status_kb("VmRSS");
  for (int i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long now_kb = norvo::bench::status_kb("VmRSS");
    const bool still = now_kb > kb - 1024;
    kb = now_kb;
    if (still && i >= 3) break;
  }
  return kb;
}

// Resident memory after 100 large replies asked for at once, against the memory at rest before them:
// once the program has rested (no command for kMemoryRest) and handed its free memory back, and once the
// threads the burst started have ended and the second trim has followed (kThreadsGone). It runs first,
// so that no memory another benchmark left weighs in.
void BM_MemoryAfterConcurrentBurst(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  // The memory before: at rest after one large reply, its memory handed back and its threads gone.
  call_dropping(f);
  std::this_thread::sleep_for(kThreadsGone);
  const long before_kb = settled_kb();
  long peak_kb = before_kb, trimmed_kb = before_kb, after_kb = before_kb;
  for (auto _ : state) {
    std::vector<std::future<size_t>> calls;
    for (int i = 0; i < 100; ++i) calls.push_back(std::async(std::launch::async, [&] { return call_dropping(f); }));
    for (auto& c : calls)
      if (c.get() < 1'000'000) std::abort();
    const auto burst_end = std::chrono::steady_clock::now();
    peak_kb = norvo::bench::status_kb("VmRSS");
    std::this_thread::sleep_until(burst_end + kMemoryRest);
    trimmed_kb = settled_kb();
    std::this_thread::sleep_until(burst_end + kThreadsGone);
    after_kb = settled_kb();
  }
  state.counters["before_MB"] = before_kb / 1024.0;
  state.counters["right_after_MB"] = peak_kb / 1024.0;
  state.counters["trimmed_MB"] = trimmed_kb / 1024.0;
  state.counters["rested_MB"] = after_kb / 1024.0;
  state.counters["ratio_rested_to_before"] = static_cast<double>(after_kb) / static_cast<double>(before_kb);
}
BENCHMARK(BM_MemoryAfterConcurrentBurst)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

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

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One command's time and the processor time of the whole process meanwhile (the program's own threads
// included), in milliseconds.
struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
};

Cost cost_of(const Fixture& f, const std::string& cmd) {
  const double cpu = process_cpu_ms();
  const auto start = std::chrono::steady_clock::now();
  if (call_dropping(f, cmd) == 0) std::abort();
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          process_cpu_ms() - cpu};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// A command asked right after a large reply (as the page asks for the loading right after a levelling)
// against the same command alone (right after itself), in turns in the same run; the medians of each, so
// that a moment's load on the machine weighs in neither. The service answers as the program's does: the
// view writes its large reply as text on the call's thread, and "resource_loading" builds a tree of the
// same size there, as a planner builds its grid, and answers with its size only.
void BM_CommandAfterLargeReply(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  Fixture f(rows);
  f.service.reply = [rows](const std::string& cmd, const nlohmann::json&) -> norvo::Result<norvo::wire::Reply> {
    if (cmd == "resource_loading") return norvo::wire::Reply(nlohmann::json{{"rows", large_reply(rows).size()}});
    return norvo::wire::Reply::written(norvo::wire::reply_text(large_reply(rows)));
  };
  call_dropping(f);
  (void)cost_of(f, "resource_loading");
  std::vector<double> after_ms, alone_ms, after_cpu, alone_cpu;
  for (auto _ : state) {
    for (int i = 0; i < 15; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a person's pause between two levellings
      if (call_dropping(f) < 1'000'000) std::abort();
      const Cost after = cost_of(f, "resource_loading");
      const Cost alone = cost_of(f, "resource_loading");
      after_ms.push_back(after.wall_ms);
      after_cpu.push_back(after.cpu_ms);
      alone_ms.push_back(alone.wall_ms);
      alone_cpu.push_back(alone.cpu_ms);
    }
  }
  state.counters["after_large_ms"] = median(after_ms);
  state.counters["alone_ms"] = median(alone_ms);
  state.counters["ratio_after_to_alone"] = median(after_ms) / median(alone_ms);
  state.counters["cpu_ratio_after_to_alone"] = median(after_cpu) / median(alone_cpu);
}
BENCHMARK(BM_CommandAfterLargeReply)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Resident memory right after thirty large replies in a row (before the program has rested), against
// the memory before them.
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

// Sends one command body as a page would, a piece at a time, stopping once it is answered; gives the
// answer's status (0 on failure).
int send_body(const norvo::test::InProcessServer& s, const std::string& body) {
  norvo::test::RawConnection c(s.server->port());
  const std::string head = "POST /ipc/norvo_call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.server->port()) +
                           "\r\nAuthorization: Bearer " + s.server->secret() +
                           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n";
  if (!c.send_all(head)) return 0;
  for (size_t at = 0; at < body.size(); at += 1u << 20) {
    pollfd p{c.fd(), POLLIN, 0};
    if (poll(&p, 1, 0) > 0) break;
    if (!c.send_all(std::string_view(body).substr(at, 1u << 20))) break;
  }
  const std::string reply = c.read_reply(std::chrono::seconds(60));
  return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

std::string numbers_body(size_t size) {
  std::string b = R"({"cmd":"schedule_view","args":{"values":[)";
  b.reserve(size + 16);
  while (b.size() < size) b += "0,";
  return b + "0]}}";
}

// The peak resident memory `work` adds, against `size` bytes.
double peak_ratio(const std::function<void()>& work, size_t size) {
  malloc_trim(0);
  norvo::bench::MemoryProbe probe;
  work();
  const auto extra = probe.extra_kb(norvo::bench::peak_rss_kb());
  return extra ? static_cast<double>(*extra) * 1024.0 / static_cast<double>(size) : -1.0;
}

// What one command body costs the server at its peak, against the body's size: 48 MiB of text (read
// whole), 2 MB of small numbers (read), 60 MB of them (refused as they arrive), four of those at once
// (against one body's size), and, measured in the same run, the bare parse of the 60 MB body into a
// tree, as the server read it before its bound.
void BM_CommandBodyMemory(benchmark::State& state) {
  norvo::test::InProcessServer server([](const std::string&, const nlohmann::json&) -> norvo::Result<nlohmann::json> {
    return nlohmann::json{{"done", true}};
  });
  const std::string text =
      R"({"cmd":"write_text_file","args":{"path":"/x","content":")" + std::string(48u << 20, 'c') + R"("}})";
  const std::string small = numbers_body(2'000'000);
  const std::string large = numbers_body(60'000'000);
  int statuses[4] = {};
  for (auto _ : state) {
    state.counters["text_ratio"] = peak_ratio([&] { statuses[0] = send_body(server, text); }, text.size());
    state.counters["numbers_2MB_ratio"] = peak_ratio([&] { statuses[1] = send_body(server, small); }, small.size());
    state.counters["numbers_60MB_ratio"] = peak_ratio([&] { statuses[2] = send_body(server, large); }, large.size());
    state.counters["four_60MB_at_once_ratio"] = peak_ratio(
        [&] {
          std::vector<std::future<int>> four;
          for (int i = 0; i < 4; ++i)
            four.push_back(std::async(std::launch::async, [&] { return send_body(server, large); }));
          for (auto& f : four) statuses[3] = std::max(statuses[3], f.get());
        },
        large.size());
    state.counters["bare_parse_60MB_ratio"] = peak_ratio(
        [&] {
          auto tree = nlohmann::json::parse(large);
          benchmark::DoNotOptimize(tree);
        },
        large.size());
  }
  state.counters["text_status"] = statuses[0];
  state.counters["numbers_2MB_status"] = statuses[1];
  state.counters["numbers_60MB_status"] = statuses[2];
  state.counters["four_60MB_status"] = statuses[3];
}
BENCHMARK(BM_CommandBodyMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The program's allocator setting, so that the memory figures are the program's.
  norvo::base::share_allocator_arenas();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
