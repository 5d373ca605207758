/*
 * Turns a Schedule into XML text by appending to one string, which p6xml_text builds and returns.
 * The writer class keeps no stack of open elements and checks no nesting, so its caller must pair
 * open and close in the right order. Calendars go first; then each project picks its own rows out
 * of the schedule's shared lists by project_id, and a row whose project is not in the schedule is
 * left out. Two small functions turn status and relationship values into the words used in the
 * text.
 */
#pragma once
// Writes a schedule as a P6 XML export, the way P6 lays one out: calendars at the root, and the
// project holding its WBS, activities and relationships, one element per field.
#include <string>
#include <string_view>

#include "norvo/model/schedule.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/number.hpp"

namespace norvo::bench {

// The string passed in must outlive the writer, which holds only a reference to it. Nothing is
// buffered, so p6xml_text can also append to the same string directly between calls.
class P6XmlWriter {
 public:
  explicit P6XmlWriter(std::string& out) : out_(out) {}

  void open(std::string_view name) { out_.append("<").append(name).append(">"); }
  // Ends the line, while text() closes its own element without a line break, so the plain fields
  // of one object share a line.
  void close(std::string_view name) { out_.append("</").append(name).append(">\n"); }
  // Only the value is escaped; the name is written as it stands. An empty value gives an opening
  // and a closing tag with nothing between them, not the nil form that date() uses.
  void text(std::string_view name, std::string_view value) {
    open(name);
    for (char c : value) {
      if (c == '&')
        out_ += "&amp;";
      else if (c == '<')
        out_ += "&lt;";
      else
        out_ += c;
    }
    out_.append("</").append(name).append(">");
  }
  void number(std::string_view name, double v) { text(name, fixed_number_text(v)); }
  void id(std::string_view name, int64_t v) { text(name, int_text(v)); }
  // A missing date still writes its element, marked nil. The xsi prefix depends on its declaration
  // in the root element that p6xml_text writes.
  void date(std::string_view name, const std::optional<LocalDateTime>& v) {
    if (v)
      text(name, payload_datetime_text(*v));
    else
      out_.append("<").append(name).append(" xsi:nil=\"true\" />");
  }
  // Takes minutes after midnight: 1019 gives 1019 / 60 = 16 and 1019 % 60 = 59, written as
  // 16:59:00.
  void time(std::string_view name, uint16_t minutes) {
    std::string t;
    append_zero_padded(t, minutes / 60u, 2);
    t += ':';
    append_zero_padded(t, minutes % 60u, 2);
    t += ":00";
    text(name, t);
  }

 private:
  std::string& out_;
};

// A status other than the two named here is written as Not Started.
inline std::string_view p6_status_name(ActivityStatus s) {
  switch (s) {
    case ActivityStatus::InProgress:
      return "In Progress";
    case ActivityStatus::Completed:
      return "Completed";
    default:
      return "Not Started";
  }
}

// Finish to Start is the fallback for a kind not named here.
inline std::string_view p6_relationship_name(RelationshipKind k) {
  switch (k) {
    case RelationshipKind::SS:
      return "Start to Start";
    case RelationshipKind::FF:
      return "Finish to Finish";
    case RelationshipKind::SF:
      return "Start to Finish";
    default:
      return "Finish to Start";
  }
}

// Each end_min must be at least 1, because one minute is taken off before the cast to an unsigned
// 16-bit value. An end of 1440 becomes 1439 and is written as 23:59:00. An empty list writes
// nothing.
inline void write_work_times(P6XmlWriter& w, const std::vector<WorkPeriod>& periods) {
  for (const WorkPeriod& p : periods) {
    w.open("WorkTime");
    w.time("Start", p.start_min);
    // P6 writes the last minute of a period: 17:00 is 16:59.
    w.time("Finish", static_cast<uint16_t>(p.end_min - 1));
    w.close("WorkTime");
  }
}

// The schedule as the text of a P6 XML export.
inline std::string p6xml_text(const Schedule& s) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<APIBusinessObjects "
      "xmlns=\"http://xmlns.oracle.com/Primavera/P6Professional/V20.12/API/BusinessObjects\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  P6XmlWriter w(out);
  static constexpr std::string_view kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  for (const Calendar& c : s.calendars) {
    w.open("Calendar");
    w.number("HoursPerDay", c.hours_per_day.value_or(8));
    w.text("IsDefault", c.is_default ? "1" : "0");
    w.text("Name", c.name);
    w.id("ObjectId", c.id);
    w.text("Type", "Global");
    w.open("StandardWorkWeek");
    // Index 0 of the week is Sunday, in step with kDays. A day without periods still gets its
    // element, holding DayOfWeek alone.
    for (std::size_t d = 0; d < 7; ++d) {
      w.open("StandardWorkHours");
      w.text("DayOfWeek", kDays[d]);
      write_work_times(w, c.week[d]);
      w.close("StandardWorkHours");
    }
    w.close("StandardWorkWeek");
    w.open("HolidayOrExceptions");
    for (const auto& [date, periods] : c.exceptions) {
      w.open("HolidayOrException");
      w.text("Date", date_text(date) + "T00:00:00");
      write_work_times(w, periods);
      w.close("HolidayOrException");
    }
    w.close("HolidayOrExceptions");
    w.close("Calendar");
  }
  // Each project scans the whole WBS, activity and relationship lists, so the time grows with the
  // number of projects times the number of rows.
  for (const Project& p : s.projects) {
    w.open("Project");
    if (p.default_calendar_id) w.id("ActivityDefaultCalendarObjectId", *p.default_calendar_id);
    w.text("CriticalActivityPathType", "Critical Float");
    w.date("DataDate", p.data_date);
    if (p.guid) w.text("GUID", "{" + *p.guid + "}");
    w.text("Id", p.short_name);
    w.text("Name", p.name.value_or(p.short_name));
    w.id("ObjectId", p.id);
    w.date("PlannedStartDate", p.plan_start);
    // The project's own node appears only as this reference and is skipped among the WBS elements
    // below, though a child can still name it in ParentObjectId.
    for (const WbsNode& n : s.wbs)
      if (n.project_id == p.id && n.is_project_node) w.id("WBSObjectId", n.id);
    out += "\n";
    for (const WbsNode& n : s.wbs) {
      if (n.project_id != p.id || n.is_project_node) continue;
      w.open("WBS");
      w.text("Code", n.code);
      w.text("Name", n.name);
      w.id("ObjectId", n.id);
      if (n.parent_id) w.id("ParentObjectId", *n.parent_id);
      w.id("ProjectObjectId", n.project_id);
      w.id("SequenceNumber", n.seq);
      w.close("WBS");
    }
    for (const Activity& a : s.activities) {
      if (a.project_id != p.id) continue;
      w.open("Activity");
      w.date("ActualFinishDate", a.actual_finish);
      w.date("ActualStartDate", a.actual_start);
      if (a.calendar_id) w.id("CalendarObjectId", *a.calendar_id);
      // This value, LevelingPriority, PercentCompleteType and Type are fixed text, the same for
      // every activity whatever the schedule holds.
      w.text("DurationType", "Fixed Duration and Units");
      w.date("EarlyFinishDate", a.early_finish);
      w.date("EarlyStartDate", a.early_start);
      w.text("Feedback", "");
      if (a.free_float_hrs) w.number("FreeFloat", *a.free_float_hrs);
      if (a.guid) w.text("GUID", "{" + *a.guid + "}");
      w.text("Id", a.code);
      w.date("LateFinishDate", a.late_finish);
      w.date("LateStartDate", a.late_start);
      w.text("LevelingPriority", "Normal");
      w.text("Name", a.name);
      w.id("ObjectId", a.id);
      w.text("PercentCompleteType", "Duration");
      // Written as a fraction: 45 becomes 0.45, and a missing value becomes 0. The import
      // benchmark accordingly maps with PercentForm::Fractions.
      w.number("PhysicalPercentComplete", a.physical_percent_complete.value_or(0) / 100.0);
      w.number("PlannedDuration", a.original_duration_hrs);
      w.date("PlannedFinishDate", a.planned_finish);
      w.date("PlannedStartDate", a.planned_start);
      w.id("ProjectObjectId", a.project_id);
      w.number("RemainingDuration", a.remaining_duration_hrs);
      w.date("RemainingEarlyFinishDate", a.remaining_early_finish);
      w.date("RemainingEarlyStartDate", a.remaining_early_start);
      w.text("Status", p6_status_name(a.status));
      if (a.total_float_hrs) w.number("TotalFloat", *a.total_float_hrs);
      w.text("Type", "Task Dependent");
      if (a.wbs_id) w.id("WBSObjectId", *a.wbs_id);
      w.close("Activity");
    }
    // A relationship is written under the project in its project_id, which is also given as the
    // successor's project. A link from another project therefore appears once, here, with the
    // predecessor's own project id.
    for (const Relationship& r : s.relationships) {
      if (r.project_id != p.id) continue;
      w.open("Relationship");
      w.number("Lag", r.lag_hrs);
      w.id("ObjectId", r.id);
      w.id("PredecessorActivityObjectId", r.predecessor_id);
      w.id("PredecessorProjectObjectId", r.predecessor_project_id);
      w.id("SuccessorActivityObjectId", r.successor_id);
      w.id("SuccessorProjectObjectId", r.project_id);
      w.text("Type", p6_relationship_name(r.kind));
      w.close("Relationship");
    }
    w.close("Project");
  }
  out += "</APIBusinessObjects>\n";
  return out;
}

}  // namespace norvo::bench
