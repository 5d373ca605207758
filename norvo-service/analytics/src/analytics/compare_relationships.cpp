#include "norvo/analytics/compare_relationships.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "analytics/position_groups.hpp"
#include "norvo/text/number.hpp"

namespace norvo::analytics {

namespace {

// The first bytes of a text as numbers that order as the text does (shorter texts padded with zero
// bytes, which order first) and its length: texts that fit whole are sorted and told apart without
// reading them again, which for Activity IDs and GUIDs is all of them.
struct TextKey {
  static constexpr std::size_t kWords = 3, kBytes = 8 * kWords;
  uint64_t words[kWords] = {};
  uint32_t size = 0;
  uint32_t owner = 0;

  bool whole() const { return size <= kBytes; }
};

TextKey text_key(std::string_view text, uint32_t owner) {
  TextKey key;
  key.size = static_cast<uint32_t>(std::min<std::size_t>(text.size(), UINT32_MAX));
  key.owner = owner;
  unsigned char bytes[TextKey::kBytes] = {};
  std::memcpy(bytes, text.data(), std::min(text.size(), TextKey::kBytes));
  for (std::size_t w = 0; w < TextKey::kWords; ++w) {
    uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) word = word << 8 | bytes[8 * w + i];
    key.words[w] = word;
  }
  return key;
}

// -1, 0 or 1 as x orders before, with or after y; `text` reads a long text in full.
template <class Text>
int compare_keys(const TextKey& x, const TextKey& y, const Text& text) {
  for (std::size_t w = 0; w < TextKey::kWords; ++w) {
    if (x.words[w] != y.words[w]) return x.words[w] < y.words[w] ? -1 : 1;
  }
  if (x.whole() && y.whole()) return x.size == y.size ? 0 : (x.size < y.size ? -1 : 1);
  const int c = text(x.owner).compare(text(y.owner));
  return c == 0 ? 0 : (c < 0 ? -1 : 1);
}

// The keys in the order of their first words: a least significant digit first radix sort, which skips
// the digits that all keys share. The keys move whole, so that what follows reads them in sequence.
void sort_by_first_word(std::vector<TextKey>& keys) {
  constexpr int kBits = 11, kDigits = (64 + kBits - 1) / kBits;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  auto digit = [](uint64_t word, int d) { return static_cast<std::size_t>((word >> (d * kBits)) & (kBuckets - 1)); };
  if (keys.empty()) return;
  std::vector<uint32_t> counts(kDigits * kBuckets, 0);
  for (const TextKey& k : keys)
    for (int d = 0; d < kDigits; ++d) counts[d * kBuckets + digit(k.words[0], d)] += 1;
  std::vector<TextKey> spare(keys.size());
  for (int d = 0; d < kDigits; ++d) {
    uint32_t* count = counts.data() + d * kBuckets;
    if (count[digit(keys[0].words[0], d)] == keys.size()) continue;  // one digit for all
    uint32_t sum = 0;
    for (std::size_t v = 0; v < kBuckets; ++v) sum += std::exchange(count[v], sum);
    for (const TextKey& k : keys) spare[count[digit(k.words[0], d)]++] = k;
    keys.swap(spare);
  }
}

// One link of a version's table. Its key is (predecessor rank, successor rank) in the common space of
// Activity IDs, so that it compares as one integer and orders exactly as the texts would.
// The link's kind and lag travel with it, so that the sorted links are compared without reaching back
// into the schedule.
struct Link {
  uint64_t key = 0;
  double lag_hrs = 0.0;
  double hours_per_day = 8.0;
  RelationshipKind kind = RelationshipKind::FS;
  uint32_t predecessor() const { return static_cast<uint32_t>(key >> 32); }
  uint32_t successor() const { return static_cast<uint32_t>(key); }
};

uint64_t link_key(uint32_t predecessor, uint32_t successor) { return uint64_t{predecessor} << 32 | successor; }

// Stable counting sort of the links by one half of their key, each half a rank below `ranks`.
void sort_by_half(std::vector<Link>& links, std::size_t ranks, bool predecessor) {
  auto half = [&](std::size_t i) { return predecessor ? links[i].predecessor() : links[i].successor(); };
  links = group_by_position<Link>(links.size(), ranks, half, [&](std::size_t i) { return links[i]; }).items;
}

// The links in key order, one per key: of links with one key, the later in schedule order stands.
void settle(std::vector<Link>& links, std::size_t ranks) {
  sort_by_half(links, ranks, false);
  sort_by_half(links, ranks, true);
  std::size_t out = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (i + 1 < links.size() && links[i].key == links[i + 1].key) continue;
    links[out++] = links[i];
  }
  links.resize(out);
}

// By A position, the rank that names the activity in links: its match's B Activity ID (that of the B
// activity that holds the match's id) when it has a match, else its own Activity ID.
std::vector<uint32_t> a_link_ranks(const RelationshipInputs& in) {
  std::vector<uint32_t> ranks(in.a_match.size());
  for (std::size_t p = 0; p < ranks.size(); ++p) {
    const uint32_t match = in.a_match[p];
    ranks[p] = match == kNoPosition ? in.codes.a[p] : in.b_id_codes[match];
  }
  return ranks;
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
  c.field += in.codes.text(predecessor);
  c.before = std::move(before);
  c.after = std::move(after);
  const RowImpact& impact = in.impacts[successor];
  c.finish_impact_days = impact.finish_var_days;
  c.critical_in_b = impact.b_critical;
  c.activity_code = std::string(in.codes.text(successor));
  changes.push_back(std::move(c));
}

std::string link_text(const Link& link) { return relationship_text(link.kind, link.lag_hrs, link.hours_per_day); }

}  // namespace

std::string_view TextRanks::text(uint32_t rank) const {
  const uint32_t owner = first_[rank];
  const VersionIndex& side = (owner & kInB) ? *b_index_ : *a_index_;
  return *text_(*side.activities[owner & ~kInB]);
}

TextRanks rank_texts(const VersionIndex& a, const VersionIndex& b, ActivityText text) {
  TextRanks ranks;
  ranks.a_index_ = &a;
  ranks.b_index_ = &b;
  ranks.text_ = text;
  ranks.a.assign(a.activities.size(), kNoPosition);
  ranks.b.assign(b.activities.size(), kNoPosition);
  std::vector<TextKey> keys;
  keys.reserve(a.activities.size() + b.activities.size());
  for (std::size_t p = 0; p < a.activities.size(); ++p) {
    if (const std::string* t = text(*a.activities[p])) keys.push_back(text_key(*t, static_cast<uint32_t>(p)));
  }
  for (std::size_t p = 0; p < b.activities.size(); ++p) {
    if (const std::string* t = text(*b.activities[p]))
      keys.push_back(text_key(*t, static_cast<uint32_t>(p) | TextRanks::kInB));
  }
  auto owner_text = [&](uint32_t owner) -> std::string_view {
    const VersionIndex& side = (owner & TextRanks::kInB) ? b : a;
    return *text(*side.activities[owner & ~TextRanks::kInB]);
  };
  // By the first eight bytes, digit by digit, then each run that shares them by the whole key.
  sort_by_first_word(keys);
  auto less = [&](const TextKey& x, const TextKey& y) { return compare_keys(x, y, owner_text) < 0; };
  for (auto run = keys.begin(); run != keys.end();) {
    auto end = run + 1;
    while (end != keys.end() && end->words[0] == run->words[0]) ++end;
    if (end - run > 1) std::sort(run, end, less);
    run = end;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const TextKey& k = keys[i];
    if (i == 0 || compare_keys(keys[i - 1], k, owner_text) != 0) ranks.first_.push_back(k.owner);
    const uint32_t rank = static_cast<uint32_t>(ranks.first_.size() - 1);
    if (k.owner & TextRanks::kInB) {
      ranks.b[k.owner & ~TextRanks::kInB] = rank;
    } else {
      ranks.a[k.owner] = rank;
    }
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

void compare_relationships(const RelationshipInputs& in, std::vector<CompareChange>& changes, CompareSummary& summary) {
  const std::size_t ranks = in.codes.size();
  const std::vector<uint32_t> a_ranks = a_link_ranks(in);
  std::vector<Link> a_links;
  a_links.reserve(in.a.relationships.size());
  for (const Relationship& r : in.a.relationships) {
    const auto succ = in.a_index.slot(r.successor_id);
    if (!succ) continue;
    const auto pred = in.a_index.slot(r.predecessor_id);
    if (!pred) continue;  // links from other projects are not compared
    a_links.push_back(
        Link{link_key(a_ranks[*pred], a_ranks[*succ]), r.lag_hrs, in.a_index.hours_per_day[*pred], r.kind});
  }
  std::vector<Link> b_links;
  b_links.reserve(in.b.relationships.size());
  for (const Relationship& r : in.b.relationships) {
    const auto succ = in.b_index.slot(r.successor_id);
    const auto pred = in.b_index.slot(r.predecessor_id);
    if (!succ || !pred) continue;
    b_links.push_back(
        Link{link_key(in.b_id_codes[*pred], in.b_id_codes[*succ]), r.lag_hrs, in.b_index.hours_per_day[*pred], r.kind});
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
    const Link& b_link = b_links[j];
    if (a_link.kind == b_link.kind && std::fabs(a_link.lag_hrs - b_link.lag_hrs) <= 0.01) continue;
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
