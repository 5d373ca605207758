// The compact row of the P6 object set.
#include <algorithm>

#include "connectors/p6_row_keys.hpp"
#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

std::pair<std::size_t, bool> P6Row::find(std::string_view key) const {
  // Sources mostly give the fields in key order: a key past the last one is found with one look.
  if (size_ == 0 || key_less(key_of(entry(size_ - 1)), key)) return {size_, false};
  std::size_t low = 0, high = size_;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (key_less(key_of(entry(mid)), key))
      low = mid + 1;
    else
      high = mid;
  }
  return {low, low < size_ && same_key(key_of(entry(low)), key)};
}

void P6Row::make_room(std::size_t entries) {
  if (entries <= room_) return;
  const std::size_t old_head = head_bytes();
  block_.insert(old_head, (entries - room_) * sizeof(Entry), '\0');
  room_ = static_cast<uint32_t>(entries);
}

void P6Row::reserve(std::size_t entries, std::size_t text_bytes) {
  const std::size_t head = std::max<std::size_t>(entries, room_) * sizeof(Entry);
  block_.reserve(head + std::max(text_bytes, this->text_bytes()));
  make_room(entries);
}

P6Row::Entry P6Row::store(std::string_view key, std::string_view value) {
  const auto at = static_cast<uint32_t>(text_bytes());
  block_.append(key).append(value);
  return Entry{at, at + static_cast<uint32_t>(key.size()), static_cast<uint32_t>(key.size()),
               static_cast<uint32_t>(value.size())};
}

std::optional<std::string_view> P6Row::get(std::string_view key) const {
  const auto [pos, found] = find(key);
  if (!found) return std::nullopt;
  return value_of(entry(pos));
}

std::string_view P6Row::trimmed(std::string_view key) const {
  return trim_white_space(get(key).value_or(std::string_view()));
}

bool P6Row::insert(std::string_view key, std::string_view value) {
  // A key past the last one, the usual case, is appended without a search.
  std::size_t pos = size_;
  if (size_ > 0 && !key_less(key_of(entry(size_ - 1)), key)) {
    const auto [at, found] = find(key);
    if (found) return false;
    pos = at;
  }
  if (size_ == room_) make_room(std::max<std::size_t>(4, 2 * std::size_t{room_}));
  const Entry e = store(key, value);
  if (pos < size_) {
    char* head = block_.data();
    std::memmove(head + (pos + 1) * sizeof(Entry), head + pos * sizeof(Entry), (size_ - pos) * sizeof(Entry));
  }
  set_entry(pos, e);
  ++size_;
  return true;
}

void P6Row::assign(std::string_view key, std::string_view value) {
  const auto [pos, found] = find(key);
  if (!found) {
    insert(key, value);
    return;
  }
  Entry e = entry(pos);
  e.value = static_cast<uint32_t>(text_bytes());
  e.value_size = static_cast<uint32_t>(value.size());
  block_.append(value);
  set_entry(pos, e);
}

std::vector<std::pair<std::string_view, std::string_view>> P6Row::entries() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(size_);
  for (std::size_t i = 0; i < size_; ++i) out.emplace_back(key_at(i), value_at(i));
  return out;
}

}  // namespace norvo::connectors
