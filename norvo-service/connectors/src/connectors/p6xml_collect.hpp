#pragma once
// What the P6 XML reader makes of the business objects of one stretch of an export: their rows in
// document order, and which of them still take the id of the project that holds them.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::connectors::p6xml {

constexpr std::string_view kRoot = "APIBusinessObjects";
constexpr std::string_view kBaselineCount = "baseline project";

// One of the object lists of a set.
using RowList = std::vector<P6Row> P6ObjectSet::*;

// A row inside a project that names no project: it takes the project's ObjectId once the project has
// closed (the empty text when the project has none).
struct PendingRow {
  RowList list;
  std::size_t index;
};

struct Batch {
  P6ObjectSet set;  // projects stay empty: their fields are the reader's to keep
  std::vector<PendingRow> pending_rows;
  std::vector<std::size_t> pending_calendars;
  std::map<std::string, std::size_t> counts;  // sections not read, by name
};

// The names of the objects read at the root and inside a project.
bool is_object_name(std::string_view name);

// The trimmed text of an element's first child node when that is text; the empty text otherwise.
std::string_view element_text(const xml::Element* e);

// One business object read as fields (xml::Take::Fields): its leaf children make its row, and the
// children its other rows come from (an activity's codes, a code type's codes, a calendar's week and
// exceptions) are kept whole, in document order. One reader serves one object after another, and
// sizes each row from the recent objects of its kind.
class ObjectReader {
 public:
  // The rows read from here on take their blocks from the slab, which must outlive them.
  void use_slab(P6RowSlab& slab) { slab_ = &slab; }
  // An object with this local name opens (one of is_object_name's); `in_project` says whether a project
  // holds it, where its row may still take the project's id.
  void open(std::string_view local_name, bool in_project);
  // A child without child elements: its name as written and its first text node.
  void field(std::string_view name, std::optional<std::string_view> text);
  // A child that holds elements.
  void element(xml::Element&& child);
  // The object has closed: its rows go to the batch; `in_project` says whether a project holds it.
  void close(bool in_project, Batch& batch);

  enum class Kind : uint8_t {
    WBS,
    Activity,
    Relationship,
    Calendar,
    Resource,
    ResourceRate,
    ResourceAssignment,
    ActivityCodeType,
    ActivityCode,
    ActivityCodeAssignment,
    ActivityExpense,
    Count,
  };

 private:
  // The room a row is given: the largest of the recent rows of its kind, but never more than twice
  // the last one, so that one very large object does not make the rows after it large.
  struct SizeHint {
    std::size_t last = 0;
    std::size_t recent = 0;   // the largest of the window before this one
    std::size_t current = 0;  // the largest of this window
    std::size_t next() const { return std::min(std::max(recent, current), 2 * last); }
    void note(std::size_t size, bool new_window) {
      last = size;
      if (new_window) {
        recent = current;
        current = 0;
      }
      current = std::max(current, size);
    }
  };
  struct Size {
    SizeHint entries;
    SizeHint text_bytes;
    std::size_t rows = 0;
  };
  bool is_part(std::string_view local) const;

  Kind kind_ = Kind::WBS;
  P6RowSlab* slab_ = nullptr;
  P6Row row_;
  std::vector<xml::Element> parts_;
  std::array<Size, static_cast<std::size_t>(Kind::Count)> last_size_{};
};

// Gives every pending row from `rows_from` and calendar from `calendars_from` on the project id,
// and drops them from the lists.
void resolve_pending(Batch& batch, std::size_t rows_from, std::size_t calendars_from, std::string_view project_id);

// Moves the batches' objects to the end of `into` in order, their pending rows and counts with them.
// Room is made for all of them at once; then the batches are moved at the same time on the worker
// pool, each after `prepare(k)` has been called on the k-th there (which may settle its pending rows
// but not add or drop any), and each is freed once moved.
void append_batches(const std::vector<Batch*>& from, Batch& into, const std::function<void(std::size_t)>& prepare);

// The set's warnings for baselines and the sections not read, from the counts.
void add_count_warnings(std::map<std::string, std::size_t>& counts, P6ObjectSet& set);

}  // namespace norvo::connectors::p6xml
