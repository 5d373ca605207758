#pragma once
// What the P6 XML reader makes of the business objects of one stretch of an export: their rows in
// document order, and which of them still take the id of the project that holds them.
#include <cstddef>
#include <map>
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

// Adds one object taken whole to the batch; `in_project` says whether a project holds it.
void collect_object(const xml::Element& e, bool in_project, Batch& batch);

// Gives every pending row from `rows_from` and calendar from `calendars_from` on the project id,
// and drops them from the lists.
void resolve_pending(Batch& batch, std::size_t rows_from, std::size_t calendars_from, std::string_view project_id);

// Moves a batch's objects to the end of `into`, its pending rows and counts with them.
void append_batch(Batch&& from, Batch& into);

// The set's warnings for baselines and the sections not read, from the counts.
void add_count_warnings(std::map<std::string, std::size_t>& counts, P6ObjectSet& set);

}  // namespace norvo::connectors::p6xml
