#include "norvo/analytics/compare_relationships.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

// The first eight bytes of a text as one number that orders as the text does (shorter texts padded
// with zero bytes, which order first), so that most comparisons of a sort never read the text.
uint64_t text_prefix(std::string_view text) {
  uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(text.size(), 8);
  for (std::size_t i = 0; i < n; ++i) prefix |= uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  return prefix;
}

// One link of a version's table. Its key is (predecessor rank, successor rank) in the common space of
// Activity IDs, so that it compares as one integer and orders exactly as the texts would.
struct Link {
  uint64_t key = 0;
  const Relationship* relationship = nullptr;
  double hours_per_day = 8.0;
  uint32_t predecessor() const { return static_cast<uint32_t>(key >> 32); }
  uint32_t successor() const { return static_cast<uint32_t>(key); }
};

uint64_t link_key(uint32_t predecessor, uint32_t successor) { return uint64_t{predecessor} << 32 | successor; }

// Stable counting sort of the links by one half of their key, each half a rank below `ranks`.
void sort_by_half(std::vector<Link>& links, std::vector<Link>& spare, std::size_t ranks, bool predecessor) {
  std::vector<uint32_t> begin(ranks + 1, 0);
  auto half = [predecessor](const Link& l) { return predecessor ? l.predecessor() : l.successor(); };
  for (const Link& l : links) begin[half(l) + 1] += 1;
  for (std::size_t r = 0; r < ranks; ++r) begin[r + 1] += begin[r];
  spare.resize(links.size());
  for (const Link& l : links) spare[begin[half(l)]++] = l;
  links.swap(spare);
}

// The links in key order, one per key: of links with one key, the later in schedule order stands.
void settle(std::vector<Link>& links, std::size_t ranks) {
  std::vector<Link> spare;
  sort_by_half(links, spare, ranks, false);
  sort_by_half(links, spare, ranks, true);
  std::size_t out = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i + 1 < links.size() && links[i].key == links[i + 1].key) continue;
    links[out++] = links[i];
  }
  links.resize(out);
}

// The rank that names the activity at an A position in links: its match's B Activity ID when it has a
// match, else its own.
uint32_t a_link_rank(const RelationshipInputs& in, uint32_t position) {
  const uint32_t match = in.a_match[position];
  if (match == kNoPosition) return in.codes.a[position];
  return in.codes.b[*in.b_index.slot(in.b_index.activities[match]->id)];
}

void push_change(const RelationshipInputs& in, std::vector<CompareChange>& changes, uint32_t predecessor,
                 uint32_t successor, std::string before, std::string after) {
  CompareChange c;
  c.category = "Relationship";
  if (const std::string* name = in.b_names[successor]) {
    c.activity_name = *name;
  } else if (const std::string* a_name = in.a_names[successor]) {
    c.activity_name = *a_name;
  }
  c.field = "Predecessor ";
  c.field += in.codes.texts[predecessor];
  c.before = std::move(before);
  c.after = std::move(after);
  const RowImpact& impact = in.impacts[successor];
  c.finish_impact_days = impact.finish_var_days;
  c.critical_in_b = impact.b_critical;
  c.activity_code = std::string(in.codes.texts[successor]);
  changes.push_back(std::move(c));
}

std::string link_text(const Link& link) {
  return relationship_text(link.relationship->kind, link.relationship->lag_hrs, link.hours_per_day);
}

}  // namespace

TextRanks rank_texts(const VersionIndex& a, const VersionIndex& b, ActivityText text) {
  struct Entry {
    uint64_t prefix;
    std::string_view text;
    uint32_t position;
    bool in_b;
  };
  std::vector<Entry> entries;
  entries.reserve(a.activities.size() + b.activities.size());
  TextRanks ranks;
  ranks.a.assign(a.activities.size(), kNoPosition);
  ranks.b.assign(b.activities.size(), kNoPosition);
  for (const auto* side : {&a, &b}) {
    for (std::size_t p = 0; p < side->activities.size(); ++p) {
      if (const std::string* t = text(*side->activities[p]))
        entries.push_back(Entry{text_prefix(*t), *t, static_cast<uint32_t>(p), side == &b});
    }
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    if (x.prefix != y.prefix) return x.prefix < y.prefix;
    return x.text < y.text;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (i == 0 || e.prefix != entries[i - 1].prefix || e.text != entries[i - 1].text) ranks.texts.push_back(e.text);
    (e.in_b ? ranks.b : ranks.a)[e.position] = static_cast<uint32_t>(ranks.texts.size() - 1);
  }
  return ranks;
}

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
  const std::size_t ranks = in.codes.texts.size();
  std::vector<Link> a_links;
  a_links.reserve(in.a.relationships.size());
  for (const Relationship& r : in.a.relationships) {
    const auto succ = in.a_index.slot(r.successor_id);
    if (!succ) continue;
    const auto pred = in.a_index.slot(r.predecessor_id);
    if (!pred) continue;  // links from other projects are not compared
    a_links.push_back(
        Link{link_key(a_link_rank(in, *pred), a_link_rank(in, *succ)), &r, in.a_index.hours_per_day[*pred]});
  }
  std::vector<Link> b_links;
  b_links.reserve(in.b.relationships.size());
  for (const Relationship& r : in.b.relationships) {
    const auto succ = in.b_index.slot(r.successor_id);
    const auto pred = in.b_index.slot(r.predecessor_id);
    if (!succ || !pred) continue;
    b_links.push_back(Link{link_key(in.codes.b[*pred], in.codes.b[*succ]), &r, in.b_index.hours_per_day[*pred]});
  }
  settle(a_links, ranks);
  settle(b_links, ranks);
  auto push = [&](const Link& link, std::string before, std::string after) {
    push_change(in, changes, link.predecessor(), link.successor(), std::move(before), std::move(after));
  };

  // Modified and deleted links in A's key order, then added ones in B's.
  std::vector<uint8_t> b_in_a(b_links.size(), 0);
  std::size_t j = 0;
  for (const Link& a_link : a_links) {
    while (j < b_links.size() && b_links[j].key < a_link.key) ++j;
    if (j == b_links.size() || b_links[j].key != a_link.key) {
      summary.relationships_deleted += 1;
      push(a_link, link_text(a_link), "(deleted)");
      continue;
    }
    b_in_a[j] = 1;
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
