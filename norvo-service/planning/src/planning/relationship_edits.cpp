// The logic operations: add, delete and modify relationships between two activities of the project.
#include "edit_context.hpp"

namespace norvo::planning {

namespace {

// Both pointers lead into the schedule's activity vector, so they hold only as long as that vector
// does not grow or shrink.
struct Pair {
  Activity* pred;
  Activity* succ;
};

Result<Pair> find_pair(EditContext& ctx, std::string_view pred, std::string_view succ) {
  auto p = find_activity_by_code(ctx, pred);
  if (!p) return p.take_error();
  auto s = find_activity_by_code(ctx, succ);
  if (!s) return s.take_error();
  return Pair{&ctx.schedule->activities[*p], &ctx.schedule->activities[*s]};
}

std::string arrow(std::string_view a, std::string_view b) { return std::string(a) + " \u2192 " + std::string(b); }

}  // namespace

Result<Applied> apply_add_relationship(EditContext& ctx, const wire::AddRelationshipEdit& e) {
  auto pair = find_pair(ctx, e.pred, e.succ);
  if (!pair) return pair.take_error();
  // Both pointers come from the same vector, so equal addresses mean the same activity even if the
  // two codes were written differently.
  if (pair->pred == pair->succ) return Error("an activity cannot be its own predecessor");
  auto kind = parse_relationship_kind(e.kind);
  if (!kind) return kind.take_error();
  // Two activities may be linked more than once as long as the kinds differ: an SS can join an
  // existing FS, but a second FS is refused.
  for (std::size_t i : relationships_between(ctx, pair->pred->id, pair->succ->id))
    if (ctx.schedule->relationships[i].kind == *kind)
      return Error(arrow(e.pred, e.succ) + " " + e.kind + " already exists");
  // The id is taken only after the checks above, so a refused edit does not use one up.
  auto id = take_new_id(ctx);
  if (!id) return id.take_error();
  Relationship rel;
  rel.id = *id;
  rel.predecessor_id = pair->pred->id;
  rel.successor_id = pair->succ->id;
  rel.project_id = ctx.project_id;
  rel.predecessor_project_id = ctx.project_id;
  rel.kind = *kind;
  // Lag is stored in hours, and the predecessor's calendar sets the length of a day: 2 days is 16
  // h on an eight-hour calendar and 20 h on a ten-hour one.
  rel.lag_hrs = e.lag_days * calendar_hours_for(ctx, pair->pred->calendar_id);
  std::string message = "added " + arrow(pair->pred->code, pair->succ->code) + " " + std::string(spelling(*kind)) +
                        " lag " + days_text(e.lag_days);
  std::string succ_code = pair->succ->code;
  append_relationship(ctx, std::move(rel));
  return Applied{std::move(message), {std::move(succ_code)}};
}

Result<Applied> apply_delete_relationship(EditContext& ctx, const wire::DeleteRelationshipEdit& e) {
  auto pair = find_pair(ctx, e.pred, e.succ);
  if (!pair) return pair.take_error();
  const auto found = relationships_between(ctx, pair->pred->id, pair->succ->id);
  if (found.empty()) return Error("no relationship " + arrow(e.pred, e.succ));
  // The edit names no kind, so all links from the predecessor to the successor go. The indices
  // were collected before the first removal, so the loop depends on each removal leaving those
  // still to come valid.
  for (std::size_t i : found) remove_relationship(ctx, i);
  return Applied{"deleted " + arrow(pair->pred->code, pair->succ->code), {pair->succ->code}};
}

Result<Applied> apply_modify_relationship(EditContext& ctx, const wire::ModifyRelationshipEdit& e) {
  auto pair = find_pair(ctx, e.pred, e.succ);
  if (!pair) return pair.take_error();
  const double h = calendar_hours_for(ctx, pair->pred->calendar_id);
  std::optional<RelationshipKind> kind;
  // An empty kind is treated like a missing one and leaves the type as it is. Parsing happens
  // before the loop, so a bad kind changes nothing.
  if (e.kind && !e.kind->empty()) {
    auto parsed = parse_relationship_kind(*e.kind);
    if (!parsed) return parsed.take_error();
    kind = *parsed;
  }
  const auto found = relationships_between(ctx, pair->pred->id, pair->succ->id);
  if (found.empty()) return Error("no relationship " + arrow(e.pred, e.succ));
  // Applies to each link between the pair, and only the fields given in the edit are overwritten.
  for (std::size_t i : found) {
    Relationship& r = ctx.schedule->relationships[i];
    if (kind) r.kind = *kind;
    if (e.lag_days) r.lag_hrs = *e.lag_days * h;
  }
  std::string message = arrow(pair->pred->code, pair->succ->code);
  if (kind) message += " type " + std::string(spelling(*kind));
  if (e.lag_days) message += " lag " + days_text(*e.lag_days);
  return Applied{std::move(message), {pair->succ->code}};
}

}  // namespace norvo::planning
