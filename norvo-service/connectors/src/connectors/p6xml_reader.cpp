// The P6 XML reader: the export is walked element by element; every business object is built whole
// on its own, turned into rows and dropped, and a Project is walked into so that the objects it holds
// come one at a time too.
#include "norvo/connectors/p6xml_reader.hpp"

#include <algorithm>
#include <map>

#include "connectors/date_prefix.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/decoding.hpp"

namespace norvo::connectors {

namespace {

constexpr std::string_view kRoot = "APIBusinessObjects";
constexpr std::string_view kBaselineCount = "baseline project";

std::string_view element_text(const xml::Element* e) {
  if (e == nullptr) return {};
  return trim_white_space(e->first_text().value_or(std::string_view()));
}

bool is_object_name(std::string_view n) {
  return n == "WBS" || n == "Activity" || n == "Relationship" || n == "Calendar" || n == "Resource" ||
         n == "ResourceRate" || n == "ResourceAssignment" || n == "ActivityCodeType" || n == "ActivityCode" ||
         n == "ActivityCodeAssignment" || n == "ActivityExpense";
}

// One walked level: the root, or a Project with its project context.
struct Level {
  bool is_project = false;
  std::size_t project_index = 0;
  // The project's ObjectId once its field has been read; the context is final from then on.
  std::optional<std::string> context;
  // Rows read before the context was known that still need it.
  std::vector<std::pair<std::vector<P6Row>*, std::size_t>> pending_rows;
  std::vector<std::size_t> pending_calendars;
};

class ObjectWalker final : public xml::Walker {
 public:
  P6ObjectSet set;
  std::map<std::string, std::size_t> counts;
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
      level.project_index = set.projects.size();
      set.projects.emplace_back();
      levels_.push_back(std::move(level));
      return xml::Take::Walk;
    }
    if (name == "BaselineProject") {
      ++counts[std::string(kBaselineCount)];
      return xml::Take::Skip;
    }
    if (!levels_.back().is_project && !is_object_name(name)) return xml::Take::Skip;
    return xml::Take::Whole;
  }

  Status element(xml::Element&& e, std::size_t) override {
    Level& level = levels_.back();
    if (level.is_project && !e.has_child_elements()) project_field(level, e.local_name(), element_text(&e));
    collect(e, level);
    return ok_status();
  }

  Status close(const xml::ElementHead& head, std::size_t depth, xml::ByteRange, bool had_child_elements) override {
    if (depth == 1) return ok_status();
    const std::string_view name = head.local_name();
    if (name == "Project") {
      finish_project(levels_.back());
      levels_.pop_back();
    } else if (name != "BaselineProject" && had_child_elements && !levels_.back().is_project) {
      ++counts[std::string(name)];
    }
    // A walked or skipped element without child elements is also a field of the project holding it.
    if (!had_child_elements && levels_.back().is_project) project_field(levels_.back(), name, {});
    return ok_status();
  }

 private:
  void project_field(Level& level, std::string_view key, std::string_view value) {
    if (set.projects[level.project_index].insert(key, value) && key == "ObjectId") {
      level.context = std::string(value);
      for (auto& [rows, index] : level.pending_rows) (*rows)[index].insert("ProjectObjectId", value);
      for (std::size_t index : level.pending_calendars) set.calendars[index].fields.insert("ProjectObjectId", value);
      level.pending_rows.clear();
      level.pending_calendars.clear();
    }
  }

  // A project without an ObjectId field gives its objects the empty context.
  void finish_project(Level& level) {
    for (auto& [rows, index] : level.pending_rows) (*rows)[index].insert("ProjectObjectId", "");
    for (std::size_t index : level.pending_calendars) set.calendars[index].fields.insert("ProjectObjectId", "");
  }

  // Appends a row that takes the enclosing project's id when it names no project itself.
  void add_in_context(std::vector<P6Row>& rows, P6Row row, Level& level) {
    const bool needs = level.is_project && !row.contains("ProjectObjectId");
    if (needs && level.context) row.insert("ProjectObjectId", *level.context);
    rows.push_back(std::move(row));
    if (needs && !level.context) level.pending_rows.emplace_back(&rows, rows.size() - 1);
  }

  void collect(const xml::Element& e, Level& level) {
    const std::string_view name = e.local_name();
    if (name == "WBS") {
      add_in_context(set.wbs, xml_element_row(e), level);
    } else if (name == "Relationship") {
      add_in_context(set.relationships, xml_element_row(e), level);
    } else if (name == "ResourceAssignment") {
      add_in_context(set.resource_assignments, xml_element_row(e), level);
    } else if (name == "ActivityExpense") {
      add_in_context(set.activity_expenses, xml_element_row(e), level);
    } else if (name == "Resource") {
      set.resources.push_back(xml_element_row(e));
    } else if (name == "ResourceRate") {
      set.resource_rates.push_back(xml_element_row(e));
    } else if (name == "ActivityCode") {
      set.activity_codes.push_back(xml_element_row(e));
    } else if (name == "ActivityCodeAssignment") {
      set.activity_code_assignments.push_back(xml_element_row(e));
    } else if (name == "Activity") {
      P6Row row = xml_element_row(e);
      const std::string id(row.trimmed("ObjectId"));
      add_in_context(set.activities, std::move(row), level);
      for (const xml::Element& child : e.child_elements()) {
        if (child.local_name() != "Code") continue;
        const P6Row code = xml_element_row(child);
        std::string_view type = code.trimmed("TypeObjectId");
        if (type.empty()) type = code.trimmed("ActivityCodeTypeObjectId");
        std::string_view value = code.trimmed("ValueObjectId");
        if (value.empty()) value = code.trimmed("ActivityCodeObjectId");
        P6Row assignment;
        assignment.insert("ActivityObjectId", id);
        assignment.insert("ActivityCodeTypeObjectId", type);
        assignment.insert("ActivityCodeObjectId", value);
        set.activity_code_assignments.push_back(std::move(assignment));
      }
    } else if (name == "ActivityCodeType") {
      P6Row row = xml_element_row(e);
      const std::string id(row.trimmed("ObjectId"));
      add_in_context(set.activity_code_types, std::move(row), level);
      for (const xml::Element& child : e.child_elements()) {
        if (child.local_name() != "ActivityCode") continue;
        P6Row code = xml_element_row(child);
        code.insert("CodeTypeObjectId", id);
        set.activity_codes.push_back(std::move(code));
      }
    } else if (name == "Calendar") {
      collect_calendar(e, level);
    }
  }

  void collect_calendar(const xml::Element& e, Level& level) {
    P6CalendarObject cal;
    cal.fields = xml_element_row(e);
    const bool needs = level.is_project && !cal.fields.contains("ProjectObjectId");
    if (needs && level.context) cal.fields.insert("ProjectObjectId", *level.context);
    if (const xml::Element* week = e.child("StandardWorkWeek")) {
      P6WorkWeek days;
      bool read = false;
      for (const xml::Element& hours : week->child_elements()) {
        if (hours.local_name() != "StandardWorkHours") continue;
        const xml::Element* day_element = hours.child("DayOfWeek");
        if (day_element == nullptr || !day_element->first_text()) continue;
        const auto day = parse_day_of_week(*day_element->first_text());
        if (!day) continue;
        days[*day] = xml_work_times(hours);
        read = true;
      }
      if (read) cal.work_week = std::move(days);
    }
    if (const xml::Element* holidays = e.child("HolidayOrExceptions")) {
      for (const xml::Element& holiday : holidays->child_elements()) {
        if (holiday.local_name() != "HolidayOrException") continue;
        const auto date = date_prefix(element_text(holiday.child("Date")));
        if (!date) continue;
        cal.exceptions.push_back(P6CalendarException{*date, xml_work_times(holiday)});
      }
    }
    set.calendars.push_back(std::move(cal));
    if (needs && !level.context) level.pending_calendars.push_back(set.calendars.size() - 1);
  }

  std::vector<Level> levels_;
};

}  // namespace

P6Row xml_element_row(const xml::Element& element) {
  P6Row row;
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
  ObjectWalker walker;
  xml::Parser parser(walker);
  Status fed = ok_status();
  for_each_decoded_piece(detect_encoding(bytes), [&](std::string_view piece) {
    fed = parser.feed(piece);
    return fed.ok();
  });
  if (fed.ok()) fed = parser.finish();
  if (!fed) return Error("not a readable XML file: " + fed.error().text());
  if (walker.wrong_root) {
    return Error("this XML file is not a Primavera P6 XML export (root element is <" + *walker.wrong_root +
                 ">, expected <APIBusinessObjects>)");
  }
  P6ObjectSet set = std::move(walker.set);
  if (parser.refers_outside()) set.warnings.push_back("the file refers to outside entities, which were not read");
  if (const auto it = walker.counts.find(std::string(kBaselineCount)); it != walker.counts.end()) {
    set.warnings.push_back(uint_text(it->second) +
                           " baseline project(s) in the file were not imported \u2014 Norvo reads baselines from P6 "
                           "or from separate imports");
    walker.counts.erase(it);
  }
  if (!walker.counts.empty()) {
    std::string list;
    for (const auto& [name, count] : walker.counts) {
      if (!list.empty()) list += ", ";
      list += name + " (" + uint_text(count) + ")";
    }
    set.warnings.push_back("XML sections not used: " + list);
  }
  return set;
}

}  // namespace norvo::connectors
