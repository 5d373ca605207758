/*
 * Keeps lookup tables over a schedule while a list of edits is applied to it, and hands out ids
 * for what the edits create. The tables hold positions in the schedule's vectors, so the schedule
 * must outlive the context and the tables must follow any change to those vectors. Relationships
 * are only marked when removed, which keeps positions valid until the final sweep compacts the
 * list.
 */
#include "edit_context.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::planning {

EditContext make_edit_context(Schedule& schedule, int64_t project_id) {
  EditContext ctx;
  ctx.schedule = &schedule;
  ctx.project_id = project_id;
  ctx.calendar_hours = analytics::calendar_hours_per_day(schedule);
  for (const Project& p : schedule.projects) {
    if (p.id != project_id) continue;
    if (p.default_calendar_id)
      if (auto it = ctx.calendar_hours.find(*p.default_calendar_id); it != ctx.calendar_hours.end())
        ctx.default_hours_per_day = it->second;
    break;
  }
  build_code_index(ctx);
  // New ids run downwards from below the lowest id in use, starting from 0 at most, so they are
  // negative and cannot clash. If the lowest is -3 the next is -4; if all are positive it is -1.
  int64_t least = 0;
  for (const Activity& a : schedule.activities) least = std::min(least, a.id);
  for (const Relationship& r : schedule.relationships) least = std::min(least, r.id);
  // Subtracting from the smallest value would overflow, so the next id is then left unset and
  // take_new_id fails.
  if (least > std::numeric_limits<int64_t>::min()) ctx.next_new_id = least - 1;
  for (std::size_t i = 0; i < schedule.calendars.size(); ++i) ctx.calendar_index.emplace(schedule.calendars[i].id, i);
  return ctx;
}

// Clears first, so it can be run again after activities or their codes change.
void build_code_index(EditContext& ctx) {
  ctx.code_index.clear();
  const auto& acts = ctx.schedule->activities;
  for (std::size_t i = 0; i < acts.size(); ++i)
    if (acts[i].project_id == ctx.project_id) ctx.code_index.insert_or_assign(acts[i].code, i);
}

double calendar_hours_for(const EditContext& ctx, std::optional<int64_t> calendar_id) {
  if (calendar_id)
    if (auto it = ctx.calendar_hours.find(*calendar_id); it != ctx.calendar_hours.end()) return it->second;
  return ctx.default_hours_per_day;
}

Result<std::size_t> find_activity_by_code(const EditContext& ctx, std::string_view text) {
  auto it = ctx.code_index.find(std::string(trim_white_space(text)));
  if (it == ctx.code_index.end()) return Error("activity '" + std::string(text) + "' not found");
  return it->second;
}

// Ignores ASCII case and outer white space, and strips the prefix however often it repeats. The
// position in the spellings table becomes the enum value, so the two must keep the same order.
Result<RelationshipKind> parse_relationship_kind(std::string_view text) {
  std::string t(trim_white_space(text));
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string_view rest = t;
  while (rest.starts_with("PR_")) rest.remove_prefix(3);
  for (std::size_t i = 0; i < kRelationshipKindSpellings.size(); ++i)
    if (rest == kRelationshipKindSpellings[i]) return static_cast<RelationshipKind>(i);
  return Error("unknown relationship type '" + std::string(rest) + "'");
}

Result<int64_t> take_new_id(EditContext& ctx) {
  if (!ctx.next_new_id) return Error("no new id is left for a created relationship or activity");
  const int64_t id = *ctx.next_new_id;
  // The smallest value is still handed out; only the step below it would overflow.
  if (id == std::numeric_limits<int64_t>::min())
    ctx.next_new_id.reset();
  else
    ctx.next_new_id = id - 1;
  return id;
}

// The pointer goes into the calendar vector, so adding a calendar can invalidate it.
Result<Calendar*> find_calendar(EditContext& ctx, int64_t id) {
  auto it = ctx.calendar_index.find(id);
  if (it == ctx.calendar_index.end()) return Error("calendar " + int_text(id) + " not found");
  return &ctx.schedule->calendars[it->second];
}

namespace {

void build_pairs(EditContext& ctx) {
  if (ctx.pairs_built) return;
  const auto& rels = ctx.schedule->relationships;
  ctx.pairs.reserve(rels.size());
  for (std::size_t i = 0; i < rels.size(); ++i) ctx.pairs[{rels[i].predecessor_id, rels[i].successor_id}].push_back(i);
  ctx.removed.assign(rels.size(), false);
  ctx.pairs_built = true;
}

}  // namespace

std::vector<std::size_t> relationships_between(EditContext& ctx, int64_t pred_id, int64_t succ_id) {
  build_pairs(ctx);
  auto it = ctx.pairs.find({pred_id, succ_id});
  if (it == ctx.pairs.end()) return {};
  std::vector<std::size_t> out;
  for (std::size_t i : it->second)
    if (!ctx.removed[i]) out.push_back(i);
  return out;
}

void append_relationship(EditContext& ctx, Relationship rel) {
  auto& rels = ctx.schedule->relationships;
  if (ctx.pairs_built) {
    // The position is taken before the push below, when the size is still the new element's index.
    // If the pairs are not built yet, the later build picks it up.
    ctx.pairs[{rel.predecessor_id, rel.successor_id}].push_back(rels.size());
    ctx.removed.push_back(false);
  }
  rels.push_back(std::move(rel));
}

void remove_relationship(EditContext& ctx, std::size_t index) {
  // The marks are sized by this build, so it must come before the write.
  build_pairs(ctx);
  ctx.removed[index] = true;
}

void sweep_removed_relationships(EditContext& ctx) {
  if (!ctx.pairs_built) return;
  if (std::find(ctx.removed.begin(), ctx.removed.end(), true) == ctx.removed.end()) return;
  auto& rels = ctx.schedule->relationships;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < rels.size(); ++i)
    if (!ctx.removed[i]) {
      if (keep != i) rels[keep] = std::move(rels[i]);
      ++keep;
    }
  rels.resize(keep);
  // The sweep shifts positions, so the pairs and marks are dropped and built again on next use.
  // Indices obtained earlier are no longer valid.
  ctx.pairs.clear();
  ctx.removed.clear();
  ctx.pairs_built = false;
}

std::string shortest_text(double value) {
  if (value == 0.0) value = 0.0;  // -0 reads as 0
  return plain_number_text(value);
}

std::string days_text(double days) {
  // 2.25 becomes 22.5, then 23, and reads 2.3d.
  double r = std::round(days * 10.0) / 10.0;  // std::round takes halves away from zero
  // Multiplying a huge value by ten can overflow to infinity; the unrounded value is used then.
  if (!std::isfinite(r)) r = days;
  return shortest_text(r) + "d";
}

// Activities without a calendar of their own are not listed, even if this one is the project
// default.
std::vector<std::string> codes_on_calendar(const EditContext& ctx, int64_t calendar_id) {
  std::vector<std::string> out;
  for (const Activity& a : ctx.schedule->activities)
    if (a.project_id == ctx.project_id && a.calendar_id == calendar_id) out.push_back(a.code);
  return out;
}

}  // namespace norvo::planning
