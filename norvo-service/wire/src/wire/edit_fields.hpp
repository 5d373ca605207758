/*
 * Holds the field tables that tell the record reader and writer how scopes, links, delay events
 * and edit operations look in JSON, with codecs for shapes a plain entry cannot describe. A table
 * binds each key to a member and says whether it is required, defaulted or optional. Edit itself
 * has no table here, because its operation's fields lie flat beside its own; `deserialize_edit`
 * reads it, and EditListCodec lets another record's table call that reader. Being in a header, the
 * specialisations are the same in each source file that includes them.
 */
#pragma once
// Field tables of the scenario edit records, shared by their readers.
#include <array>
#include <type_traits>

#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::wire {

// One working period as [start minute, end minute]: "an array of length 2", each minute "u16".
struct PeriodCodec {
  // Reads into a temporary pair, so `value` changes only once both numbers have been read: [480,
  // 720] becomes WorkPeriod{480, 720}, while [480] or [480, 70000] fails and leaves it alone.
  template <ValueSource S>
  static Status read(S& src, WorkPeriod& value) {
    std::array<uint16_t, 2> pair{};
    if (auto st = FixedListCodec<uint16_t, 2>::read(src, pair); !st) return st;
    value = WorkPeriod{pair[0], pair[1]};
    return ok_status();
  }
};
using PeriodListCodec = ListCodec<WorkPeriod, PeriodCodec>;
using WeekCodec = ListCodec<std::vector<WorkPeriod>, PeriodListCodec>;

// An edit list inside a configuration record, read by the edit reader with its own texts.
struct EditListCodec {
  // Bridges the streaming style of the record reader and the edit reader, which needs a whole Json
  // value. Errors from `deserialize_edit` are passed on as they are, and `value` is assigned only
  // on success.
  template <ValueSource S>
  static Status read(S& src, std::vector<Edit>& value) {
    // Only a JsonValueView can hand out the Json behind the current position. For other sources
    // the codec still compiles, so a table using it can be instantiated, but reading fails with
    // the message below.
    if constexpr (std::is_same_v<S, JsonValueView>) {
      const Json* pending = src.peek();
      if (!pending) return src.fail("expected a sequence of edits");
      auto edits = deserialize_edit(*pending);
      if (!edits) return edits.take_error();
      // Peeking does not move the source, so the list just read has to be stepped over before the
      // record reader goes on to the next field.
      if (Status st = src.skip_value(); !st) return st;
      value = std::move(*edits);
      return ok_status();
    } else {
      return src.fail("edits are read from command values only");
    }
  }
};

}  // namespace norvo::wire

namespace norvo::records {

template <>
struct Record<wire::Scope> {
  using T = wire::Scope;
  static constexpr std::string_view name = "Scope";
  // Only `kind` is required. The ids and the activity list are independent entries, so the table
  // does not tie a kind to the member it uses; an absent one keeps its default.
  static constexpr auto fields =
      std::make_tuple(wire::required("kind", &T::kind), wire::defaulted("wbsId", &T::wbs_id),
                      wire::defaulted("codeId", &T::code_id), wire::defaulted("activities", &T::activities),
                      wire::defaulted("resourceId", &T::resource_id), wire::defaulted("calendarId", &T::calendar_id));
};

template <>
struct Record<wire::Link> {
  using T = wire::Link;
  static constexpr std::string_view name = "Link";
  // An object holding just `activity` is a complete link; kind and lag then come from the defaults
  // of the struct, so changing those defaults changes how such payloads read.
  static constexpr auto fields =
      std::make_tuple(wire::required("activity", &T::activity), wire::defaulted("kind", &T::kind),
                      wire::defaulted("lagDays", &T::lag_days));
};

template <>
struct Record<wire::DelayEvent> {
  using T = wire::DelayEvent;
  static constexpr std::string_view name = "DelayEvent";
  // Serves both directions: events are read from a payload and written back through this one
  // table.
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("name", &T::name), wire::defaulted("party", &T::party),
      wire::defaulted("date", &T::date), wire::defaulted("notes", &T::notes), wire::defaulted("enabled", &T::enabled));
};

// The operations: read from the set-aside part of an edit's object only.
template <>
struct Record<wire::DurationEdit> {
  using T = wire::DurationEdit;
  static constexpr std::string_view name = "DurationEdit";
  static constexpr auto fields = std::make_tuple(wire::required("activity", &T::activity),
                                                 wire::required("mode", &T::mode), wire::required("value", &T::value));
};
template <>
struct Record<wire::BulkDurationEdit> {
  using T = wire::BulkDurationEdit;
  static constexpr std::string_view name = "BulkDurationEdit";
  static constexpr auto fields = std::make_tuple(wire::required("scope", &T::scope), wire::required("pct", &T::pct));
};
template <>
struct Record<wire::ConstraintEdit> {
  using T = wire::ConstraintEdit;
  static constexpr std::string_view name = "ConstraintEdit";
  // `date` is optional, so a constraint without a date stays distinct from one with a date,
  // whereas an absent `secondary` simply takes the member's default.
  static constexpr auto fields =
      std::make_tuple(wire::required("activity", &T::activity), wire::required("kind", &T::kind),
                      wire::optional("date", &T::date), wire::defaulted("secondary", &T::secondary));
};
template <>
struct Record<wire::AddRelationshipEdit> {
  using T = wire::AddRelationshipEdit;
  static constexpr std::string_view name = "AddRelationshipEdit";
  // A new relationship must state its kind, and an absent lag falls back to the member's default.
  // Compare the modifying edit below, where both may be left unset.
  static constexpr auto fields =
      std::make_tuple(wire::required("pred", &T::pred), wire::required("succ", &T::succ),
                      wire::required("kind", &T::kind), wire::defaulted("lagDays", &T::lag_days));
};
template <>
struct Record<wire::DeleteRelationshipEdit> {
  using T = wire::DeleteRelationshipEdit;
  static constexpr std::string_view name = "DeleteRelationshipEdit";
  static constexpr auto fields = std::make_tuple(wire::required("pred", &T::pred), wire::required("succ", &T::succ));
};
template <>
struct Record<wire::ModifyRelationshipEdit> {
  using T = wire::ModifyRelationshipEdit;
  static constexpr std::string_view name = "ModifyRelationshipEdit";
  // Optional, not defaulted, so an absent key means no value was given. With `lagDays` 2 and no
  // `kind`, the edit holds a lag of 2 and an empty kind; a default here would look like a
  // requested change.
  static constexpr auto fields =
      std::make_tuple(wire::required("pred", &T::pred), wire::required("succ", &T::succ),
                      wire::optional("kind", &T::kind), wire::optional("lagDays", &T::lag_days));
};
template <>
struct Record<wire::CalendarEdit> {
  using T = wire::CalendarEdit;
  static constexpr std::string_view name = "CalendarEdit";
  static constexpr auto fields =
      std::make_tuple(wire::required("activity", &T::activity), wire::required("calendarId", &T::calendar_id));
};
template <>
struct Record<wire::DataDateEdit> {
  using T = wire::DataDateEdit;
  static constexpr std::string_view name = "DataDateEdit";
  static constexpr auto fields = std::make_tuple(wire::required("date", &T::date));
};
template <>
struct Record<wire::CalendarWeekEdit> {
  using T = wire::CalendarWeekEdit;
  static constexpr std::string_view name = "CalendarWeekEdit";
  // `week` nests three levels: days, periods, then the minute pair. [[[480, 720], [780, 1020]],
  // []] gives two days, the first with two periods and the second with none. The codec itself does
  // not fix the number of days.
  static constexpr auto fields =
      std::make_tuple(wire::required("calendarId", &T::calendar_id), wire::required<wire::WeekCodec>("week", &T::week),
                      wire::optional("hoursPerDay", &T::hours_per_day));
};
template <>
struct Record<wire::CalendarExceptionsEdit> {
  using T = wire::CalendarExceptionsEdit;
  static constexpr std::string_view name = "CalendarExceptionsEdit";
  // `periods` may be absent, leaving the member's default, while `only` and `label` can stay
  // unset. The period list uses the same codec as one day of a week.
  static constexpr auto fields =
      std::make_tuple(wire::required("calendarId", &T::calendar_id), wire::required("from", &T::from),
                      wire::required("to", &T::to), wire::defaulted<wire::PeriodListCodec>("periods", &T::periods),
                      wire::optional("only", &T::only), wire::optional("label", &T::label));
};
template <>
struct Record<wire::CreateCalendarEdit> {
  using T = wire::CreateCalendarEdit;
  static constexpr std::string_view name = "CreateCalendarEdit";
  static constexpr auto fields =
      std::make_tuple(wire::required("newCalendarId", &T::new_calendar_id), wire::required("name", &T::name),
                      wire::required("fromCalendarId", &T::from_calendar_id));
};
template <>
struct Record<wire::BulkCalendarEdit> {
  using T = wire::BulkCalendarEdit;
  static constexpr std::string_view name = "BulkCalendarEdit";
  static constexpr auto fields =
      std::make_tuple(wire::required("scope", &T::scope), wire::required("calendarId", &T::calendar_id));
};
template <>
struct Record<wire::FragnetEdit> {
  using T = wire::FragnetEdit;
  static constexpr std::string_view name = "FragnetEdit";
  // The two link lists and the calendar may be left out; code, name and duration must be given.
  static constexpr auto fields =
      std::make_tuple(wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::required("durationDays", &T::duration_days), wire::optional("calendarId", &T::calendar_id),
                      wire::defaulted("preds", &T::preds), wire::defaulted("succs", &T::succs));
};

}  // namespace norvo::records
