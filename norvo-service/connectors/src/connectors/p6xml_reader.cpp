// The P6 XML reader: the export is walked element by element; every business object is built whole
// on its own, turned into rows and dropped, and a Project is walked into so that the objects it holds
// come one at a time too. A large export is read in chunks on the worker pool (p6xml_chunks.hpp).
#include "norvo/connectors/p6xml_reader.hpp"

#include <algorithm>
#include <map>

#include "connectors/p6xml_chunks.hpp"
#include "connectors/p6xml_collect.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/decoding.hpp"

namespace norvo::connectors {

namespace {

using p6xml::Batch;
using p6xml::element_text;
using p6xml::kRoot;

// One walked level: the root, or a Project.
struct Level {
  bool is_project = false;
  std::size_t project_index = 0;
  std::size_t pending_rows_from = 0;  // the batch's pending rows and calendars from these on are its own
  std::size_t pending_calendars_from = 0;
};

class ObjectWalker final : public xml::Walker {
 public:
  ObjectWalker() { object_.use_slab(batch.set.row_slabs.add()); }
  Batch batch;
  std::optional<std::string> wrong_root;

  Result<xml::Take> open(const xml::ElementHead& head, std::size_t depth) override {
    const std::string_view name = head.local_name();
    if (depth == 1) {
      if (name != kRoot) {
        wrong_root = std::string(name);
        return xml::Take::Skip;
      }
      levels_.emplace_back();
      return xml::Take::Walk;
    }
    if (name == "Project") {
      Level level;
      level.is_project = true;
      level.project_index = batch.set.projects.size();
      level.pending_rows_from = batch.pending_rows.size();
      level.pending_calendars_from = batch.pending_calendars.size();
      batch.set.projects.emplace_back();
      levels_.push_back(level);
      return xml::Take::Walk;
    }
    if (name == "BaselineProject") {
      ++batch.counts[std::string(p6xml::kBaselineCount)];
      return xml::Take::Skip;
    }
    if (p6xml::is_object_name(name)) {
      object_.open(name, levels_.back().is_project);
      return xml::Take::Fields;
    }
    // Inside a project, other elements without child elements are the project's fields.
    return levels_.back().is_project ? xml::Take::Whole : xml::Take::Skip;
  }

  Status field(std::string_view name, std::optional<std::string_view> text, std::size_t) override {
    object_.field(name, text);
    return ok_status();
  }

  Status element(xml::Element&& e, std::size_t depth) override {
    const Level& level = levels_.back();
    if (depth > levels_.size() + 1) {
      object_.element(std::move(e));
    } else if (level.is_project && !e.has_child_elements()) {
      project_field(level, e.local_name(), element_text(&e));
    }
    return ok_status();
  }

  Status close_fields(const xml::ElementHead& head, std::size_t, xml::ByteRange, bool had_child_elements,
                      std::optional<std::string_view> first_text) override {
    const Level& level = levels_.back();
    // An object without child elements inside a project is also one of the project's fields.
    if (level.is_project && !had_child_elements)
      project_field(level, head.local_name(), trim_white_space(first_text.value_or(std::string_view())));
    object_.close(level.is_project, batch);
    return ok_status();
  }

  Status close(const xml::ElementHead& head, std::size_t depth, xml::ByteRange, bool had_child_elements) override {
    if (depth == 1) return ok_status();
    const std::string_view name = head.local_name();
    if (name == "Project") {
      // A project without an ObjectId field gives its objects the empty context.
      const Level& level = levels_.back();
      const auto id = batch.set.projects[level.project_index].get("ObjectId");
      p6xml::resolve_pending(batch, level.pending_rows_from, level.pending_calendars_from,
                             id.value_or(std::string_view()));
      levels_.pop_back();
    } else if (name != "BaselineProject" && had_child_elements && !levels_.back().is_project) {
      ++batch.counts[std::string(name)];
    }
    // A walked or skipped element without child elements is also a field of the project holding it.
    if (!had_child_elements && levels_.back().is_project) project_field(levels_.back(), name, {});
    return ok_status();
  }

 private:
  void project_field(const Level& level, std::string_view key, std::string_view value) {
    batch.set.projects[level.project_index].insert(key, value);
  }

  std::vector<Level> levels_;
  p6xml::ObjectReader object_;
};

Result<P6ObjectSet> read_walking(const DetectedEncoding& encoding) {
  ObjectWalker walker;
  xml::Parser parser(walker);
  Status fed = ok_status();
  for_each_decoded_piece(encoding, [&](std::string_view piece) {
    fed = parser.feed(piece);
    return fed.ok();
  });
  if (fed.ok()) fed = parser.finish();
  if (!fed) return Error("not a readable XML file: " + fed.error().text());
  if (walker.wrong_root) {
    return Error("this XML file is not a Primavera P6 XML export (root element is <" + *walker.wrong_root +
                 ">, expected <APIBusinessObjects>)");
  }
  P6ObjectSet set = std::move(walker.batch.set);
  if (parser.refers_outside()) set.warnings.push_back("the file refers to outside entities, which were not read");
  p6xml::add_count_warnings(walker.batch.counts, set);
  return set;
}

}  // namespace

P6Row xml_element_row(const xml::Element& element) {
  P6Row row;
  std::size_t entries = 0, bytes = 0;
  for (const xml::Element& child : element.child_elements()) {
    ++entries;
    bytes += child.name.size() + element_text(&child).size();
  }
  row.reserve(entries, bytes);
  for (const xml::Element& child : element.child_elements()) {
    if (child.has_child_elements()) continue;
    row.insert(child.local_name(), element_text(&child));
  }
  return row;
}

std::vector<P6WorkTime> xml_work_times(const xml::Element& element) {
  std::vector<P6WorkTime> out;
  for (const xml::Element& wt : element.child_elements()) {
    if (wt.local_name() != "WorkTime") continue;
    const xml::Element* start_element = wt.child("Start");
    const xml::Element* finish_element = wt.child("Finish");
    if (start_element == nullptr || finish_element == nullptr) continue;
    const auto start_text = start_element->first_text();
    const auto finish_text = finish_element->first_text();
    if (!start_text || !finish_text) continue;
    const auto start = parse_minute_of_day(*start_text, false);
    const auto finish = parse_minute_of_day(*finish_text, true);
    if (start && finish && *start < *finish) out.push_back(P6WorkTime{*start, *finish});
  }
  std::stable_sort(out.begin(), out.end(), [](const P6WorkTime& a, const P6WorkTime& b) {
    return a.start_min != b.start_min ? a.start_min < b.start_min : a.finish_min < b.finish_min;
  });
  return out;
}

Result<P6ObjectSet> p6xml_read_objects(std::string_view bytes) {
  // A large export in UTF-8 is read in chunks; anything the chunks cannot read exactly as the whole
  // walk would (a fault, a document type, an unusual layout) is walked whole, which also words the error.
  if (bytes.size() >= p6xml::kChunksFrom) {
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    auto read = p6xml::read_chunked(text, p6xml::chunk_bytes_for(text.size()));
    if (read.set) return std::move(*read.set);
    if (read.utf8 ? *read.utf8 : p6xml::utf8_text_on_pool(bytes).has_value())
      return read_walking(DetectedEncoding{text, Decoder::None, "utf-8"});
  }
  return read_walking(detect_encoding(bytes));
}

}  // namespace norvo::connectors
