// Decoding and tokenizing a large generated XER export.
//
// Counters: bytes_per_second (decoding and tokenizing throughput), file_MB, peak_rss_MB (the
// process's peak resident memory while reading, input included), reader_extra_MB (that peak less
// the resident memory before reading, i.e. what reading needs beyond its input), memory_over_file
// ((input + reader_extra) / file size) and result_MB (what the XerFile's tables hold).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "norvo/test_support/memory_probe.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/decoding.hpp"
#include "norvo/xer/reader.hpp"

namespace {

const std::string& utf8_xer() {
  static const std::string bytes = norvo::bench::generate_xer({});
  return bytes;
}

const std::string& windows1252_xer() {
  static const std::string bytes = [] {
    norvo::bench::XerSize size;
    size.encoding = norvo::bench::XerTextEncoding::Windows1252;
    return norvo::bench::generate_xer(size);
  }();
  return bytes;
}

void read_tables(benchmark::State& state, const std::string& bytes) {
  constexpr double kMB = 1024.0 * 1024.0;
  const norvo::bench::MemoryProbe probe;
  std::size_t result_bytes = 0;
  for (auto _ : state) {
    norvo::Result<norvo::XerFile> file = norvo::read_xer_tables(bytes);
    if (!file.ok()) {
      state.SkipWithError(file.error().text().c_str());
      return;
    }
    result_bytes = 0;
    for (const auto& t : file->tables) result_bytes += t.row_storage_bytes();
    benchmark::DoNotOptimize(file->tables.data());
  }
  const long peak = norvo::bench::peak_rss_kb();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / kMB;
  state.counters["result_MB"] = static_cast<double>(result_bytes) / kMB;
  state.counters["peak_rss_MB"] = static_cast<double>(peak) * 1024.0 / kMB;
  if (auto extra_kb = probe.extra_kb(peak)) {
    const double extra = static_cast<double>(*extra_kb) * 1024.0;
    state.counters["reader_extra_MB"] = extra / kMB;
    state.counters["memory_over_file"] =
        (static_cast<double>(bytes.size()) + extra) / static_cast<double>(bytes.size());
  }
}

void BM_ReadXerTablesUtf8(benchmark::State& state) { read_tables(state, utf8_xer()); }
void BM_ReadXerTablesWindows1252(benchmark::State& state) { read_tables(state, windows1252_xer()); }

void BM_DecodeXerTextWindows1252(benchmark::State& state) {
  const std::string& bytes = windows1252_xer();
  for (auto _ : state) {
    // The reader's decoding: piece by piece, each piece read and dropped.
    std::size_t decoded = 0;
    norvo::for_each_decoded_piece(norvo::detect_encoding(bytes), [&](std::string_view piece) {
      decoded += piece.size();
      return true;
    });
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(BM_ReadXerTablesUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadXerTablesWindows1252)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeXerTextWindows1252)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
