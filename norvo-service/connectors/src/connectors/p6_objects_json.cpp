// The P6 object set from JSON: EPPM objects and the bridge's load reply.
#include "connectors/date_prefix.hpp"
#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors {

using nlohmann::json;

namespace {

// Reads P6 objects in JSON into the rows, calendars and warnings of a P6ObjectSet.
// p6_objects_from_json goes through the reply's lists by name: json_items finds the items,
// json_object_row flattens one to a row of texts, and p6_calendar_from_json adds the working week
// and the exceptions. Missing members and values of the wrong type are passed over without an
// error, so they show only as absent data. The pointers and views handed between the helpers lead
// into the JSON value, which must outlive them.
std::optional<std::string_view> string_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return std::string_view(it->get_ref<const std::string&>());
}

}  // namespace

// nlohmann's default object keeps its members sorted by key, so insert can append here without a
// search. A value that is no object gives an empty row.
P6Row json_object_row(const json& value) {
  P6Row row;
  if (!value.is_object()) return row;
  for (const auto& [key, member] : value.items()) {
    switch (member.type()) {
      case json::value_t::string:
        row.insert(key, member.get_ref<const std::string&>());
        break;
      case json::value_t::boolean:
        row.insert(key, member.get<bool>() ? "true" : "false");
        break;
      case json::value_t::number_integer:
        row.insert(key, int_text(member.get<int64_t>()));
        break;
      // Kept apart from the signed case: 9223372036854775808 does not fit int64_t and would come
      // out negative there.
      case json::value_t::number_unsigned:
        row.insert(key, uint_text(member.get<uint64_t>()));
        break;
      case json::value_t::number_float:
        row.insert(key, plain_number_text(member.get<double>()));
        break;
      default:
        break;  // null, arrays and objects give no key
    }
  }
  return row;
}

// A list of one may come as a bare object instead of an array. A missing key, a null or a text
// gives no items. Array items are not checked for their type, so callers that need objects test
// for it.
std::vector<const json*> json_items(const json& value, std::string_view key) {
  std::vector<const json*> out;
  if (!value.is_object()) return out;
  const auto it = value.find(key);
  if (it == value.end()) return out;
  if (it->is_object()) {
    out.push_back(&*it);
  } else if (it->is_array()) {
    for (const auto& item : *it) out.push_back(&item);
  }
  return out;
}

std::vector<P6WorkTime> json_work_times(const json& value) {
  std::vector<P6WorkTime> out;
  for (const json* item : json_items(value, "WorkTime")) {
    if (!item->is_object()) continue;
    const auto start_text = string_member(*item, "Start");
    const auto finish_text = string_member(*item, "Finish");
    if (!start_text || !finish_text) continue;
    const auto start = parse_minute_of_day(*start_text, false);
    const auto finish = parse_minute_of_day(*finish_text, true);
    // Minutes 480 to 720 are kept; 720 to 720 and 1320 to 360 are dropped, so a shift past
    // midnight counts only if given as two intervals.
    if (start && finish && *start < *finish) out.push_back(P6WorkTime{*start, *finish});
  }
  return out;
}

P6CalendarObject p6_calendar_from_json(const json& value) {
  P6CalendarObject cal;
  cal.fields = json_object_row(value);
  if (!value.is_object()) return cal;
  if (const auto week = value.find("StandardWorkWeek"); week != value.end()) {
    P6WorkWeek days;
    // Tells a week with no readable weekday, which leaves work_week unset, from one whose days are
    // read but have no hours.
    bool read = false;
    for (const json* item : json_items(*week, "StandardWorkHours")) {
      if (!item->is_object()) continue;
      const auto day_text = string_member(*item, "DayOfWeek");
      if (!day_text) continue;
      const auto day = parse_day_of_week(*day_text);
      if (!day) continue;
      // A weekday listed twice keeps the later times.
      days[*day] = json_work_times(*item);
      read = true;
    }
    if (read) cal.work_week = std::move(days);
  }
  if (const auto holidays = value.find("HolidayOrExceptions"); holidays != value.end()) {
    for (const json* item : json_items(*holidays, "HolidayOrException")) {
      if (!item->is_object()) continue;
      const auto date_text = string_member(*item, "Date");
      if (!date_text) continue;
      const auto date = date_prefix(*date_text);
      if (!date) continue;
      // Kept even when it has no usable times: the date then stands with an empty list.
      cal.exceptions.push_back(P6CalendarException{*date, json_work_times(*item)});
    }
  }
  return cal;
}

P6ObjectSet p6_objects_from_json(const json& reply) {
  P6ObjectSet set;
  auto rows = [&](const char* key, std::vector<P6Row>& into) {
    for (const json* item : json_items(reply, key)) into.push_back(json_object_row(*item));
  };
  rows("Project", set.projects);
  rows("WBS", set.wbs);
  rows("Activity", set.activities);
  rows("Relationship", set.relationships);
  for (const json* item : json_items(reply, "Calendar")) set.calendars.push_back(p6_calendar_from_json(*item));
  rows("Resource", set.resources);
  rows("ResourceRate", set.resource_rates);
  rows("ResourceAssignment", set.resource_assignments);
  rows("ActivityCodeType", set.activity_code_types);
  rows("ActivityCode", set.activity_codes);
  rows("ActivityCodeAssignment", set.activity_code_assignments);
  rows("ActivityExpense", set.activity_expenses);
  for (const json* item : json_items(reply, "Warnings"))
    if (item->is_string()) set.warnings.push_back(item->get<std::string>());
  return set;
}

}  // namespace norvo::connectors
