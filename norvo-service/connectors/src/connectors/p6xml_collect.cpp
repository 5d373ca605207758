// The business objects of a P6 XML export as rows: one object element read as fields at a time.
#include "connectors/p6xml_collect.hpp"

#include <array>
#include <iterator>

#include "connectors/date_prefix.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo::connectors::p6xml {

namespace {

// Every list that may hold rows in a batch belongs here: append_batches moves just these ten plus
// the calendars, and its search for a pending row's list ends only because that list is in the
// table. The position of a list here is also its column in the table of places, so the order may
// change but no list may appear twice.
constexpr std::array<RowList, 10> kRowLists = {
    &P6ObjectSet::wbs,
    &P6ObjectSet::activities,
    &P6ObjectSet::relationships,
    &P6ObjectSet::resources,
    &P6ObjectSet::resource_rates,
    &P6ObjectSet::resource_assignments,
    &P6ObjectSet::activity_code_types,
    &P6ObjectSet::activity_codes,
    &P6ObjectSet::activity_code_assignments,
    &P6ObjectSet::activity_expenses,
};

// Appends a row that takes the enclosing project's id when it names no project itself.
void add_in_context(Batch& batch, RowList list, P6Row row, bool in_project) {
  // Asked before the row is moved into the list, as the moved-from row could no longer answer.
  const bool needs = in_project && !row.contains("ProjectObjectId");
  std::vector<P6Row>& rows = batch.set.*list;
  rows.push_back(std::move(row));
  // The position is kept rather than a pointer, because later rows may make the vector move its
  // storage.
  if (needs) batch.pending_rows.push_back(PendingRow{list, rows.size() - 1});
}

// Builds one calendar from its leaf fields and the week and exceptions kept as parts. Calendars
// are not a RowList, so those still needing a project id have a pending list of their own, holding
// plain positions.
void collect_calendar(P6Row&& fields, const std::vector<xml::Element>& parts, bool in_project, Batch& batch) {
  P6CalendarObject cal;
  cal.fields = std::move(fields);
  const bool needs = in_project && !cal.fields.contains("ProjectObjectId");
  // The first of each name counts, as the parts are in document order.
  const xml::Element* week = nullptr;
  const xml::Element* holidays = nullptr;
  for (const xml::Element& part : parts) {
    if (week == nullptr && part.local_name() == "StandardWorkWeek") week = &part;
    if (holidays == nullptr && part.local_name() == "HolidayOrExceptions") holidays = &part;
  }
  if (week != nullptr) {
    P6WorkWeek days;
    // Tells a week with at least one usable day from one with none. In the latter case work_week
    // stays unset instead of holding a week nobody described.
    bool read = false;
    for (const xml::Element& hours : week->child_elements()) {
      if (hours.local_name() != "StandardWorkHours") continue;
      const xml::Element* day_element = hours.child("DayOfWeek");
      if (day_element == nullptr || !day_element->first_text()) continue;
      const auto day = parse_day_of_week(*day_element->first_text());
      if (!day) continue;
      // When a day is named twice, the later StandardWorkHours replaces the earlier one.
      days[*day] = xml_work_times(hours);
      read = true;
    }
    if (read) cal.work_week = std::move(days);
  }
  if (holidays != nullptr) {
    for (const xml::Element& holiday : holidays->child_elements()) {
      if (holiday.local_name() != "HolidayOrException") continue;
      // A missing Date child gives empty text here, and an exception whose date cannot be read is
      // left out while the others are still kept.
      const auto date = date_prefix(element_text(holiday.child("Date")));
      if (!date) continue;
      cal.exceptions.push_back(P6CalendarException{*date, xml_work_times(holiday)});
    }
  }
  batch.set.calendars.push_back(std::move(cal));
  if (needs) batch.pending_calendars.push_back(batch.set.calendars.size() - 1);
}

// The parts are the activity's Code children; the assignment rows take their blocks from the slab,
// when there is one.
void collect_activity(P6Row&& row, const std::vector<xml::Element>& parts, bool in_project, Batch& batch,
                      P6RowSlab* slab) {
  // Copied now, since the row is moved away on the next line and the assignments below still need
  // the id.
  const std::string id(row.trimmed("ObjectId"));
  add_in_context(batch, &P6ObjectSet::activities, std::move(row), in_project);
  for (const xml::Element& part : parts) {
    const P6Row code = xml_element_row(part);
    // Each id may come under a short or a long name; the short one wins unless it is absent or
    // blank. When both are blank the assignment is still added, with empty text for that id.
    std::string_view type = code.trimmed("TypeObjectId");
    if (type.empty()) type = code.trimmed("ActivityCodeTypeObjectId");
    std::string_view value = code.trimmed("ValueObjectId");
    if (value.empty()) value = code.trimmed("ActivityCodeObjectId");
    constexpr std::string_view kKeys[] = {"ActivityObjectId", "ActivityCodeTypeObjectId", "ActivityCodeObjectId"};
    P6Row assignment;
    if (slab != nullptr) {
      // The exact text the three fields take. The names come to 16 + 24 + 20 = 60 bytes, so the
      // ids "12", "7" and "305" ask for 66.
      const std::size_t bytes =
          kKeys[0].size() + kKeys[1].size() + kKeys[2].size() + id.size() + type.size() + value.size();
      assignment.reserve(3, bytes, *slab);
    }
    assignment.insert(kKeys[0], id);
    assignment.insert(kKeys[1], type);
    assignment.insert(kKeys[2], value);
    batch.set.activity_code_assignments.push_back(std::move(assignment));
  }
}

// The parts are the code type's ActivityCode children.
void collect_code_type(P6Row&& row, const std::vector<xml::Element>& parts, bool in_project, Batch& batch) {
  const std::string id(row.trimmed("ObjectId"));
  add_in_context(batch, &P6ObjectSet::activity_code_types, std::move(row), in_project);
  for (const xml::Element& part : parts) {
    P6Row code = xml_element_row(part);
    code.insert("CodeTypeObjectId", id);
    batch.set.activity_codes.push_back(std::move(code));
  }
}

using Kind = ObjectReader::Kind;

// Names match exactly, including case, and Count stands for no object at all. A new kind needs its
// line here, an enumerator before Count and a case in close, or its rows are dropped.
Kind kind_of(std::string_view n) {
  if (n == "Activity") return Kind::Activity;
  if (n == "Relationship") return Kind::Relationship;
  if (n == "ResourceAssignment") return Kind::ResourceAssignment;
  if (n == "WBS") return Kind::WBS;
  if (n == "ActivityExpense") return Kind::ActivityExpense;
  if (n == "Calendar") return Kind::Calendar;
  if (n == "Resource") return Kind::Resource;
  if (n == "ResourceRate") return Kind::ResourceRate;
  if (n == "ActivityCodeType") return Kind::ActivityCodeType;
  if (n == "ActivityCode") return Kind::ActivityCode;
  if (n == "ActivityCodeAssignment") return Kind::ActivityCodeAssignment;
  return Kind::Count;
}

}  // namespace

bool is_object_name(std::string_view n) { return kind_of(n) != Kind::Count; }

std::string_view element_text(const xml::Element* e) {
  if (e == nullptr) return {};
  return trim_white_space(e->first_text().value_or(std::string_view()));
}

void ObjectReader::open(std::string_view local_name, bool in_project) {
  kind_ = kind_of(local_name);
  // The previous object's row was moved away by close, so a new one is assigned rather than
  // relying on what the move left.
  row_ = P6Row();
  if (kind_ != Kind::Count) {
    // Inside a project, room for the project's id too, which a row naming no project takes later.
    constexpr std::size_t kProjectIdRoom = std::string_view("ProjectObjectId").size() + 16;
    // Before the first object of a kind has closed, the hint is 0. Inside a project the row then
    // gets room for 1 entry and 15 + 16 = 31 bytes; outside one, for nothing.
    const Size& size = last_size_[static_cast<std::size_t>(kind_)];
    const std::size_t entries = size.entries.next() + (in_project ? 1 : 0);
    const std::size_t text_bytes = size.text_bytes.next() + (in_project ? kProjectIdRoom : 0);
    if (slab_ != nullptr)
      row_.reserve(entries, text_bytes, *slab_);
    else
      row_.reserve(entries, text_bytes);
  }
  parts_.clear();
}

// Decides which children are kept whole for the collect functions, which take the parts as they
// come; for activities and code types each part becomes a row without its name being checked
// again.
bool ObjectReader::is_part(std::string_view local) const {
  switch (kind_) {
    case Kind::Activity:
      return local == "Code";
    case Kind::ActivityCodeType:
      return local == "ActivityCode";
    case Kind::Calendar:
      return local == "StandardWorkWeek" || local == "HolidayOrExceptions";
    default:
      return false;
  }
}

// Each leaf child becomes a field under its name without prefix, with empty text when it has none.
// A leaf that is also a part is recorded both ways.
void ObjectReader::field(std::string_view name, std::optional<std::string_view> text) {
  const std::string_view local = xml::local_name_of(name);
  row_.insert(local, trim_white_space(text.value_or(std::string_view())));
  // An empty part still counts: an empty code is an assignment without ids, an empty week no week.
  if (is_part(local)) parts_.emplace_back().name = name;
}

// A child with elements of its own never becomes a field; unless it is a part of this kind, it is
// dropped.
void ObjectReader::element(xml::Element&& child) {
  if (is_part(child.local_name())) parts_.push_back(std::move(child));
}

void ObjectReader::close(bool in_project, Batch& batch) {
  if (kind_ == Kind::Count) return;
  Size& size = last_size_[static_cast<std::size_t>(kind_)];
  // True for the 1st, 65th, 129th row of a kind and so on, as the count is tested before it grows.
  // The sizes must be noted before the switch moves the row away.
  const bool new_window = size.rows++ % 64 == 0;
  size.entries.note(row_.size(), new_window);
  size.text_bytes.note(row_.text_bytes(), new_window);
  P6ObjectSet& set = batch.set;
  switch (kind_) {
    case Kind::WBS:
      add_in_context(batch, &P6ObjectSet::wbs, std::move(row_), in_project);
      break;
    case Kind::Relationship:
      add_in_context(batch, &P6ObjectSet::relationships, std::move(row_), in_project);
      break;
    case Kind::ResourceAssignment:
      add_in_context(batch, &P6ObjectSet::resource_assignments, std::move(row_), in_project);
      break;
    case Kind::ActivityExpense:
      add_in_context(batch, &P6ObjectSet::activity_expenses, std::move(row_), in_project);
      break;
    // Resources, rates, codes and code assignments go in as they are, even inside a project: they
    // are never pending.
    case Kind::Resource:
      set.resources.push_back(std::move(row_));
      break;
    case Kind::ResourceRate:
      set.resource_rates.push_back(std::move(row_));
      break;
    case Kind::ActivityCode:
      set.activity_codes.push_back(std::move(row_));
      break;
    case Kind::ActivityCodeAssignment:
      set.activity_code_assignments.push_back(std::move(row_));
      break;
    case Kind::Activity:
      collect_activity(std::move(row_), parts_, in_project, batch, slab_);
      break;
    case Kind::ActivityCodeType:
      collect_code_type(std::move(row_), parts_, in_project, batch);
      break;
    case Kind::Calendar:
      collect_calendar(std::move(row_), parts_, in_project, batch);
      break;
    case Kind::Count:
      break;
  }
  parts_.clear();
}

// Works on the tail of the pending lists, so entries made before the given positions stay. With 5
// pending rows and rows_from 3, entries 3 and 4 get the id and 3 remain. Neither position may
// exceed its list's size, or the resize would add blank entries.
void resolve_pending(Batch& batch, std::size_t rows_from, std::size_t calendars_from, std::string_view project_id) {
  for (std::size_t i = rows_from; i < batch.pending_rows.size(); ++i) {
    const PendingRow& p = batch.pending_rows[i];
    (batch.set.*p.list)[p.index].insert("ProjectObjectId", project_id);
  }
  for (std::size_t i = calendars_from; i < batch.pending_calendars.size(); ++i)
    batch.set.calendars[batch.pending_calendars[i]].fields.insert("ProjectObjectId", project_id);
  batch.pending_rows.resize(rows_from);
  batch.pending_calendars.resize(calendars_from);
}

void append_batches(const std::vector<Batch*>& from, Batch& into, const std::function<void(std::size_t)>& prepare) {
  constexpr std::size_t kLists = kRowLists.size();
  // Where each batch's rows of each list go, and its calendars (the last place): after those of the
  // batches before it.
  using Places = std::array<std::size_t, kLists + 1>;
  // With 2 activities already in `into` and batches holding 3 and 4, the batches start at 2 and 5
  // and the total is 9.
  std::vector<Places> at(from.size());
  Places total{};
  for (std::size_t k = 0; k < kLists; ++k) total[k] = (into.set.*kRowLists[k]).size();
  total[kLists] = into.set.calendars.size();
  for (std::size_t b = 0; b < from.size(); ++b) {
    at[b] = total;
    for (std::size_t k = 0; k < kLists; ++k) total[k] += (from[b]->set.*kRowLists[k]).size();
    total[kLists] += from[b]->set.calendars.size();
  }
  // All lists reach their final size before the tasks start. Each task then writes only its own
  // range of slots, so no lock is needed and no vector moves its storage meanwhile.
  for (std::size_t k = 0; k < kLists; ++k) (into.set.*kRowLists[k]).resize(total[k]);
  into.set.calendars.resize(total[kLists]);

  // Each batch is freed once moved, so that the rows' old places are not all held at the end; what
  // it still has pending and its counts are kept for the end, where they join in order.
  std::vector<Batch> rest(from.size());
  for_each_index_on_pool(from.size(), WorkerPool::shared().threads(), [&](std::size_t b) {
    // Runs while the rows are still in the batch, as pending positions refer to its own lists. The
    // row numbers must not change, since the places are already worked out.
    prepare(b);
    Batch& batch = *from[b];
    for (std::size_t k = 0; k < kLists; ++k) {
      std::vector<P6Row>& source = batch.set.*kRowLists[k];
      std::move(source.begin(), source.end(), (into.set.*kRowLists[k]).begin() + static_cast<std::ptrdiff_t>(at[b][k]));
    }
    std::move(batch.set.calendars.begin(), batch.set.calendars.end(),
              into.set.calendars.begin() + static_cast<std::ptrdiff_t>(at[b][kLists]));
    rest[b].pending_rows = std::move(batch.pending_rows);
    rest[b].pending_calendars = std::move(batch.pending_calendars);
    rest[b].counts = std::move(batch.counts);
    // Rows may have their blocks in these slabs, so the slabs must outlive the freeing of the
    // batch below.
    rest[b].set.row_slabs.add_all(std::move(batch.set.row_slabs));
    batch = Batch();
  });
  // Back on one thread, as the lists, counts and slabs of `into` are shared. A position within a
  // batch is shifted by that batch's start: row 1 of a batch starting at 5 becomes 6.
  for (std::size_t b = 0; b < from.size(); ++b) {
    for (const PendingRow& p : rest[b].pending_rows) {
      std::size_t k = 0;
      while (kRowLists[k] != p.list) ++k;
      into.pending_rows.push_back(PendingRow{p.list, p.index + at[b][k]});
    }
    for (std::size_t index : rest[b].pending_calendars) into.pending_calendars.push_back(index + at[b][kLists]);
    for (const auto& [name, count] : rest[b].counts) into.counts[name] += count;
    into.set.row_slabs.add_all(std::move(rest[b].set.row_slabs));
  }
}

// The baseline count is erased once reported, so it is not listed again among the unused sections.
// Counts of 2 baselines, 5 "Risk" and 1 "Udf" give two warnings, the second ending "Risk (5), Udf
// (1)", in the map's name order.
void add_count_warnings(std::map<std::string, std::size_t>& counts, P6ObjectSet& set) {
  if (const auto it = counts.find(std::string(kBaselineCount)); it != counts.end()) {
    set.warnings.push_back(uint_text(it->second) +
                           " baseline project(s) in the file were not imported \u2014 Norvo reads baselines from P6 "
                           "or from separate imports");
    counts.erase(it);
  }
  if (!counts.empty()) {
    std::string list;
    for (const auto& [name, count] : counts) {
      if (!list.empty()) list += ", ";
      list += name + " (" + uint_text(count) + ")";
    }
    set.warnings.push_back("XML sections not used: " + list);
  }
}

}  // namespace norvo::connectors::p6xml
