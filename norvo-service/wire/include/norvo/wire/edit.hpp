#pragma once
// Scenario edits: one what-if change to a schedule, in thirteen operations, and its JSON form.
//
// An edit is one flat JSON object: `id`, `enabled`, `event`, `note`, `op` (the operation's name or its
// index 0..12) and the operation's own keys. Reading takes the edit's own keys first, in key order, then
// the operation and its keys from the rest (a buffered copy, so an over-long array inside reads
// "expected N elements in sequence"). Keys of other operations are ignored. Only the keys that the
// operation declares nullable take null.
//
// The reader checks shapes, types and presence only; whether an activity or calendar exists, a week has
// seven days or periods are in order is judged when the edit is applied (planning/apply_edits.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"
#include "norvo/wire/scope.hpp"

namespace norvo::wire {

// One logic link of a fragnet to an existing activity; the list it sits in gives the direction.
struct Link {
  std::string activity;
  std::string kind = "FS";  // as sent; parsed when applied
  double lag_days = 0.0;
  bool operator==(const Link&) const = default;
};

enum class DurationMode : uint8_t { Set, Delta, Pct };
inline constexpr std::array<std::string_view, 3> kDurationModeSpellings = {"set", "delta", "pct"};
constexpr const auto& enum_spellings(DurationMode) { return kDurationModeSpellings; }

struct DurationEdit {
  std::string activity;
  DurationMode mode = DurationMode::Set;
  double value = 0.0;  // days for set and delta, percent for pct
  bool operator==(const DurationEdit&) const = default;
};
struct BulkDurationEdit {
  Scope scope;
  double pct = 0.0;
  bool operator==(const BulkDurationEdit&) const = default;
};
struct ConstraintEdit {
  std::string activity;
  std::string kind;  // P6 code; empty clears
  std::optional<LocalDateTime> date;
  bool secondary = false;
  bool operator==(const ConstraintEdit&) const = default;
};
struct AddRelationshipEdit {
  std::string pred, succ, kind;
  double lag_days = 0.0;
  bool operator==(const AddRelationshipEdit&) const = default;
};
struct DeleteRelationshipEdit {
  std::string pred, succ;
  bool operator==(const DeleteRelationshipEdit&) const = default;
};
struct ModifyRelationshipEdit {
  std::string pred, succ;
  std::optional<std::string> kind;  // none: kinds unchanged
  std::optional<double> lag_days;   // none: lags unchanged
  bool operator==(const ModifyRelationshipEdit&) const = default;
};
struct CalendarEdit {
  std::string activity;
  int64_t calendar_id = 0;
  bool operator==(const CalendarEdit&) const = default;
};
struct DataDateEdit {
  LocalDateTime date;
  bool operator==(const DataDateEdit&) const = default;
};
struct CalendarWeekEdit {
  int64_t calendar_id = 0;
  std::vector<std::vector<WorkPeriod>> week;  // Sunday first; any number of days on the wire
  std::optional<double> hours_per_day;
  bool operator==(const CalendarWeekEdit&) const = default;
};
struct CalendarExceptionsEdit {
  int64_t calendar_id = 0;
  LocalDate from, to;
  std::vector<WorkPeriod> periods;  // empty: non-working days
  std::optional<std::string> only;  // "work", "nonwork", else every day
  std::optional<std::string> label;
  bool operator==(const CalendarExceptionsEdit&) const = default;
};
struct CreateCalendarEdit {
  int64_t new_calendar_id = 0;
  std::string name;
  int64_t from_calendar_id = 0;
  bool operator==(const CreateCalendarEdit&) const = default;
};
struct BulkCalendarEdit {
  Scope scope;
  int64_t calendar_id = 0;
  bool operator==(const BulkCalendarEdit&) const = default;
};
struct FragnetEdit {
  std::string code, name;
  double duration_days = 0.0;
  std::optional<int64_t> calendar_id;
  std::vector<Link> preds, succs;
  bool operator==(const FragnetEdit&) const = default;
};

// In declaration order: the index is the operation's number on the wire.
using EditOp = std::variant<DurationEdit, BulkDurationEdit, ConstraintEdit, AddRelationshipEdit, DeleteRelationshipEdit,
                            ModifyRelationshipEdit, CalendarEdit, DataDateEdit, CalendarWeekEdit,
                            CalendarExceptionsEdit, CreateCalendarEdit, BulkCalendarEdit, FragnetEdit>;

inline constexpr std::array<std::string_view, 13> kEditOpNames = {
    "duration",           "bulkDuration", "constraint", "addRelationship", "deleteRelationship",
    "modifyRelationship", "calendar",     "dataDate",   "calendarWeek",    "calendarExceptions",
    "createCalendar",     "bulkCalendar", "fragnet"};

struct Edit {
  std::string id;
  bool enabled = true;
  std::optional<std::string> event;  // the delay event it belongs to
  std::optional<std::string> note;
  EditOp op;
  bool operator==(const Edit&) const = default;
};

// One edit from a JSON object ("struct Edit" for anything else).
Result<Edit> deserialize_one_edit(const Json& value);
// A list of edits from a JSON array ("a sequence"); the first failing element's error, unprefixed.
Result<std::vector<Edit>> deserialize_edit(const Json& value);

// Every key of the edit and its operation; nullable keys are null when empty.
Json edit_to_json(const Edit& edit);
Json edits_to_json(const std::vector<Edit>& edits);
// obj["edits"] = the written list.
void json_field_edits(Json& obj, const std::vector<Edit>& edits);

}  // namespace norvo::wire
