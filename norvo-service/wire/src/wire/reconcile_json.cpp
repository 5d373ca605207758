/*
 * Writes a reconcile report in JSON and, separately, spells a set of engine options as one line of
 * text. The report goes through Record tables, with the measure and mismatch tables placed ahead
 * of the report that is built from such parts, and the criteria list goes through its own small
 * function. The options text does not use the tables: it is appended piece by piece in a fixed
 * order, so a new option needs a new pair of lines there.
 */
#include "norvo/wire/reconcile_json.hpp"

#include "norvo/text/number.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {
namespace {

// A criterion is written as [text, passed].
Json criterion_to_json(const cpm::ReconcileCriterion& c) { return Json::array({c.text, c.passed}); }

}  // namespace
}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<cpm::ReconcileMeasure> {
  using T = cpm::ReconcileMeasure;
  static constexpr std::string_view name = "ReconcileMeasure";
  static constexpr auto fields =
      std::make_tuple(wire::required("compared", &T::compared), wire::required("exact", &T::exact),
                      wire::required("within1h", &T::within1h), wire::required("within1d", &T::within1d));
};

template <>
struct Record<cpm::ReconcileMismatch> {
  using T = cpm::ReconcileMismatch;
  static constexpr std::string_view name = "ReconcileMismatch";
  // The two sides of a mismatch are optional both as p6 and norvo and as p6Value and norvoValue,
  // so one side may be absent while diffHrs is still required.
  static constexpr auto fields = std::make_tuple(
      wire::required("activityId", &T::activity_id), wire::required("code", &T::code), wire::required("name", &T::name),
      wire::required("field", &T::field), wire::optional("p6", &T::p6), wire::optional("norvo", &T::norvo),
      wire::optional("p6Value", &T::p6_value), wire::optional("norvoValue", &T::norvo_value),
      wire::required("diffHrs", &T::diff_hrs));
};

template <>
struct Record<cpm::ReconcileReport> {
  using T = cpm::ReconcileReport;
  static constexpr std::string_view name = "ReconcileReport";
  // The criteria entry names criterion_to_json as a template argument, so that function must be
  // declared above this table. It turns a criterion with text "a" that passed into ["a",true]
  // rather than an object with keys.
  static constexpr auto fields = std::make_tuple(
      wire::required("engineVersion", &T::engine_version), wire::required("projectId", &T::project_id),
      wire::required("activitiesCompared", &T::activities_compared), wire::required("earlyStart", &T::early_start),
      wire::required("earlyFinish", &T::early_finish), wire::required("lateFinish", &T::late_finish),
      wire::required("totalFloat", &T::total_float), wire::required("criticalAgreement", &T::critical_agreement),
      wire::optional("p6ProjectFinish", &T::p6_project_finish),
      wire::optional("norvoProjectFinish", &T::norvo_project_finish), wire::required("worst", &T::worst),
      wire::required("staleP6Activities", &T::stale_p6_activities), wire::required("verdict", &T::verdict),
      wire::optional("note", &T::note),
      wire::required<wire::ListReplyBy<&wire::criterion_to_json>>("criteria", &T::criteria));
};

}  // namespace norvo::records

namespace norvo::wire {

Json reconcile_report_to_json(const cpm::ReconcileReport& report) { return wire_json(report); }

void write_reconcile_report(ReplyOut& out, const cpm::ReconcileReport& report) { write_reply(out, report); }

namespace {
// Keeps an absent value distinct from zero: an empty optional gives None, 0 gives Some(0) and 480
// gives Some(480).
void append_minutes(std::string& out, const std::optional<int64_t>& v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  append_int(out, *v);
  out += ')';
}
// Spells the flag out because appending a bool to a std::string would convert it to a single
// character, not to a word.
const char* yes_no(bool b) { return b ? "true" : "false"; }
}  // namespace

// The result has the shape CpmOptions { data_date: 0, project_start: Some(480), ... }, with names,
// separators and order fixed by the literals below. Anything that compares or stores this text
// sees a change when a literal or the order changes, even if the options are equal.
std::string engine_options_text(const cpm::CpmOptions& o) {
  std::string out = "CpmOptions { data_date: ";
  append_int(out, o.data_date);
  out += ", project_start: ";
  append_minutes(out, o.project_start);
  out += ", retained_logic: ";
  out += yes_no(o.retained_logic);
  out += ", progress_override: ";
  out += yes_no(o.progress_override);
  out += ", lag_calendar: ";
  out += cpm::spelling(o.lag_calendar);
  out += ", float_type: ";
  out += cpm::spelling(o.float_type);
  out += ", critical_float_hrs: ";
  out += float_text(o.critical_float_hrs);
  out += ", must_finish_by: ";
  append_minutes(out, o.must_finish_by);
  out += ", ignore_calendar_exceptions: ";
  out += yes_no(o.ignore_calendar_exceptions);
  out += " }";
  return out;
}

}  // namespace norvo::wire
