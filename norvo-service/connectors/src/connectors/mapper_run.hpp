#pragma once
// The state of one run of the mapper and its stages, in the order they run. Each stage appends rows
// only to its own tables; the maps carry what later stages need of earlier ones. Every text a map
// holds is a view into the object set, which outlives the run.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "connectors/p6_row_keys.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo::connectors {

namespace mapping {

// The trimmed text of a field; the empty text when it is absent.
inline std::string_view field(const P6Row& row, std::string_view key) {
  return trim_white_space(row.get(key).value_or(""));
}
// The trimmed text of `first` when it is not empty, else that of `second`.
inline std::string_view either(const P6Row& row, std::string_view first, std::string_view second) {
  const std::string_view f = field(row, first);
  return f.empty() ? field(row, second) : f;
}

// From one text of the set to another.
using TextIndex = std::unordered_map<std::string_view, std::string_view>;
// The value of `key` in a map, or the empty text.
inline std::string_view lookup(const TextIndex& map, std::string_view key) {
  const auto it = map.find(key);
  return it == map.end() ? std::string_view() : it->second;
}

// Reads a fixed list of fields of many rows, each row in one pass over its entries beside the sorted
// keys rather than one search per field. Rows of one source mostly have the same fields, so each key
// is first looked for as many entries past the last one found as it stood in the row before on the
// same thread (a field that comes or goes earlier in the row moves the rest, not that distance): one
// comparison that finds it, or two that show it is absent; only where the row differs is it walked.
// What is found never depends on that guess.
class FieldPicker {
 public:
  explicit FieldPicker(std::initializer_list<std::string_view> keys) {
    const std::vector<std::string_view> given(keys);
    order_.resize(given.size());
    for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) { return given[a] < given[b]; });
    for (const std::size_t k : order_) keys_.push_back(given[k]);
  }
  std::size_t size() const { return keys_.size(); }
  // out[k]: the trimmed text of the k-th key, the empty text when absent (as field() gives it).
  template <std::size_t N>
  void pick(const P6Row& row, std::array<std::string_view, N>& out) const {
    assert(N == keys_.size());
    thread_local Guesses guesses;
    if (guesses.picker != this) {
      guesses.picker = this;
      guesses.skips.assign(order_.size(), 0);
    }
    out.fill(std::string_view());
    const std::size_t n = row.size();
    std::size_t e = 0;  // every entry before e has a key below the ones still to find
    for (std::size_t j = 0; j < order_.size(); ++j) {
      const std::string_view key = keys_[j];
      const std::size_t at = e + guesses.skips[j];
      if (at < n && same_key(row.key_at(at), key)) {
        out[order_[j]] = trim_white_space(row.value_at(at));
        e = at + 1;
        continue;
      }
      if (at <= n && (at == e || key_less(row.key_at(at - 1), key)) && (at == n || key_less(key, row.key_at(at)))) {
        e = at;  // absent, and this is where it would stand
        continue;
      }
      const std::size_t from = e;
      while (e < n && key_less(row.key_at(e), key)) ++e;
      guesses.skips[j] = static_cast<uint32_t>(e - from);
      if (e < n && same_key(row.key_at(e), key)) {
        out[order_[j]] = trim_white_space(row.value_at(e));
        ++e;
      }
    }
  }

 private:
  struct Guesses {
    const FieldPicker* picker = nullptr;
    std::vector<uint32_t> skips;  // by place in order_: the entries passed over before the key last time
  };
  std::vector<std::string_view> keys_;  // in key order
  std::vector<std::size_t> order_;      // for each of keys_, its place in the list given
};

// Writes the rows of one table: each value goes straight onto the end of one text, and the row goes
// into the table in one step as its values joined by tabs (one holding a tab itself goes value by value).
class RowWriter {
 public:
  explicit RowWriter(TableDraft& draft) : draft_(draft) {}
  RowWriter& text(std::string_view value) {
    next().append(value);
    return *this;
  }
  RowWriter& date(std::string_view value) {
    append_xer_date(next(), value);
    return *this;
  }
  RowWriter& code(std::string_view value, CodeTable table) { return text(xer_code_view(value, table)); }
  RowWriter& flag(std::string_view value) { return text(xer_flag(value)); }
  RowWriter& guid(std::string_view value) {
    append_xer_guid(next(), value);
    return *this;
  }
  RowWriter& number(int64_t value) {
    append_int(next(), value);
    return *this;
  }
  // The text to write the next value onto.
  std::string& next() {
    assert(values_ < kMostValues);
    if (values_ > 0) {
      ends_[values_ - 1] = text_.size();
      text_ += '\t';
    }
    ++values_;
    return text_;
  }
  // Ends the row written from the object at this place in its list of the set, of the draft's kind `kind`.
  void end_row(std::size_t object, uint32_t kind = 0) {
    assert(values_ == draft_.columns().size());
    const RowOrigin origin{kind, static_cast<uint32_t>(object)};
    if (static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\t')) + 1 == values_) {
      draft_.append_joined(text_, origin);
    } else {
      ends_[values_ - 1] = text_.size();
      std::vector<std::string_view> views;
      std::size_t begin = 0;
      for (std::size_t v = 0; v < values_; ++v) {
        views.emplace_back(text_.data() + begin, ends_[v] - begin);
        begin = ends_[v] + 1;
      }
      draft_.append(views, origin);
    }
    text_.clear();
    values_ = 0;
  }

 private:
  static constexpr std::size_t kMostValues = 64;  // more than any table has columns
  TableDraft& draft_;
  std::string text_;
  std::array<std::size_t, kMostValues> ends_;  // where each value ends
  std::size_t values_ = 0;
};

inline constexpr std::size_t kChunk = 256;

// Calls work(begin, end) for consecutive runs of at most kChunk items below `count`, on the worker pool
// when there is more than one.
template <class Work>
void for_each_chunk(std::size_t count, Work&& work) {
  if (count <= kChunk) {
    work(std::size_t{0}, count);
    return;
  }
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  for_each_index_on_pool(chunks, WorkerPool::shared().threads(),
                         [&](std::size_t k) { work(k * kChunk, std::min(count, (k + 1) * kChunk)); });
}

// Calls map_one(i, out) for every item below `count` in order, where out writes into `draft` or, for a
// long list, into a draft of the same columns for the chunk of items holding i; the chunks are mapped
// on the worker pool and their rows join `draft` in item order. map_one may only read what is shared.
template <class MapOne>
void map_rows(std::size_t count, TableDraft& draft, MapOne&& map_one) {
  if (count <= kChunk) {
    RowWriter out(draft);
    for (std::size_t i = 0; i < count; ++i) map_one(i, out);
    return;
  }
  const std::size_t chunks = (count + kChunk - 1) / kChunk;
  std::vector<TableDraft> parts;
  parts.reserve(chunks);
  for (std::size_t k = 0; k < chunks; ++k) parts.emplace_back(draft.name(), draft.columns());
  for_each_chunk(count, [&](std::size_t begin, std::size_t end) {
    RowWriter out(parts[begin / kChunk]);
    for (std::size_t i = begin; i < end; ++i) map_one(i, out);
  });
  for (TableDraft& part : parts) draft.take_rows(std::move(part));
}

struct Run {
  const P6ObjectSet& objects;
  std::vector<std::string> notes;
  bool scale_percent = false;
  std::unordered_map<std::string_view, std::string> project_roots;  // project id -> its root WBS id
  std::unordered_set<std::string_view> wbs_ids;                     // every WBS ObjectId of the set
  TextIndex resource_types;                                         // resource id -> rsrc_type
  TextIndex code_types;                                             // code id -> code type id

  TableDraft project, schedoptions, calendar, projwbs, task, taskpred, rsrc, rsrcrate, taskrsrc, actvtype, actvcode,
      taskactv, projcost;
  uint32_t project_nodes = 0;       // the kind of the PROJWBS rows written from projects
  uint32_t resource_own_rates = 0;  // the kind of the RSRCRATE rows written from resources

  explicit Run(const P6ObjectSet& set);

  // For each activity of the set, its ObjectId and its project's, as the activities stage found them
  // (an empty project when the set holds none of that id).
  std::vector<std::pair<std::string_view, std::string_view>> activity_ids;

  // Activity id -> project id, for the activities of the set's projects (the last of an id wins). Made
  // when a stage first needs it, once, also when stages on several threads ask at the same time; only
  // after the activities stage.
  const TextIndex& activity_projects();

 private:
  std::once_flag activity_projects_made_;
  TextIndex activity_projects_;
};

void percent_prepass(Run& run, PercentForm form);
void map_projects(Run& run);
void map_wbs(Run& run);
void map_calendars(Run& run);
void map_activities(Run& run);
// The relationships read ahead of their stage: the fields it writes, which of them repeat an earlier
// link, and the ids given to those without one. It reads the object set only, so it may run beside
// the stages before it.
inline constexpr std::size_t kLinkFieldCount = 7;
struct LinkPlan {
  std::vector<std::array<std::string_view, kLinkFieldCount>> fields;
  std::vector<char> repeated;
  std::vector<int64_t> generated;  // 0: its own id; below 0: the id given to it
};
LinkPlan plan_links(const std::vector<P6Row>& relationships);
void map_relationships(Run& run, const LinkPlan& links);
void map_resources(Run& run);
void map_assignments(Run& run);
void map_code_types(Run& run);
void map_codes(Run& run);
void map_code_assignments(Run& run);
void map_expenses(Run& run);

}  // namespace mapping
}  // namespace norvo::connectors
