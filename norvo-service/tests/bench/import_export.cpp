// The import of an export the size of a real one (4,000 activities), end to end through the command,
// against a plain read of the same file in the same run, and the phases of that import one by one (the
// memory of imports of large crafted files is import_memory.cpp's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/program_arenas_main.hpp"
#include "norvo/base/codec.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using bench::BenchFolder;

std::shared_ptr<core::Service> open_service(const std::filesystem::path& dir) {
  auto s = core::service_open(dir / "store", {});
  if (!s) throw std::runtime_error(s.error().text());
  s.value()->ports = core::stand_in::all_ports();
  return s.value();
}

void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string bytes;
  in.seekg(0, std::ios::end);
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The shape of a real 3,994-activity export: about 1.5 links per activity.
const std::string& export_4k() {
  static const std::string bytes = [] {
    bench::XerSize size;
    size.tasks = 4000;
    size.relationships = 6000;
    size.wbs_nodes = 300;
    return bench::generate_xer(size);
  }();
  return bytes;
}

// Gives every round a file of its own, so that none is a duplicate of one stored before.
void make_unique(std::string& bytes, int round) {
  static const std::size_t at = export_4k().find("PLANT-EXP-2024") + 10;
  bytes.replace(at, 4, std::to_string(1000 + round % 9000));
}

void BM_ImportExport4k(benchmark::State& state) {
  BenchFolder folder;
  auto service = open_service(folder.path);
  const std::filesystem::path file = folder.path / "export.xer";
  std::string bytes = export_4k();
  commands::ShellContext shell;
  int round = 0;
  double import_ms = 0, read_ms = 0;
  for (auto _ : state) {
    make_unique(bytes, round++);
    write_file(file, bytes);
    auto start = Clock::now();
    std::string plain = read_file(file);
    benchmark::DoNotOptimize(plain);
    const double read = ms_since(start);
    start = Clock::now();
    auto r = commands::service_call(*service, shell, "import_xer_path", {{"path", file.string()}});
    const double import = ms_since(start);
    if (!r || (*r)["duplicate"] != false) {
      state.SkipWithError(r ? "unexpected duplicate" : r.error().text().c_str());
      break;
    }
    state.SetIterationTime(import / 1000.0);
    import_ms += import;
    read_ms += read;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["import_ms"] = import_ms / n;
  state.counters["read_ms"] = read_ms / n;
  state.counters["import_over_read"] = read_ms > 0 ? import_ms / read_ms : 0.0;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportExport4k)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// Each phase of the import on its own, in milliseconds, and its share of their sum.
void BM_ImportPhases4k(benchmark::State& state) {
  BenchFolder folder;
  auto service = open_service(folder.path);
  std::string bytes = export_4k();
  double hash = 0, read = 0, build = 0, json = 0, gzip = 0, encode = 0, store = 0;
  double text_mb = 0, payload_mb = 0;
  int round = 0;
  for (auto _ : state) {
    make_unique(bytes, round++);
    auto t = Clock::now();
    const std::string digest = base::sha256_hex(bytes);
    hash += ms_since(t);
    t = Clock::now();
    auto file = read_xer_tables(bytes);
    read += ms_since(t);
    if (!file) {
      state.SkipWithError("read failed");
      break;
    }
    t = Clock::now();
    Schedule schedule = build_schedule(*file, "export.xer");
    build += ms_since(t);
    schedule.source.sha256 = digest;
    t = Clock::now();
    std::string text = write_schedule_json(schedule);
    json += ms_since(t);
    text_mb = static_cast<double>(text.size()) / 1e6;
    // The whole text compressed as one member on one thread.
    t = Clock::now();
    base::GzipMemberWriter one_thread(1, 1);
    one_thread.take(text);
    auto packed = one_thread.finish();
    gzip += ms_since(t);
    benchmark::DoNotOptimize(packed);
    t = Clock::now();
    auto payload = core::encode_schedule_payload(schedule);
    encode += ms_since(t);
    payload_mb = payload ? static_cast<double>(payload->size()) / 1e6 : 0.0;
    t = Clock::now();
    auto store_lock = service->store.lock();
    auto id = core::store_insert_dataset_encoded(**store_lock, "original", "export", schedule, *payload, std::nullopt);
    store += ms_since(t);
    if (!id) {
      state.SkipWithError("insert failed");
      break;
    }
  }
  const double n = static_cast<double>(state.iterations());
  for (auto [name, v] : {std::pair{"sha256_ms", hash},
                         {"read_ms", read},
                         {"build_ms", build},
                         {"json_text_ms", json},
                         {"deflate_text_ms", gzip},
                         {"encode_payload_ms", encode},
                         {"store_ms", store}})
    state.counters[name] = v / n;
  // The payload's text and its stored bytes.
  state.counters["text_MB"] = text_mb;
  state.counters["payload_MB"] = payload_mb;
}
BENCHMARK(BM_ImportPhases4k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
