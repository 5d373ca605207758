/*
 * Writes engine warnings and the import summary of a schedule as JSON. Warnings have a Record
 * table and can be returned as a tree or written directly. The summary is first gathered from a
 * Schedule into a small local struct, which then has a table of its own and is only written
 * directly.
 */
#include "norvo/wire/schedule_summary_json.hpp"

#include "norvo/wire/model_json.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

template <>
struct norvo::records::Record<norvo::cpm::CpmWarning> {
  using T = norvo::cpm::CpmWarning;
  static constexpr std::string_view name = "CpmWarning";
  static constexpr auto fields =
      std::make_tuple(wire::required("severity", &T::severity), wire::required("code", &T::code),
                      wire::required("message", &T::message), wire::required("count", &T::count),
                      wire::required("sampleActivityIds", &T::sample_activity_ids));
};

namespace norvo::wire {
namespace {

// The answer of import_summary.
struct ImportSummary {
  // Holds its own copies, so it stays valid apart from the Schedule it was filled from.
  SourceInfo source;
  std::vector<TableSummary> tables;
  std::vector<std::string> warnings;
};

// Copies the source, tables and warnings out of the schedule; the cost therefore grows with the
// two lists.
ImportSummary import_summary_of(const Schedule& schedule) {
  return {.source = schedule.source, .tables = schedule.tables, .warnings = schedule.warnings};
}

}  // namespace
}  // namespace norvo::wire

template <>
struct norvo::records::Record<norvo::wire::ImportSummary> {
  using T = norvo::wire::ImportSummary;
  static constexpr std::string_view name = "ImportSummary";
  static constexpr auto fields =
      std::make_tuple(wire::required<wire::ModelReply<SourceInfo>>("source", &T::source),
                      wire::required<wire::ModelListReply<TableSummary>>("tables", &T::tables),
                      wire::required("warnings", &T::warnings));
};

namespace norvo::wire {

// The temporary summary lives until write_reply returns, so nothing may keep a reference to it
// afterwards.
void write_import_summary(ReplyOut& out, const Schedule& schedule) { write_reply(out, import_summary_of(schedule)); }

Json warning_to_json(const std::vector<cpm::CpmWarning>& warnings) { return wire_json(warnings); }

void write_warnings(ReplyOut& out, const std::vector<cpm::CpmWarning>& warnings) { write_reply(out, warnings); }

}  // namespace norvo::wire
