// The compact row of the P6 object set.
#include <algorithm>

#include "connectors/p6_row_keys.hpp"
#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::connectors {

// Keeps an object's fields in one block: a table of entries sorted by key, with spare room, then
// the text of keys and values. Entries hold offsets from the start of the text, so the block can
// move and the table widen without changing them. find gives a key's place or where it belongs;
// insert and assign add text at the end and grow the block when needed, which ends views taken
// earlier. The block is the row's own or borrowed from a P6RowSlab, which must then outlive the
// row.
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

// Sizes are rounded up to a multiple of eight, 13 to 16, to keep at_ aligned. The rest of a piece
// is given up when a new one starts. nullptr makes the row allocate its own block.
char* P6RowSlab::take(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestBlock) return nullptr;
  bytes = (bytes + 7) & ~std::size_t{7};
  if (bytes > left_) {
    pieces_.push_back(std::make_unique_for_overwrite<char[]>(kPiece));
    at_ = pieces_.back().get();
    left_ = kPiece;
  }
  char* out = at_;
  at_ += bytes;
  left_ -= bytes;
  return out;
}

void P6RowSlabs::add_all(P6RowSlabs&& other) {
  if (slabs_.empty()) {
    slabs_ = std::move(other.slabs_);
  } else {
    for (auto& slab : other.slabs_) slabs_.push_back(std::move(slab));
  }
  other.slabs_.clear();
}

// The copy gets its own block of just the used bytes, even if the other's is borrowed, so it does
// not depend on a slab.
P6Row::P6Row(const P6Row& other) : size_(other.size_), room_(other.room_) {
  if (other.bytes_ == 0) return;
  block_ = new char[other.bytes_];
  std::memcpy(block_, other.block_, other.bytes_);
  bytes_ = capacity_ = other.bytes_;
  owned_ = true;
}

P6Row& P6Row::operator=(const P6Row& other) {
  if (this != &other) *this = P6Row(other);
  return *this;
}

void P6Row::take_own_block(std::size_t capacity) {
  char* block = new char[capacity];
  if (bytes_ > 0) std::memcpy(block, block_, bytes_);
  release();
  block_ = block;
  capacity_ = static_cast<uint32_t>(capacity);
  owned_ = true;
}

void P6Row::ensure_capacity(std::size_t bytes) {
  // With a capacity of 100, a need of 110 gives 200 and a need of 300 gives 300.
  if (bytes > capacity_) take_own_block(std::max<std::size_t>({bytes, 2 * std::size_t{capacity_}, 32}));
}

void P6Row::append(std::string_view bytes) {
  if (bytes.empty()) return;
  ensure_capacity(std::size_t{bytes_} + bytes.size());
  std::memcpy(block_ + bytes_, bytes.data(), bytes.size());
  bytes_ += static_cast<uint32_t>(bytes.size());
}

void P6Row::make_room(std::size_t entries) {
  if (entries <= room_) return;
  const std::size_t old_head = head_bytes(), extra = (entries - room_) * sizeof(Entry);
  ensure_capacity(std::size_t{bytes_} + extra);
  // Slides the text up behind the wider table; the two ranges may overlap, hence memmove.
  std::memmove(block_ + old_head + extra, block_ + old_head, bytes_ - old_head);
  std::memset(block_ + old_head, 0, extra);
  bytes_ += static_cast<uint32_t>(extra);
  room_ = static_cast<uint32_t>(entries);
}

void P6Row::reserve(std::size_t entries, std::size_t text_bytes) {
  const std::size_t head = std::max<std::size_t>(entries, room_) * sizeof(Entry);
  const std::size_t want = head + std::max(text_bytes, this->text_bytes());
  // Exactly the room asked for, as the row is to be filled to it.
  if (want > capacity_) take_own_block(want);
  make_room(entries);
}

void P6Row::reserve(std::size_t entries, std::size_t text_bytes, P6RowSlab& slab) {
  // Only a row without a block borrows. The capacity then covers the request exactly, so the
  // reserve below allocates nothing.
  if (block_ == nullptr) {
    const std::size_t want = entries * sizeof(Entry) + text_bytes;
    if (char* block = slab.take(want)) {
      block_ = block;
      capacity_ = static_cast<uint32_t>(want);
      owned_ = false;
    }
  }
  reserve(entries, text_bytes);
}

P6Row::Entry P6Row::store(std::string_view key, std::string_view value) {
  // Taken before the text grows: with 20 bytes there, key "Id" and value "A10" land at 20 and 22.
  const auto at = static_cast<uint32_t>(text_bytes());
  ensure_capacity(std::size_t{bytes_} + key.size() + value.size());
  append(key);
  append(value);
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
    // The first value given for a key stays.
    if (found) return false;
    pos = at;
  }
  if (size_ == room_) make_room(std::max<std::size_t>(4, 2 * std::size_t{room_}));
  const Entry e = store(key, value);
  if (pos < size_) {
    char* head = block_;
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
  // The new value goes at the end and the old text stays behind unused. The entry is written back
  // after append, which may move the block.
  e.value = static_cast<uint32_t>(text_bytes());
  e.value_size = static_cast<uint32_t>(value.size());
  append(value);
  set_entry(pos, e);
}

std::vector<std::pair<std::string_view, std::string_view>> P6Row::entries() const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  out.reserve(size_);
  for (std::size_t i = 0; i < size_; ++i) out.emplace_back(key_at(i), value_at(i));
  return out;
}

}  // namespace norvo::connectors
