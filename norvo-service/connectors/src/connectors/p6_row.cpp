// The compact row of the P6 object set.
#include <algorithm>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

std::pair<std::size_t, bool> P6Row::find(std::string_view key) const {
  // Sources mostly give the fields in key order: a key past the last one is found with one look.
  if (entries_.empty() || key_of(entries_.back()) < key) return {entries_.size(), false};
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [&](const Entry& e, std::string_view k) { return key_of(e) < k; });
  const auto pos = static_cast<std::size_t>(it - entries_.begin());
  return {pos, it != entries_.end() && key_of(*it) == key};
}

P6Row::Entry P6Row::store(std::string_view key, std::string_view value) {
  const auto at = static_cast<uint32_t>(text_.size());
  text_.append(key).append(value);
  return Entry{at, at + static_cast<uint32_t>(key.size()), static_cast<uint32_t>(key.size()),
               static_cast<uint32_t>(value.size())};
}

std::optional<std::string_view> P6Row::get(std::string_view key) const {
  const auto [pos, found] = find(key);
  if (!found) return std::nullopt;
  return value_of(entries_[pos]);
}

std::string_view P6Row::trimmed(std::string_view key) const {
  return trim_white_space(get(key).value_or(std::string_view()));
}

bool P6Row::insert(std::string_view key, std::string_view value) {
  // A key past the last one, the usual case, is appended without a search.
  if (entries_.empty() || key_of(entries_.back()) < key) {
    entries_.push_back(store(key, value));
    return true;
  }
  const auto [pos, found] = find(key);
  if (found) return false;
  const Entry e = store(key, value);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(pos), e);
  return true;
}

void P6Row::assign(std::string_view key, std::string_view value) {
  const auto [pos, found] = find(key);
  if (!found) {
    insert(key, value);
    return;
  }
  Entry& e = entries_[pos];
  e.value = static_cast<uint32_t>(text_.size());
  e.value_size = static_cast<uint32_t>(value.size());
  text_.append(value);
}

std::vector<std::pair<std::string_view, std::string_view>> P6Row::entries() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.emplace_back(key_of(e), value_of(e));
  return out;
}

}  // namespace norvo::connectors
