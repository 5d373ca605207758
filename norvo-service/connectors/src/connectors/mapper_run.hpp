#pragma once
// The state of one run of the mapper and its stages, in the order they run. Each stage appends rows
// only to its own tables; the maps carry what later stages need of earlier ones.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo::connectors::mapping {

// The trimmed text of a field; the empty text when it is absent.
inline std::string_view field(const P6Row& row, std::string_view key) { return row.trimmed(key); }
// The trimmed text of `first` when it is not empty, else that of `second`.
inline std::string_view either(const P6Row& row, std::string_view first, std::string_view second) {
  const std::string_view f = field(row, first);
  return f.empty() ? field(row, second) : f;
}
// The value of `key` in a map, or the empty text.
inline std::string_view lookup(const std::unordered_map<std::string, std::string>& map, std::string_view key) {
  const auto it = map.find(std::string(key));
  return it == map.end() ? std::string_view() : std::string_view(it->second);
}

// Reads a fixed list of fields of many rows, each row in one pass over its entries beside the sorted
// keys rather than one search per field.
class FieldPicker {
 public:
  explicit FieldPicker(std::initializer_list<std::string_view> keys) : keys_(keys) {
    order_.resize(keys_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
  }
  std::size_t size() const { return keys_.size(); }
  // out[k]: the trimmed text of the k-th key, the empty text when absent (as field() gives it).
  template <std::size_t N>
  void pick(const P6Row& row, std::array<std::string_view, N>& out) const {
    out.fill(std::string_view());
    std::size_t e = 0;
    for (std::size_t k : order_) {
      const std::string_view key = keys_[k];
      while (e < row.size() && row.key_at(e) < key) ++e;
      if (e == row.size()) return;
      if (row.key_at(e) == key) out[k] = trim_white_space(row.value_at(e));
    }
  }

 private:
  std::vector<std::string_view> keys_;
  std::vector<std::size_t> order_;  // the places in keys_ in key order
};

// Calls map_one(i, table) for every item below `count` in order, where table is `draft` or, for a long
// list, a draft of the same columns for the chunk of items holding i; the chunks are mapped on the
// worker pool and their rows join `draft` in item order. map_one may only read what is shared.
template <class MapOne>
void map_rows(std::size_t count, TableDraft& draft, MapOne&& map_one) {
  constexpr std::size_t kChunk = 512;
  if (count <= kChunk) {
    for (std::size_t i = 0; i < count; ++i) map_one(i, draft);
    return;
  }
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  std::vector<TableDraft> parts;
  parts.reserve(chunks);
  for (std::size_t k = 0; k < chunks; ++k) parts.emplace_back(draft.name(), draft.columns());
  for_each_index_on_pool(chunks, WorkerPool::shared().threads(), [&](std::size_t k) {
    for (std::size_t i = k * kChunk; i < std::min(count, (k + 1) * kChunk); ++i) map_one(i, parts[k]);
  });
  for (TableDraft& part : parts) draft.take_rows(std::move(part));
}

struct Run {
  const P6ObjectSet& objects;
  std::vector<std::string> notes;
  bool scale_percent = false;
  std::unordered_map<std::string, std::string> project_roots;      // project id -> its root WBS id
  std::unordered_set<std::string> wbs_ids;                         // every WBS ObjectId of the set
  std::unordered_map<std::string, std::string> activity_projects;  // activity id -> project id
  std::unordered_map<std::string, std::string> resource_types;     // resource id -> rsrc_type
  std::unordered_map<std::string, std::string> code_types;         // code id -> code type id

  TableDraft project, schedoptions, calendar, projwbs, task, taskpred, rsrc, rsrcrate, taskrsrc, actvtype, actvcode,
      taskactv, projcost;

  explicit Run(const P6ObjectSet& set);
};

void percent_prepass(Run& run, PercentForm form);
void map_projects(Run& run);
void map_wbs(Run& run);
void map_calendars(Run& run);
void map_activities(Run& run);
void map_relationships(Run& run);
void map_resources(Run& run);
void map_assignments(Run& run);
void map_code_types(Run& run);
void map_codes(Run& run);
void map_code_assignments(Run& run);
void map_expenses(Run& run);

}  // namespace norvo::connectors::mapping
