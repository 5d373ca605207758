/*
 * Applies a list of edits to a schedule in place and reports what became of each enabled one. The
 * edits run in list order over one shared context, so a later edit works on what the earlier ones
 * left. The type of an edit's operation picks its handler, and an error becomes the message of a
 * failed outcome without stopping the rest.
 */
#include "norvo/planning/apply_edits.hpp"

#include "edit_context.hpp"

namespace norvo::planning {

namespace {

// std::visit needs a call that accepts each alternative of the operation, so a new kind of edit
// needs an overload here. The context is held by reference, which lets a fresh Dispatch per edit
// still share its state.
struct Dispatch {
  EditContext& ctx;
  Result<Applied> operator()(const wire::DurationEdit& e) { return apply_duration(ctx, e); }
  Result<Applied> operator()(const wire::BulkDurationEdit& e) { return apply_bulk_duration(ctx, e); }
  Result<Applied> operator()(const wire::ConstraintEdit& e) { return apply_constraint(ctx, e); }
  Result<Applied> operator()(const wire::AddRelationshipEdit& e) { return apply_add_relationship(ctx, e); }
  Result<Applied> operator()(const wire::DeleteRelationshipEdit& e) { return apply_delete_relationship(ctx, e); }
  Result<Applied> operator()(const wire::ModifyRelationshipEdit& e) { return apply_modify_relationship(ctx, e); }
  Result<Applied> operator()(const wire::CalendarEdit& e) { return apply_calendar(ctx, e); }
  Result<Applied> operator()(const wire::DataDateEdit& e) { return apply_data_date(ctx, e); }
  Result<Applied> operator()(const wire::CalendarWeekEdit& e) { return apply_calendar_week(ctx, e); }
  Result<Applied> operator()(const wire::CalendarExceptionsEdit& e) { return apply_calendar_exceptions(ctx, e); }
  Result<Applied> operator()(const wire::CreateCalendarEdit& e) { return apply_create_calendar(ctx, e); }
  Result<Applied> operator()(const wire::BulkCalendarEdit& e) { return apply_bulk_calendar(ctx, e); }
  Result<Applied> operator()(const wire::FragnetEdit& e) { return apply_fragnet(ctx, e); }
};

}  // namespace

std::vector<wire::EditOutcome> apply_edits(Schedule& schedule, int64_t project_id, std::span<const wire::Edit> edits) {
  EditContext ctx = make_edit_context(schedule, project_id);
  std::vector<wire::EditOutcome> outcomes;
  for (const wire::Edit& edit : edits) {
    // A disabled edit leaves no outcome, so outcomes are matched to edits by id and not by
    // position.
    if (!edit.enabled) continue;
    auto applied = std::visit(Dispatch{ctx}, edit.op);
    wire::EditOutcome o;
    o.id = edit.id;
    o.ok = applied.ok();
    if (applied) {
      o.message = std::move(applied->message);
      o.affected = std::move(applied->affected);
    } else {
      o.message = applied.error().text();
    }
    outcomes.push_back(std::move(o));
  }
  // Runs once after the loop, whether or not edits failed, on the context the handlers shared.
  sweep_removed_relationships(ctx);
  return outcomes;
}

}  // namespace norvo::planning
