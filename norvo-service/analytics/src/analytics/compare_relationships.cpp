#include "norvo/analytics/compare_relationships.hpp"

#include <cmath>
#include <algorithm>
#include <string_view>

#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

// One link of a version's table. Its key is (predecessor text, successor text) in the common space of
// Activity IDs; each text is replaced by its rank among all texts in byte order, so that the key
// compares as one integer and orders exactly as the texts would.
struct Link {
  uint64_t key = 0;
  const Relationship* relationship = nullptr;
  double hours_per_day = 8.0;
  uint32_t predecessor() const { return static_cast<uint32_t>(key >> 32); }
  uint32_t successor() const { return static_cast<uint32_t>(key); }
};

uint64_t link_key(uint32_t predecessor, uint32_t successor) { return uint64_t{predecessor} << 32 | successor; }

// The links in key order, one per key: of links with one key, the later in schedule order stands.
void settle(std::vector<Link>& links) {
  std::stable_sort(links.begin(), links.end(), [](const Link& x, const Link& y) { return x.key < y.key; });
  std::size_t out = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i + 1 < links.size() && links[i].key == links[i + 1].key) continue;
    links[out++] = links[i];
  }
  links.resize(out);
}

// The texts of the common space in byte order, and the rank of every activity of each side in it.
struct TextSpace {
  std::vector<std::string_view> texts;
  std::unordered_map<int64_t, uint32_t> a_rank;  // A's project activities
  std::unordered_map<int64_t, uint32_t> b_rank;  // B's project activities

  explicit TextSpace(const RelationshipInputs& in) {
    texts.reserve(in.a_codes.size() + in.b_codes.size());
    for (const auto& [id, code] : in.b_codes) texts.push_back(code);
    for (const auto& [id, code] : in.a_codes)
      if (!in.matches.contains(id)) texts.push_back(code);
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    auto rank = [this](std::string_view text) {
      return static_cast<uint32_t>(std::lower_bound(texts.begin(), texts.end(), text) - texts.begin());
    };
    b_rank.reserve(in.b_codes.size());
    for (const auto& [id, code] : in.b_codes) b_rank[id] = rank(code);
    a_rank.reserve(in.a_codes.size());
    // An A activity with a match is named by its match's B Activity ID, any other by its own.
    for (const auto& [id, code] : in.a_codes) {
      const auto m = in.matches.find(id);
      a_rank[id] = m == in.matches.end() ? rank(code) : b_rank.at(m->second);
    }
  }
};

const uint32_t* find_rank(const std::unordered_map<int64_t, uint32_t>& ranks, int64_t id) {
  const auto it = ranks.find(id);
  return it == ranks.end() ? nullptr : &it->second;
}

void push_change(const RelationshipInputs& in, std::vector<CompareChange>& changes, std::string_view predecessor,
                 std::string_view successor, std::string before, std::string after) {
  CompareChange c;
  c.category = "Relationship";
  if (auto n = in.b_names.find(successor); n != in.b_names.end()) {
    c.activity_name = n->second;
  } else if (auto an = in.a_names.find(successor); an != in.a_names.end()) {
    c.activity_name = an->second;
  }
  c.field = "Predecessor ";
  c.field += predecessor;
  c.before = std::move(before);
  c.after = std::move(after);
  if (auto i = in.impacts.find(successor); i != in.impacts.end()) {
    c.finish_impact_days = i->second.finish_var_days;
    c.critical_in_b = i->second.b_critical;
  }
  c.activity_code = std::string(successor);
  changes.push_back(std::move(c));
}

std::string link_text(const Link& link) {
  return relationship_text(link.relationship->kind, link.relationship->lag_hrs, link.hours_per_day);
}

}  // namespace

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
  const TextSpace space(in);
  std::vector<Link> a_links;
  a_links.reserve(in.a.relationships.size());
  for (const Relationship& r : in.a.relationships) {
    const uint32_t* succ = find_rank(space.a_rank, r.successor_id);
    if (!succ) continue;
    const uint32_t* pred = find_rank(space.a_rank, r.predecessor_id);
    if (!pred) continue;  // links from other projects are not compared
    a_links.push_back(Link{link_key(*pred, *succ), &r, in.a_index.hours_per_day_of(r.predecessor_id)});
  }
  std::vector<Link> b_links;
  b_links.reserve(in.b.relationships.size());
  for (const Relationship& r : in.b.relationships) {
    const uint32_t* succ = find_rank(space.b_rank, r.successor_id);
    const uint32_t* pred = find_rank(space.b_rank, r.predecessor_id);
    if (!succ || !pred) continue;
    b_links.push_back(Link{link_key(*pred, *succ), &r, in.b_index.hours_per_day_of(r.predecessor_id)});
  }
  settle(a_links);
  settle(b_links);
  auto push = [&](const Link& link, std::string before, std::string after) {
    push_change(in, changes, space.texts[link.predecessor()], space.texts[link.successor()], std::move(before),
                std::move(after));
  };

  // Modified and deleted links in A's key order, then added ones in B's.
  std::vector<bool> b_in_a(b_links.size(), false);
  std::size_t j = 0;
  for (const Link& a_link : a_links) {
    while (j < b_links.size() && b_links[j].key < a_link.key) ++j;
    if (j == b_links.size() || b_links[j].key != a_link.key) {
      summary.relationships_deleted += 1;
      push(a_link, link_text(a_link), "(deleted)");
      continue;
    }
    b_in_a[j] = true;
    const Relationship& ra = *a_link.relationship;
    const Relationship& rb = *b_links[j].relationship;
    if (ra.kind == rb.kind && std::fabs(ra.lag_hrs - rb.lag_hrs) <= 0.01) continue;
    summary.relationships_modified += 1;
    push(a_link, link_text(a_link), link_text(b_links[j]));
  }
  for (std::size_t k = 0; k < b_links.size(); ++k) {
    if (b_in_a[k]) continue;
    summary.relationships_added += 1;
    push(b_links[k], "(none)", link_text(b_links[k]));
  }
}

}  // namespace norvo::analytics
