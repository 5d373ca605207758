/*
 * Finds the relationships that were deleted, modified or added between schedules A and B, and
 * reports each as a change on its successor. Both sides go into tables keyed by activity texts,
 * with A's activities first translated to their matches' B IDs, so a link survives a renamed
 * activity. The A table is walked first for deletions and modifications, then the B table for
 * additions, each in key order. Results are appended to the caller's list and added to its
 * counters; neither is reset here.
 */
#include "norvo/analytics/compare_relationships.hpp"

#include <cmath>
#include <map>
#include <utility>

#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

struct Link {
  const Relationship* relationship = nullptr;
  double hours_per_day = 8.0;
};

// Keyed by (predecessor text, successor text), compared by bytes.
using LinkTable = std::map<std::pair<std::string, std::string>, Link>;

// The result points into the map, so it holds only while that entry exists; null means the ID has
// no text.
const std::string* find_text(const std::unordered_map<int64_t, std::string>& map, int64_t id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

// An A activity in the common space: its match's B Activity ID, else its own A Activity ID.
const std::string* a_side_text(const RelationshipInputs& in, int64_t id) {
  // A matched activity whose B text is absent yields null and does not fall back to its A text, so
  // the caller drops the link.
  if (auto m = in.matches.find(id); m != in.matches.end()) return find_text(in.b_codes, m->second);
  return find_text(in.a_codes, id);
}

void push_change(const RelationshipInputs& in, std::vector<CompareChange>& changes, const std::string& predecessor,
                 const std::string& successor, std::string before, std::string after) {
  CompareChange c;
  c.category = "Relationship";
  c.activity_code = successor;
  // B's name wins; A's serves successors that B does not name.
  if (auto n = in.b_names.find(successor); n != in.b_names.end()) {
    c.activity_name = n->second;
  } else if (auto an = in.a_names.find(successor); an != in.a_names.end()) {
    c.activity_name = an->second;
  }
  c.field = "Predecessor " + predecessor;
  c.before = std::move(before);
  c.after = std::move(after);
  if (auto i = in.impacts.find(successor); i != in.impacts.end()) {
    c.finish_impact_days = i->second.finish_var_days;
    c.critical_in_b = i->second.b_critical;
  }
  changes.push_back(std::move(c));
}

std::string link_text(const Link& link) {
  return relationship_text(link.relationship->kind, link.relationship->lag_hrs, link.hours_per_day);
}

}  // namespace

// A zero lag is left out of the text. Otherwise hours become days with one decimal, so 12 h at 8 h
// a day gives 1.5; `hours_per_day` is the divisor and must not be zero.
std::string relationship_text(RelationshipKind kind, double lag_hrs, double hours_per_day) {
  std::string s(spelling(kind));
  if (lag_hrs != 0.0) {
    s.push_back(' ');
    append_signed_fixed_decimals(s, lag_hrs / hours_per_day, 1);
    s.push_back('d');
  }
  return s;
}

void compare_relationships(const RelationshipInputs& in, std::vector<CompareChange>& changes,
                           CompareSummary& summary) {
  LinkTable a_table;
  for (const Relationship& r : in.a.relationships) {
    if (!in.a_index.holds(r.successor_id)) continue;
    const std::string* pred = a_side_text(in, r.predecessor_id);
    if (!pred) continue;
    const std::string* succ = a_side_text(in, r.successor_id);
    if (!succ) continue;
    // Assignment replaces an earlier entry, so of several links between the same pair the last one
    // read is compared.
    a_table[{*pred, *succ}] = Link{&r, in.a_index.hours_per_day_of(r.predecessor_id)};
  }
  LinkTable b_table;
  for (const Relationship& r : in.b.relationships) {
    if (!in.b_index.holds(r.successor_id) || !in.b_index.holds(r.predecessor_id)) continue;
    const std::string* pred = find_text(in.b_codes, r.predecessor_id);
    const std::string* succ = find_text(in.b_codes, r.successor_id);
    if (!pred || !succ) continue;
    b_table[{*pred, *succ}] = Link{&r, in.b_index.hours_per_day_of(r.predecessor_id)};
  }

  for (const auto& [key, a_link] : a_table) {
    const auto found = b_table.find(key);
    if (found == b_table.end()) {
      summary.relationships_deleted += 1;
      push_change(in, changes, key.first, key.second, link_text(a_link), "(deleted)");
      continue;
    }
    const Relationship& ra = *a_link.relationship;
    const Relationship& rb = *found->second.relationship;
    // Lags are compared in hours, not in displayed days: 8 h against 8.005 h is unchanged, 8 h
    // against 8.5 h is modified.
    if (ra.kind == rb.kind && std::fabs(ra.lag_hrs - rb.lag_hrs) <= 0.01) continue;
    summary.relationships_modified += 1;
    push_change(in, changes, key.first, key.second, link_text(a_link), link_text(found->second));
  }
  // Pairs present in both tables were settled above. A link moved to another predecessor has a new
  // key, so it shows as one deletion and one addition.
  for (const auto& [key, b_link] : b_table) {
    if (a_table.contains(key)) continue;
    summary.relationships_added += 1;
    push_change(in, changes, key.first, key.second, "(none)", link_text(b_link));
  }
}

}  // namespace norvo::analytics
