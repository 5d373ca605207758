// The engine on a generated project of 10,000 activities and 15,000 relationships over three calendars
// with holidays: the one-shot pass, re-dating a prepared network (what a Monte Carlo iteration costs), and
// as the floor a bare integer longest-path pass over the same visiting order without calendars. Then the
// re-dating pass measured against that floor in one run, on that project and on four shaped like a real
// export (the second with longer areas of work on one calendar, the third with a third of its activities
// constrained and a quarter progressed, the fourth with copies of its calendars),
// what the floor run just before a pass costs that pass, how preparing, re-dating and the result grow from
// 10,000 to 100,000 activities, and the one-shot pass of a small project, as is and with one outlying date
// of the kind real exports carry.
#include <benchmark/benchmark.h>

#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "norvo/cpm/lib.hpp"
#include "norvo/test_support/generate.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

const Schedule& project() {
  static const Schedule s = [] {
    test::GenerateSpec spec;
    spec.activities = 10'000;
    spec.links = 15'000;
    return test::generate_schedule(2024, spec);
  }();
  return s;
}

const CpmOptions& options() {
  static const CpmOptions o = *cpm_options_for_project(project(), 1);
  return o;
}

void BM_OneShotPass(benchmark::State& state) {
  for (auto _ : state) {
    auto r = schedule_project(project(), 1, options());
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(project().activities.size()));
}
BENCHMARK(BM_OneShotPass)->Unit(benchmark::kMillisecond);

void BM_PrepareNetwork(benchmark::State& state) {
  for (auto _ : state) {
    CpmNetwork net = prepare_network(project(), 1, options());
    benchmark::DoNotOptimize(net);
  }
}
BENCHMARK(BM_PrepareNetwork)->Unit(benchmark::kMillisecond);

// Sampled durations: each activity's prepared duration scaled by 0.7 to 1.6.
std::vector<std::vector<int64_t>> sampled_durations(const CpmNetwork& net, size_t count) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> factor(0.7, 1.6);
  std::vector<std::vector<int64_t>> out(count, net.durations());
  for (auto& d : out) {
    for (int64_t& m : d) m = static_cast<int64_t>(static_cast<double>(m) * factor(rng));
  }
  return out;
}

// The floor: forward and backward longest path in plain minutes over the same order and links, with the
// relationship kinds and lags but no calendars, progress or constraints.
struct Floor {
  std::vector<int64_t> es, ef, ls, lf, tf;
  explicit Floor(size_t n) : es(n), ef(n), ls(n), lf(n), tf(n) {}
  void run(const CpmNetwork& net, const std::vector<int64_t>& d) {
    int64_t finish = 0;
    for (uint32_t i : net.order) {
      int64_t s = 0, f = 0;
      for (uint32_t j = net.pred_begin[i]; j < net.pred_begin[i + 1]; ++j) {
        const NetworkLink& l = net.in_links[j];
        switch (l.kind) {
          case RelationshipKind::FS:
            s = std::max(s, ef[l.predecessor] + l.lag);
            break;
          case RelationshipKind::SS:
            s = std::max(s, es[l.predecessor] + l.lag);
            break;
          case RelationshipKind::FF:
            f = std::max(f, ef[l.predecessor] + l.lag);
            break;
          case RelationshipKind::SF:
            f = std::max(f, es[l.predecessor] + l.lag);
            break;
        }
      }
      es[i] = std::max(s, f - d[i]);
      ef[i] = es[i] + d[i];
      finish = std::max(finish, ef[i]);
    }
    for (auto it = net.order.rbegin(); it != net.order.rend(); ++it) {
      const uint32_t i = *it;
      int64_t f = finish, s = finish;
      for (uint32_t j = net.succ_begin[i]; j < net.succ_begin[i + 1]; ++j) {
        const NetworkLink& l = net.out_links[j];
        switch (l.kind) {
          case RelationshipKind::FS:
            f = std::min(f, ls[l.successor] - l.lag);
            break;
          case RelationshipKind::FF:
            f = std::min(f, lf[l.successor] - l.lag);
            break;
          case RelationshipKind::SS:
            s = std::min(s, ls[l.successor] - l.lag);
            break;
          case RelationshipKind::SF:
            s = std::min(s, lf[l.successor] - l.lag);
            break;
        }
      }
      lf[i] = std::min(f, s + d[i]);
      ls[i] = lf[i] - d[i];
      tf[i] = lf[i] - ef[i];
    }
    benchmark::DoNotOptimize(tf.data());
    benchmark::ClobberMemory();
  }
};

void BM_RedatePreparedNetwork(benchmark::State& state) {
  const CpmNetwork net = prepare_network(project(), 1, options());
  const auto samples = sampled_durations(net, 16);
  CpmPass pass(net);
  size_t k = 0;
  for (auto _ : state) {
    Status s = run_pass(net, samples[k++ % samples.size()], pass);
    benchmark::DoNotOptimize(s);
    int64_t finish = pass.project_finish();
    benchmark::DoNotOptimize(finish);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(net.size()));
}
BENCHMARK(BM_RedatePreparedNetwork)->Unit(benchmark::kMicrosecond);

void BM_ResultOfAPass(benchmark::State& state) {
  const CpmNetwork net = prepare_network(project(), 1, options());
  CpmPass pass(net);
  (void)run_pass(net, net.durations(), pass);
  for (auto _ : state) {
    CpmResult r = pass_result(net, pass, 0.0);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ResultOfAPass)->Unit(benchmark::kMicrosecond);

void BM_IntegerLongestPathFloor(benchmark::State& state) {
  const CpmNetwork net = prepare_network(project(), 1, options());
  const auto samples = sampled_durations(net, 16);
  Floor floor(net.size());
  size_t k = 0;
  for (auto _ : state) floor.run(net, samples[k++ % samples.size()]);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(net.size()));
}
BENCHMARK(BM_IntegerLongestPathFloor)->Unit(benchmark::kMicrosecond);

// Counts this thread's user-space instructions where the machine lets a process count them.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    if (fd_ >= 0 && read_count() < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
  bool available() const { return fd_ >= 0; }
  int64_t read_count() const {
    uint64_t v = 0;
    return read(fd_, &v, sizeof v) == static_cast<ssize_t>(sizeof v) ? static_cast<int64_t>(v) : -1;
  }

 private:
  int fd_ = -1;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// What the cases against the floor share: the project's network as prepared and sixteen sampled durations.
struct Against {
  CpmOptions options;
  CpmNetwork net;
  std::vector<std::vector<int64_t>> samples;
  explicit Against(const Schedule& schedule)
      : options(*cpm_options_for_project(schedule, 1)),
        net(prepare_network(schedule, 1, options)),
        samples(sampled_durations(net, 16)) {}
};

// The re-dating pass against the floor in one run: each iteration times one pass and one floor pass over
// the same durations, back to back. Reported: the medians of both (microseconds) and their ratio, the ratio
// of the summed times and, where the machine counts instructions, instructions per pass of each and their
// ratio, which a busy machine does not move.
void redate_against_floor(benchmark::State& state, const Schedule& schedule) {
  const Against setup(schedule);
  const CpmNetwork& net = setup.net;
  const auto& samples = setup.samples;
  CpmPass pass(net);
  Floor floor(net.size());
  InstructionCounter counter;
  std::vector<double> pass_us, floor_us;
  double pass_total = 0.0, floor_total = 0.0;
  int64_t pass_instructions = 0, floor_instructions = 0;
  size_t k = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const std::vector<int64_t>& d = samples[k++ % samples.size()];
    const int64_t i0 = counter.available() ? counter.read_count() : 0;
    const auto t0 = clock::now();
    Status s = run_pass(net, d, pass);
    const auto t1 = clock::now();
    const int64_t i1 = counter.available() ? counter.read_count() : 0;
    floor.run(net, d);
    const auto t2 = clock::now();
    const int64_t i2 = counter.available() ? counter.read_count() : 0;
    benchmark::DoNotOptimize(s);
    const double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count();
    pass_us.push_back(a);
    floor_us.push_back(b);
    pass_total += a;
    floor_total += b;
    pass_instructions = i1 - i0;
    floor_instructions = i2 - i1;
  }
  const double pm = median(pass_us), fm = median(floor_us);
  state.counters["activities"] = static_cast<double>(net.size());
  state.counters["span_days"] = static_cast<double>(pass.project_finish() - setup.options.data_date) / 1440.0;
  state.counters["links"] = static_cast<double>(net.links.size());
  size_t across = 0;
  for (const NetworkLink& l : net.links) across += net.calendar_of[l.predecessor] != net.calendar_of[l.successor];
  state.counters["across_calendars"] =
      net.links.empty() ? 0.0 : static_cast<double>(across) / static_cast<double>(net.links.size());
  state.counters["pass_us"] = pm;
  state.counters["floor_us"] = fm;
  state.counters["ratio_median"] = fm > 0 ? pm / fm : 0.0;
  state.counters["ratio_total"] = floor_total > 0 ? pass_total / floor_total : 0.0;
  if (counter.available() && floor_instructions > 0) {
    state.counters["pass_instr"] = static_cast<double>(pass_instructions);
    state.counters["floor_instr"] = static_cast<double>(floor_instructions);
    state.counters["instr_ratio"] = static_cast<double>(pass_instructions) / static_cast<double>(floor_instructions);
  }
}

void BM_RedateAgainstFloor_Generated10k(benchmark::State& state) { redate_against_floor(state, project()); }
BENCHMARK(BM_RedateAgainstFloor_Generated10k)->Unit(benchmark::kMicrosecond);

const Schedule& export_shaped() {
  static const Schedule s = test::generate_export_shaped(2017);
  return s;
}
void BM_RedateAgainstFloor_ExportShaped(benchmark::State& state) { redate_against_floor(state, export_shaped()); }
BENCHMARK(BM_RedateAgainstFloor_ExportShaped)->Unit(benchmark::kMicrosecond);

// The same shape with longer areas of work on one calendar: about two links in five join two calendars.
const Schedule& export_shaped_across() {
  static const Schedule s = test::generate_export_shaped(2017, 4'000, 6'000, 60);
  return s;
}
void BM_RedateAgainstFloor_ExportShapedAcross(benchmark::State& state) {
  redate_against_floor(state, export_shaped_across());
}
BENCHMARK(BM_RedateAgainstFloor_ExportShapedAcross)->Unit(benchmark::kMicrosecond);

// The export shape as a constraint-heavy export has it: a third of the activities constrained, 13 %
// complete and 10 % in progress, a third of the links across calendars.
const Schedule& constrained_export() {
  static const Schedule s = test::generate_constrained_export(2017);
  return s;
}
void BM_RedateAgainstFloor_ConstraintHeavy(benchmark::State& state) {
  redate_against_floor(state, constrained_export());
}
BENCHMARK(BM_RedateAgainstFloor_ConstraintHeavy)->Unit(benchmark::kMicrosecond);

// The export shape where every calendar also comes as a copy under another id, half the activities on the
// copies, as exports that bring each project's own copy of the company calendars carry them.
const Schedule& export_shaped_copies() {
  static const Schedule s = [] {
    Schedule e = test::generate_export_shaped(2017);
    test::add_calendar_copies(e, 2);
    return e;
  }();
  return s;
}
void BM_RedateAgainstFloor_ExportShapedCopies(benchmark::State& state) {
  redate_against_floor(state, export_shaped_copies());
}
BENCHMARK(BM_RedateAgainstFloor_ExportShapedCopies)->Unit(benchmark::kMicrosecond);

// What the floor costs the pass that follows it: each iteration times a pass right after the
// floor, a pass right after that one over other durations (the arrays and tables as a pass leaves them), and
// that pass once more over the same durations (every branch as the pass before took it). Reported: the
// medians per iteration of the second and third times over the first, and the medians of the first two.
// The second ratio is 1 where the floor evicts nothing the pass needs; the third shows what the branches
// that follow the durations cost. The passes of one iteration run within a millisecond under the same load,
// so the ratios hold on a busy machine where the times alone do not.
void redate_after_floor_against_after_pass(benchmark::State& state, const Schedule& schedule) {
  const Against setup(schedule);
  const CpmNetwork& net = setup.net;
  const auto& samples = setup.samples;
  CpmPass pass(net);
  Floor floor(net.size());
  std::vector<double> after_floor, after_pass, ratio, same_ratio;
  size_t k = 0;
  using clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const std::vector<int64_t>& d = samples[k++ % samples.size()];
    const std::vector<int64_t>& next = samples[k % samples.size()];  // other durations, as after the floor
    floor.run(net, d);
    const auto t0 = clock::now();
    Status s = run_pass(net, d, pass);
    const auto t1 = clock::now();
    s = run_pass(net, next, pass);
    const auto t2 = clock::now();
    s = run_pass(net, next, pass);
    const auto t3 = clock::now();
    benchmark::DoNotOptimize(s);
    const double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::micro>(t2 - t1).count();
    const double c = std::chrono::duration<double, std::micro>(t3 - t2).count();
    after_floor.push_back(a);
    after_pass.push_back(b);
    ratio.push_back(a > 0 ? b / a : 0.0);
    same_ratio.push_back(a > 0 ? c / a : 0.0);
  }
  state.counters["after_floor_us"] = median(after_floor);
  state.counters["after_pass_us"] = median(after_pass);
  state.counters["after_pass_over_after_floor"] = median(ratio);
  state.counters["repeat_over_after_floor"] = median(same_ratio);
}
void BM_RedateAfterFloorAgainstAfterPass_Generated10k(benchmark::State& state) {
  redate_after_floor_against_after_pass(state, project());
}
BENCHMARK(BM_RedateAfterFloorAgainstAfterPass_Generated10k)->Unit(benchmark::kMicrosecond);
void BM_RedateAfterFloorAgainstAfterPass_ExportShaped(benchmark::State& state) {
  redate_after_floor_against_after_pass(state, export_shaped());
}
BENCHMARK(BM_RedateAfterFloorAgainstAfterPass_ExportShaped)->Unit(benchmark::kMicrosecond);

// Growth from 10,000 to 100,000 activities (the generated project's shape, one and a half links per
// activity): preparing the network, one re-dating pass, the result of a pass and the floor, each timed on
// both sizes in alternation within one run. A phase that scales with the network grows about tenfold; the
// floor shows what the larger arrays alone cost on this machine. Each size keeps its last result until the
// next is built, as a caller that re-dates again and again does: a result freed at once leaves it to the
// allocator whether the next one lands in memory already mapped, which moves the figure more than the code.
// The page faults taken while each result is built are counted beside its time.
const Schedule& generated(size_t activities) {
  static const Schedule small = [] {
    test::GenerateSpec spec;
    spec.activities = 10'000;
    spec.links = 15'000;
    return test::generate_schedule(2024, spec);
  }();
  static const Schedule large = [] {
    test::GenerateSpec spec;
    spec.activities = 100'000;
    spec.links = 150'000;
    return test::generate_schedule(2024, spec);
  }();
  return activities == 10'000 ? small : large;
}

void BM_GrowthTenfold(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  auto us = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
  };
  struct Size {
    const Schedule* schedule = nullptr;
    CpmOptions options;
    CpmNetwork net;
    std::vector<std::vector<int64_t>> samples;
    std::vector<double> prepare, pass, result, floor, result_faults;
    int64_t finish = 0;
    CpmResult last;
  };
  auto page_faults = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt + u.ru_majflt);
  };
  Size sizes[2];
  for (size_t s = 0; s < 2; ++s) {
    sizes[s].schedule = &generated(s == 0 ? 10'000 : 100'000);
    sizes[s].options = *cpm_options_for_project(*sizes[s].schedule, 1);
    sizes[s].net = prepare_network(*sizes[s].schedule, 1, sizes[s].options);
    sizes[s].samples = sampled_durations(sizes[s].net, 4);
  }
  for (auto _ : state) {
    for (Size& z : sizes) {
      const auto t0 = clock::now();
      CpmNetwork net = prepare_network(*z.schedule, 1, z.options);
      const auto t1 = clock::now();
      benchmark::DoNotOptimize(net);
      z.prepare.push_back(us(t0, t1));
      CpmPass pass(z.net);
      Floor floor(z.net.size());
      for (const std::vector<int64_t>& d : z.samples) {
        const auto p0 = clock::now();
        Status st = run_pass(z.net, d, pass);
        const auto p1 = clock::now();
        benchmark::DoNotOptimize(st);
        floor.run(z.net, d);
        const auto p2 = clock::now();
        z.pass.push_back(us(p0, p1));
        z.floor.push_back(us(p1, p2));
      }
      const double f0 = page_faults();
      const auto r0 = clock::now();
      CpmResult r = pass_result(z.net, pass, 0.0);
      const auto r1 = clock::now();
      z.result_faults.push_back(page_faults() - f0);
      benchmark::DoNotOptimize(r);
      z.result.push_back(us(r0, r1));
      z.last = std::move(r);
      z.finish = pass.project_finish();
    }
  }
  auto report = [&](const char* name, std::vector<double> Size::*times) {
    const double small = median(sizes[0].*times), large = median(sizes[1].*times);
    state.counters[std::string(name) + "_10k_us"] = small;
    state.counters[std::string(name) + "_100k_us"] = large;
    state.counters[std::string(name) + "_growth"] = small > 0 ? large / small : 0.0;
  };
  report("prepare", &Size::prepare);
  report("pass", &Size::pass);
  report("result", &Size::result);
  report("floor", &Size::floor);
  state.counters["result_faults_10k"] = median(sizes[0].result_faults);
  state.counters["result_faults_100k"] = median(sizes[1].result_faults);
  state.counters["span_days_100k"] = static_cast<double>(sizes[1].finish - sizes[1].options.data_date) / 1440.0;
}
BENCHMARK(BM_GrowthTenfold)->Iterations(7)->Unit(benchmark::kMillisecond);

// Preparing the network at 10,000 and 100,000 activities whose ids lie in clusters of 1,000 a million apart,
// as the projects of one export can be numbered, in alternation within one run: the growth, and each size
// against the same project numbered densely.
void BM_PrepareTenfoldClusteredIds(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  struct Size {
    const Schedule* dense = nullptr;
    Schedule clustered;
    CpmOptions options;
    std::vector<double> dense_us, clustered_us;
  };
  Size sizes[2];
  for (size_t s = 0; s < 2; ++s) {
    sizes[s].dense = &generated(s == 0 ? 10'000 : 100'000);
    sizes[s].clustered = *sizes[s].dense;
    test::cluster_activity_ids(sizes[s].clustered, 1000, 1'000'000);
    sizes[s].options = *cpm_options_for_project(*sizes[s].dense, 1);
  }
  const auto time_us = [&](const Schedule& schedule, const CpmOptions& options) {
    const auto t0 = clock::now();
    CpmNetwork net = prepare_network(schedule, 1, options);
    const auto t1 = clock::now();
    benchmark::DoNotOptimize(net);
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
  };
  for (auto _ : state) {
    for (Size& z : sizes) {
      z.clustered_us.push_back(time_us(z.clustered, z.options));
      z.dense_us.push_back(time_us(*z.dense, z.options));
    }
  }
  const double small = median(sizes[0].clustered_us), large = median(sizes[1].clustered_us);
  state.counters["clustered_10k_us"] = small;
  state.counters["clustered_100k_us"] = large;
  state.counters["clustered_growth"] = small > 0 ? large / small : 0.0;
  const double dense_small = median(sizes[0].dense_us), dense_large = median(sizes[1].dense_us);
  state.counters["dense_growth"] = dense_small > 0 ? dense_large / dense_small : 0.0;
  state.counters["clustered_over_dense_100k"] = dense_large > 0 ? large / dense_large : 0.0;
}
BENCHMARK(BM_PrepareTenfoldClusteredIds)->Iterations(7)->Unit(benchmark::kMillisecond);

// A project of 150 activities; outlying: 0 none, 1 a placeholder constraint dated 1901, 2 one dated 2150,
// 3 an actual start from 2005.
Schedule small_project(int64_t outlying) {
  test::GenerateSpec spec;
  spec.activities = 150;
  spec.links = 220;
  Schedule s = test::generate_schedule(2024, spec);
  if (outlying == 1)
    s.activities[40].primary_constraint = test::constraint(ConstraintKind::StartOnOrAfter, test::dt(1901, 1, 1));
  if (outlying == 2) {
    s.activities[40].primary_constraint =
        test::constraint(ConstraintKind::FinishOnOrBefore, test::dt(2150, 12, 31, 23, 59));
  }
  if (outlying == 3) {
    s.activities[2].status = ActivityStatus::InProgress;
    s.activities[2].actual_start = test::dt(2005, 3, 14, 9, 30);
  }
  return s;
}

void BM_OneShotSmallProject(benchmark::State& state) {
  const Schedule s = small_project(state.range(0));
  const CpmOptions o = *cpm_options_for_project(s, 1);
  for (auto _ : state) {
    auto r = schedule_project(s, 1, o);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OneShotSmallProject)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace norvo::cpm

BENCHMARK_MAIN();
