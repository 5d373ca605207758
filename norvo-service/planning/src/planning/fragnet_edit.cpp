// The fragnet operation: one new activity tied into the logic by predecessor and successor links.
#include <cmath>

#include "edit_context.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::planning {

namespace {

// Builds one new activity and the relationships that tie it to existing ones, then adds them to
// the schedule held by the edit context. Each link is first resolved to an activity position and a
// relationship kind, so a bad code or kind returns an error before the schedule is touched. The
// new records are then completed locally and appended at the end, activity first.
struct ResolvedLink {
  std::size_t activity;
  RelationshipKind kind;
  double lag_days;
  bool predecessor;
};

}  // namespace

Result<Applied> apply_fragnet(EditContext& ctx, const wire::FragnetEdit& e) {
  const std::string code(trim_white_space(e.code));
  if (code.empty()) return Error("fragnet needs an Activity ID");
  if (ctx.code_index.contains(code)) return Error("activity ID '" + e.code + "' already exists");
  if (e.preds.empty() && e.succs.empty()) return Error("fragnet needs at least one predecessor or successor");
  std::vector<ResolvedLink> links;
  for (int side = 0; side < 2; ++side)
    for (const wire::Link& l : side == 0 ? e.preds : e.succs) {
      auto index = find_activity_by_code(ctx, l.activity);
      if (!index) return index.take_error();
      auto kind = parse_relationship_kind(l.kind);
      if (!kind) return kind.take_error();
      links.push_back({*index, *kind, l.lag_days, side == 0});
    }
  // Ids for the activity and every link, taken before anything changes.
  if (!ctx.next_new_id || *ctx.next_new_id - std::numeric_limits<int64_t>::min() < static_cast<int64_t>(links.size()))
    return Error("no new id is left for a created relationship or activity");

  auto& acts = ctx.schedule->activities;
  // Links hold predecessors first, so with two predecessors and one successor, index 2 is the
  // first successor. It supplies the WBS and default calendar; without successors the first
  // predecessor does.
  const Activity& templ = acts[e.succs.empty() ? links.front().activity : links[e.preds.size()].activity];
  std::optional<int64_t> calendar = e.calendar_id;
  if (!calendar) calendar = templ.calendar_id;
  if (!calendar)
    for (const Project& p : ctx.schedule->projects)
      if (p.id == ctx.project_id) {
        calendar = p.default_calendar_id;
        break;
      }
  const double h = calendar_hours_for(ctx, calendar);
  // NaN needs its own test, since std::max would return it unchanged. NaN and negative durations
  // become 0, which makes a finish milestone below.
  const double days = std::isnan(e.duration_days) ? 0.0 : std::max(e.duration_days, 0.0);

  Activity a;
  a.id = *take_new_id(ctx);
  a.project_id = ctx.project_id;
  a.wbs_id = templ.wbs_id;
  a.calendar_id = calendar;
  a.code = code;
  a.name = e.name;
  a.original_duration_hrs = a.remaining_duration_hrs = days * h;
  a.kind = a.remaining_duration_hrs == 0.0 ? ActivityKind::FinishMilestone : ActivityKind::Task;
  a.status = ActivityStatus::NotStarted;
  const int64_t new_id = a.id;

  Applied out;
  out.affected.push_back(code);
  std::vector<Relationship> rels;
  for (const ResolvedLink& l : links) {
    const Activity& other = acts[l.activity];
    Relationship r;
    r.id = *take_new_id(ctx);
    r.kind = l.kind;
    r.project_id = r.predecessor_project_id = ctx.project_id;
    if (l.predecessor) {
      r.predecessor_id = other.id;
      r.successor_id = new_id;
      // Lag days convert on the predecessor's calendar: 2 days at 10 hours a day give 20 hours.
      r.lag_hrs = l.lag_days * calendar_hours_for(ctx, other.calendar_id);
    } else {
      r.predecessor_id = new_id;
      r.successor_id = other.id;
      r.lag_hrs = l.lag_days * h;
      out.affected.push_back(other.code);
    }
    rels.push_back(r);
  }
  // Appending may reallocate the vector and invalidate templ, so nothing reads it afterwards. The
  // index entry below relies on the activity being last.
  acts.push_back(std::move(a));
  for (Relationship& r : rels) append_relationship(ctx, std::move(r));
  ctx.code_index.insert_or_assign(code, acts.size() - 1);
  out.message = "inserted " + code + " '" + e.name + "' (" + days_text(e.duration_days) + ")";
  return out;
}

}  // namespace norvo::planning
