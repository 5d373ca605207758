// The activity operations: duration, bulkDuration, constraint, and the project's data date.
#include <cmath>

#include "edit_context.hpp"
#include "norvo/analytics/scope.hpp"
#include "norvo/text/datetime_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::planning {

namespace {

// Why an activity's duration cannot change, or none.
std::optional<std::string> duration_refusal(const Activity& a) {
  // The refusals come before any change to the activity, so a refused activity keeps its
  // durations.
  if (a.status == ActivityStatus::Completed) return a.code + " is complete; its duration cannot change";
  if (is_milestone(a.kind)) return a.code + " is a milestone (zero duration)";
  if (a.kind == ActivityKind::LevelOfEffort || a.kind == ActivityKind::WbsSummary)
    return a.code + " is a Level of Effort / WBS summary; its duration follows its logic";
  return std::nullopt;
}

void set_duration(Activity& a, double proposed) {
  // NaN is tested on its own because std::max(NaN, 0.0) returns NaN; negative hours become 0.
  const double hours = std::isnan(proposed) ? 0.0 : std::max(proposed, 0.0);
  // Once work has started the original duration stays as planned and only the remaining duration
  // moves.
  if (a.status == ActivityStatus::NotStarted) a.original_duration_hrs = hours;
  a.remaining_duration_hrs = hours;
}

}  // namespace

Result<Applied> apply_duration(EditContext& ctx, const wire::DurationEdit& e) {
  auto index = find_activity_by_code(ctx, e.activity);
  if (!index) return index.take_error();
  Activity& a = ctx.schedule->activities[*index];
  const double h = calendar_hours_for(ctx, a.calendar_id);
  // Kept from before the change, because the message quotes the old remaining duration next to the
  // new one.
  const double r = a.remaining_duration_hrs;
  double proposed = 0.0;
  // Set and Delta count in days of the activity's calendar, Pct in percent of what remains. With 8
  // hours a day and 40 hours remaining, Set 3 gives 24, Delta -2 gives 24 and Pct 25 gives 50.
  switch (e.mode) {
    case wire::DurationMode::Set:
      proposed = e.value * h;
      break;
    case wire::DurationMode::Delta:
      proposed = r + e.value * h;
      break;
    case wire::DurationMode::Pct:
      proposed = r * (1.0 + e.value / 100.0);
      break;
  }
  if (auto refusal = duration_refusal(a)) return Error(*refusal);
  set_duration(a, proposed);
  return Applied{a.code + " remaining " + days_text(r / h) + " \u2192 " + days_text(a.remaining_duration_hrs / h),
                 {a.code}};
}

Result<Applied> apply_bulk_duration(EditContext& ctx, const wire::BulkDurationEdit& e) {
  const auto selected = analytics::resolve_scope(*ctx.schedule, ctx.project_id, e.scope, false, false);
  if (selected.empty()) return Error("no open activities match the selection");
  // A pct of -25 gives 0.75, so 40 remaining hours become 30. Below -100 the factor is negative
  // and set_duration holds the result at 0.
  const double f = 1.0 + e.pct / 100.0;
  Applied out;
  for (std::size_t i : selected) {
    Activity& a = ctx.schedule->activities[i];
    if (auto refusal = duration_refusal(a)) return Error(*refusal);
    set_duration(a, a.remaining_duration_hrs * f);
    out.affected.push_back(a.code);
  }
  // Only the plus sign is added by hand, as a negative number brings its own minus.
  out.message = std::to_string(selected.size()) + " activities " + (e.pct >= 0 ? "+" : "") + shortest_text(e.pct) +
                "% remaining duration";
  return out;
}

Result<Applied> apply_constraint(EditContext& ctx, const wire::ConstraintEdit& e) {
  auto index = find_activity_by_code(ctx, e.activity);
  if (!index) return index.take_error();
  Activity& a = ctx.schedule->activities[*index];
  std::optional<Constraint>& slot = e.secondary ? a.secondary_constraint : a.primary_constraint;
  const std::string which = e.secondary ? "secondary" : "primary";
  const std::string code(trim_white_space(e.kind));
  // A kind that is blank after trimming removes the constraint, and any date in the edit is
  // ignored. This has to come before the code lookup, which would otherwise decide on an empty
  // code.
  if (code.empty()) {
    slot.reset();
    return Applied{a.code + " " + which + " constraint cleared", {a.code}};
  }
  const auto kind = constraint_kind_from_p6_code(code);
  if (!kind || *kind == ConstraintKind::Unknown) return Error("unknown constraint '" + e.kind + "'");
  // As late as possible is the one kind accepted without a date; the others are refused before the
  // slot is touched, so the old constraint survives a failed edit.
  const bool alap = *kind == ConstraintKind::AsLateAsPossible;
  if (!alap && !e.date) return Error("constraint needs a date");
  // Replaces the slot as a whole, so nothing of an earlier constraint remains, and keeps the
  // trimmed code rather than the text as entered.
  slot = Constraint{*kind, e.date, code};
  return Applied{a.code + " " + code + " " + (e.date ? short_datetime_text(*e.date) : std::string()) +
                     (alap ? " (not honoured by this engine version)" : ""),
                 {a.code}};
}

Result<Applied> apply_data_date(EditContext& ctx, const wire::DataDateEdit& e) {
  for (Project& p : ctx.schedule->projects) {
    if (p.id != ctx.project_id) continue;
    // Copied before the overwrite for the message; a project without a data date shows an empty
    // text there. The affected list stays empty because no activity is edited.
    const auto old = p.data_date;
    p.data_date = e.date;
    return Applied{"data date " + (old ? short_date_text(old->date()) : std::string()) + " \u2192 " +
                       short_datetime_text(e.date) + " (progress is not re-statused; remaining durations unchanged)",
                   {}};
  }
  return Error("project not found");
}

}  // namespace norvo::planning
