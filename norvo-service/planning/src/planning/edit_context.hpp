#pragma once
// The state that the operations of one apply_edits call share, and their small helpers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "norvo/analytics/hours_per_day.hpp"
#include "norvo/model/schedule.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/edit.hpp"

namespace norvo::planning {

// What an operation reports on success.
struct Applied {
  std::string message;
  std::vector<std::string> affected;
};

struct PairHash {
  std::size_t operator()(const std::pair<int64_t, int64_t>& p) const noexcept {
    return std::hash<int64_t>{}(p.first) * 1000003u ^ std::hash<int64_t>{}(p.second);
  }
};

struct EditContext {
  Schedule* schedule = nullptr;
  int64_t project_id = 0;
  std::unordered_map<std::string, std::size_t> code_index;  // the project's codes; a later one wins
  analytics::HoursPerDayTable calendar_hours;
  double default_hours_per_day = 8.0;
  std::optional<int64_t> next_new_id;                       // none once the id range is used up
  std::unordered_map<int64_t, std::size_t> calendar_index;  // first calendar of each id
  // Relationship indices by (predecessor id, successor id), built on first use; removed ones are
  // marked and swept out when the list is done.
  bool pairs_built = false;
  std::unordered_map<std::pair<int64_t, int64_t>, std::vector<std::size_t>, PairHash> pairs;
  std::vector<bool> removed;
};

EditContext make_edit_context(Schedule& schedule, int64_t project_id);
void build_code_index(EditContext& ctx);
// The hours per day of a calendar (or of none): its table entry, else the project default.
double calendar_hours_for(const EditContext& ctx, std::optional<int64_t> calendar_id);
// The activity's index; fails "activity '{}' not found" with the text as given.
Result<std::size_t> find_activity_by_code(const EditContext& ctx, std::string_view text);
Result<RelationshipKind> parse_relationship_kind(std::string_view text);
// The next id for a created relationship or activity; fails once none is left.
Result<int64_t> take_new_id(EditContext& ctx);
// A calendar of the schedule by id, or "calendar {} not found".
Result<Calendar*> find_calendar(EditContext& ctx, int64_t id);

// The relationships from one activity to another that are still in the schedule.
std::vector<std::size_t> relationships_between(EditContext& ctx, int64_t pred_id, int64_t succ_id);
void append_relationship(EditContext& ctx, Relationship rel);
void remove_relationship(EditContext& ctx, std::size_t index);
// Drops the removed relationships, keeping the order of the rest.
void sweep_removed_relationships(EditContext& ctx);

// "{}d": days to one decimal (halves away from zero) in shortest form, -0 as 0.
std::string days_text(double days);
// A number in its shortest form, -0 as 0.
std::string shortest_text(double value);
// The project's activities on a calendar, in schedule order.
std::vector<std::string> codes_on_calendar(const EditContext& ctx, int64_t calendar_id);

// The operations; each checks before it changes anything, unless its own comment says otherwise.
Result<Applied> apply_duration(EditContext& ctx, const wire::DurationEdit& e);
Result<Applied> apply_bulk_duration(EditContext& ctx, const wire::BulkDurationEdit& e);
Result<Applied> apply_constraint(EditContext& ctx, const wire::ConstraintEdit& e);
Result<Applied> apply_data_date(EditContext& ctx, const wire::DataDateEdit& e);
Result<Applied> apply_add_relationship(EditContext& ctx, const wire::AddRelationshipEdit& e);
Result<Applied> apply_delete_relationship(EditContext& ctx, const wire::DeleteRelationshipEdit& e);
Result<Applied> apply_modify_relationship(EditContext& ctx, const wire::ModifyRelationshipEdit& e);
Result<Applied> apply_calendar(EditContext& ctx, const wire::CalendarEdit& e);
Result<Applied> apply_bulk_calendar(EditContext& ctx, const wire::BulkCalendarEdit& e);
Result<Applied> apply_calendar_week(EditContext& ctx, const wire::CalendarWeekEdit& e);
Result<Applied> apply_calendar_exceptions(EditContext& ctx, const wire::CalendarExceptionsEdit& e);
Result<Applied> apply_create_calendar(EditContext& ctx, const wire::CreateCalendarEdit& e);
Result<Applied> apply_fragnet(EditContext& ctx, const wire::FragnetEdit& e);

// The sorted periods of one day, or "invalid work period {}–{}" / "work periods overlap".
Result<std::vector<WorkPeriod>> validate_work_periods(std::vector<WorkPeriod> periods);

}  // namespace norvo::planning
