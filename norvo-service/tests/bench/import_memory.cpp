// The memory an import of a large crafted export takes, a load of the dataset it stored and the schedule
// view the page asks for next, as multiples of the file's size, wherever the bulk of the file sits: a run
// of NUL bytes in a WBS name or an activity name (both in lists long enough to be written on the
// compressing threads), control bytes or text that hardly compresses in an activity name, one huge line,
// one row of millions of values, millions of short rows.
//
// Counters: file_MB; import_peak_MB, load_peak_MB and view_peak_MB (the peak resident memory during the
// step less what was resident before it); shown_peak_MB (the same over an import and the view right after
// it, as the page does them); import_over_file, load_over_file, view_over_file and shown_over_file (those
// against the file's size); reply_over_file (the view's reply against the file's size).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bench/program_arenas_main.hpp"
#include "norvo/commands/service_call.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/bench_folder.hpp"
#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "norvo/test_support/xer_generator.hpp"

namespace {

using namespace norvo;

using bench::BenchFolder;

enum class Filler {
  WbsNameNul,
  ActivityNameNul,
  ActivityNameControlBytes,
  ActivityNameText,
  NulLine,
  WideRow,
  ShortRows
};

// The place just after the `field`-th tab of the `row`-th row of a table (0-based, counted from the
// row's "%R").
std::size_t value_start(const std::string& head, std::string_view table, std::size_t row, int field) {
  std::size_t at = head.find(std::string("%T\t").append(table).append("\r\n"));
  for (std::size_t r = 0; r <= row; ++r) at = head.find("\r\n%R\t", at + 1);
  at += 2;
  for (int tab = 0; tab < field; ++tab) at = head.find('\t', at) + 1;
  return at;
}

// The head of a generated export (more than one run of WBS nodes and of activities), then the filler up
// to `target` bytes: inside a value, the file ends there.
std::string crafted_file(Filler kind, std::size_t target) {
  bench::XerSize size;
  size.tasks = 600;
  size.relationships = 700;
  size.wbs_nodes = 400;
  const std::string head = bench::generate_xer(size);
  std::string bytes;
  bytes.reserve(target + 64);
  auto cut_at = [&](std::size_t at) { bytes.assign(head, 0, at); };
  switch (kind) {
    case Filler::WbsNameNul:
      cut_at(value_start(head, "PROJWBS", size.wbs_nodes - 1, 9));  // the last node's wbs_name
      bytes += "Area ";
      bytes.resize(target, '\0');
      break;
    case Filler::ActivityNameNul:
      cut_at(value_start(head, "TASK", size.tasks - 1, 11));  // the last activity's task_name
      bytes += "Pump ";
      bytes.resize(target, '\0');
      break;
    case Filler::ActivityNameControlBytes:
      // Control bytes other than tab, line feed and carriage return, which would end the value.
      cut_at(value_start(head, "TASK", size.tasks - 1, 11));
      for (std::size_t i = 0; bytes.size() < target; ++i) {
        const char c = static_cast<char>(1 + i % 31);
        if (c != '\t' && c != '\n' && c != '\r') bytes.push_back(c);
      }
      break;
    case Filler::ActivityNameText: {
      cut_at(value_start(head, "TASK", size.tasks - 1, 11));
      std::mt19937_64 rng(7);
      while (bytes.size() < target) {
        const uint64_t r = rng();
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(' ' + ((r >> (8 * i)) & 0xff) % 95));
      }
      break;
    }
    case Filler::NulLine:
      cut_at(head.rfind("%E"));
      bytes.resize(target, '\0');
      break;
    case Filler::WideRow:
      // One activity row with millions of values past the table's fields.
      cut_at(value_start(head, "TASK", size.tasks - 1, 11));
      while (bytes.size() < target) bytes += "x\t";
      break;
    case Filler::ShortRows:
      cut_at(head.rfind("%E"));
      bytes += "%T\tNOTEBOOK\r\n%F\tid\tnote\r\n";
      for (std::size_t i = 0; bytes.size() < target; ++i) {
        bytes += "%R\t";
        bytes += std::to_string(i % 1000);
        bytes += "\r\n";
      }
      bytes += "%E\r\n";
      break;
  }
  return bytes;
}

void BM_ImportMemory(benchmark::State& state) {
  const auto kind = static_cast<Filler>(state.range(0));
  const std::size_t target = static_cast<std::size_t>(state.range(1)) << 20;
  BenchFolder folder;
  auto opened = core::service_open(folder.path / "store", {});
  if (!opened) {
    state.SkipWithError(opened.error().text().c_str());
    return;
  }
  std::shared_ptr<core::Service> service = *opened;
  service->ports = core::stand_in::all_ports();
  const std::filesystem::path path = folder.path / "crafted.xer";
  {
    const std::string bytes = crafted_file(kind, target);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::size_t file_bytes = std::filesystem::file_size(path);
  const double file_mb = static_cast<double>(file_bytes) / (1 << 20);
  const commands::ShellContext shell;
  double import_mb = 0, load_mb = 0, view_mb = 0, shown_mb = 0;
  std::size_t reply_bytes = 0;
  for (auto _ : state) {
    int64_t id = 0;
    commands::Json view_args;
    // The view the page asks for after an import, its reply's size; false (the benchmark skipped) on an
    // error.
    auto show = [&] {
      auto reply = commands::service_reply(*service, shell, "schedule_view", view_args);
      if (!reply) {
        state.SkipWithError(reply.error().text().c_str());
        return false;
      }
      reply_bytes = std::move(*reply).text().size();
      return true;
    };
    {
      // What earlier steps freed goes back first, so that the probe's starting figure is what is in use.
      ::malloc_trim(0);
      bench::MemoryProbe probe;
      auto r = core::import_file_path(*service, path.string());
      const long peak = bench::peak_rss_kb();
      if (!r) {
        state.SkipWithError(r.error().text().c_str());
        break;
      }
      id = (*r)["datasetId"];
      view_args = {{"datasetId", id}, {"projectId", (*r)["projects"][0]["id"]}};
      import_mb = static_cast<double>(probe.extra_kb(peak).value_or(-1024)) / 1024;
      if (!show()) break;
      shown_mb = static_cast<double>(probe.extra_kb(bench::peak_rss_kb()).value_or(-1024)) / 1024;
    }
    {
      core::remove_cached_dataset(*service, id);
      ::malloc_trim(0);
      bench::MemoryProbe probe;
      auto schedule = core::load_dataset(*service, id);
      const long peak = bench::peak_rss_kb();
      if (!schedule) {
        state.SkipWithError(schedule.error().text().c_str());
        break;
      }
      load_mb = static_cast<double>(probe.extra_kb(peak).value_or(-1024)) / 1024;
      core::remove_cached_dataset(*service, id);
    }
    {
      ::malloc_trim(0);
      bench::MemoryProbe probe;
      if (!show()) break;
      view_mb = static_cast<double>(probe.extra_kb(bench::peak_rss_kb()).value_or(-1024)) / 1024;
      core::remove_cached_dataset(*service, id);
    }
    auto lock = service->store.lock();
    (void)core::store_delete_dataset(**lock, id);
  }
  state.counters["file_MB"] = file_mb;
  state.counters["import_peak_MB"] = import_mb;
  state.counters["load_peak_MB"] = load_mb;
  state.counters["view_peak_MB"] = view_mb;
  state.counters["shown_peak_MB"] = shown_mb;
  state.counters["import_over_file"] = import_mb / file_mb;
  state.counters["load_over_file"] = load_mb / file_mb;
  state.counters["view_over_file"] = view_mb / file_mb;
  state.counters["shown_over_file"] = shown_mb / file_mb;
  state.counters["reply_over_file"] = static_cast<double>(reply_bytes) / static_cast<double>(file_bytes);
}
BENCHMARK(BM_ImportMemory)
    ->ArgsProduct({{static_cast<int>(Filler::WbsNameNul), static_cast<int>(Filler::ActivityNameNul),
                    static_cast<int>(Filler::ActivityNameControlBytes), static_cast<int>(Filler::ActivityNameText),
                    static_cast<int>(Filler::NulLine), static_cast<int>(Filler::WideRow),
                    static_cast<int>(Filler::ShortRows)},
                   {100}})
    ->ArgNames({"filler", "MB"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return norvo::bench::run_with_program_arenas(argc, argv); }
