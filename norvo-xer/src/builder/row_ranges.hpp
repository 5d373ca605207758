#pragma once
// Building the records of a long table on several threads: the rows are cut into ranges of a fixed
// length and each range is built on its own, so what is built depends on the rows alone, never on the
// number of threads.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "norvo/text/worker_pool.hpp"

namespace norvo::builder {

// Rows per range: short enough that a table of a few thousand rows still spreads evenly over the threads
// that the tables built beside it leave free.
inline constexpr std::size_t kRowRange = 256;

// Rows per pool thread that helps: waking a thread costs more than building a few hundred rows.
inline constexpr std::size_t kRowsPerHelper = 1024;

// Calls fn(begin, end) for every range [begin, end) of `rows` rows, on up to 8 threads at once (the
// calling thread and a pool thread for each kRowsPerHelper rows beyond the first; the calling thread alone
// for a short table). fn must only write what belongs to its own rows.
template <class Fn>
void for_each_row_range(std::size_t rows, Fn&& fn) {
  const std::size_t ranges = (rows + kRowRange - 1) / kRowRange;
  const auto helpers = static_cast<unsigned>(std::min<std::size_t>(7, rows / kRowsPerHelper));
  for_each_index_on_pool(ranges, helpers,
                         [&](std::size_t r) { fn(r * kRowRange, std::min(rows, (r + 1) * kRowRange)); });
}

// Keeps the elements whose flag is set, in order.
template <class T>
void keep_flagged(std::vector<T>& values, const std::vector<char>& keep) {
  std::size_t w = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!keep[i]) continue;
    if (w != i) values[w] = std::move(values[i]);
    ++w;
  }
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(w), values.end());
}

}  // namespace norvo::builder
