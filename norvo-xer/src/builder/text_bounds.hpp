#pragma once
// Text that no P6 export carries, bounded where the builder copies it into the schedule by the text core's
// one rule (norvo/text/text_bounds.hpp), so that every source (XER files and the tables the P6 connectors
// make) is bounded alike. Every text bounded is noted by table, row and field (for a table written from
// another source's objects, by the object and its field); the notes become the schedule's warnings.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "builder/table_access.hpp"
#include "norvo/text/text_bounds.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::builder {

// Where a bounded text stood. `table` is the table's place in the file (the header: none), `row` the
// row's place in its table, `field` the field's place in the table's field list (in the header: the value's
// number); the names are views into the file.
struct TextPlace {
  enum class Part { Header, TableName, FieldName, Value };
  Part part = Part::Value;
  std::size_t table = 0;
  std::size_t row = 0;
  std::size_t field = 0;
  std::string_view table_name;
  std::string_view field_name;
};

// The notes of one build, taken from any thread. Only the first kListedBoundedTexts in file order are kept
// whole; the others are counted.
class TextBounds {
 public:
  explicit TextBounds(const XerFile& file) : file_(file) {}

  // The text of a field bounded, noted when bounding changed it.
  std::string bounded(std::string_view text, std::size_t limit, const TextPlace& place, bool trim = false) {
    if (plain_text(text, limit)) return std::string(text);
    return bounded_slowly(text, limit, place, trim);
  }
  // The table's place in the file.
  std::size_t table_place(const XerTable& table) const {
    return static_cast<std::size_t>(&table - file_.tables.data());
  }
  // Notes that bounding made the texts of two places equal where the rows must tell them apart (the
  // Activity IDs of one project); taken from one thread, in file order of the second place.
  void note_made_equal(const TextPlace& first, const TextPlace& second);
  // The warnings: the bounded texts in file order, then the texts bounding made equal.
  std::vector<std::string> warnings();

 private:
  struct Note {
    TextPlace place;
    std::size_t removed = 0;
    std::size_t cut_from = 0;
    std::size_t kept = 0;
  };
  std::string bounded_slowly(std::string_view text, std::size_t limit, const TextPlace& place, bool trim);
  void keep_first();
  // Where a text stood, as the warnings name it.
  std::string place_text(const TextPlace& place) const;

  const XerFile& file_;
  std::mutex mutex_;
  std::vector<Note> notes_;
  std::size_t noted_ = 0;
  std::vector<std::pair<TextPlace, TextPlace>> equal_;  // the first kListedBoundedTexts made equal
  std::size_t made_equal_ = 0;
};

// A text field of one table, located by name once like a Column, whose texts are bounded as they are
// taken.
class TextColumn {
 public:
  TextColumn(const XerTable& table, std::string_view name, std::size_t limit, TextBounds& bounds)
      : column_(table, name), limit_(limit), bounds_(bounds) {
    place_.table = bounds.table_place(table);
    place_.table_name = table.name;
    place_.field = table.field_position(name).value_or(0);
    place_.field_name = name;
  }
  // The value as written, bounded.
  std::string text(const XerRow& row) const {
    const std::string_view v = column_.value(row);
    if (plain_text(v, limit_)) return std::string(v);
    return noted(v, row, false);
  }
  // The value trimmed of white space (none when that leaves nothing), bounded.
  std::optional<std::string> trimmed(const XerRow& row) const;
  // The value as written, not bounded.
  std::string_view value(const XerRow& row) const { return column_.value(row); }
  // Where the value of a row stands.
  TextPlace place(std::size_t row) const {
    TextPlace p = place_;
    p.row = row;
    return p;
  }
  // How many values bounding changed so far.
  std::size_t bounded_values() const { return bounded_.load(std::memory_order_relaxed); }

 private:
  std::string noted(std::string_view value, const XerRow& row, bool trim) const;

  Column column_;
  std::size_t limit_;
  TextBounds& bounds_;
  TextPlace place_;
  mutable std::atomic<std::size_t> bounded_{0};
};

}  // namespace norvo::builder
