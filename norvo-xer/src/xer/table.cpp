// Storage and lookups of XER-named tables.
#include "norvo/xer/table.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

namespace norvo {

namespace {
constexpr std::size_t kNarrowLimit = 0xFFFF;
// A list of tables grows by moving them, never by copying their rows.
static_assert(std::is_nothrow_move_constructible_v<XerTable>);
}  // namespace

// ---- blocks made ahead ----

XerBlockSupply::XerBlockSupply(std::size_t blocks) {
  blocks_.reserve(blocks);
  for (std::size_t i = 0; i < blocks; ++i) blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
}

std::unique_ptr<char[]> XerBlockSupply::take() {
  const std::size_t i = taken_.fetch_add(1, std::memory_order_relaxed);
  if (i >= blocks_.size()) return nullptr;
  return std::move(blocks_[i]);
}

// ---- rows ----

std::vector<std::string> XerRow::values() const {
  const std::size_t n = size();
  std::vector<std::string> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.emplace_back((*this)[i]);
  return out;
}

// ---- table storage ----

namespace {

constexpr std::size_t kMinTextBlock = 4096;
constexpr std::size_t kMaxTextBlock = std::size_t{1} << 20;

// The capacity of a new block: as large as what is stored so far (so a small table stays small and
// a large one has few blocks), within the bounds, and never below what the next row needs.
std::size_t block_capacity(std::size_t stored, std::size_t min_block, std::size_t max_block, std::size_t need) {
  std::size_t cap = std::clamp(stored, min_block, max_block);
  return std::max(cap, need);
}

void put16(char* at, std::size_t v) {
  const auto n = static_cast<uint16_t>(v);
  std::memcpy(at, &n, sizeof n);
}

}  // namespace

std::optional<std::size_t> XerTable::field_position(std::string_view field) const {
  const auto it = field_index_.find(field);
  if (it == field_index_.end()) return std::nullopt;
  return it->second;
}

std::size_t XerTable::row_storage_bytes() const {
  std::size_t n = wide_.capacity() * sizeof(uint64_t);
  for (const auto& b : text_blocks_) n += b.capacity;
  for (const auto& b : slot_blocks_) n += b.capacity() * sizeof(Slot);
  return n;
}

// Room for `bytes` more bytes at the end of the last text block, which a new block makes when it
// has too little. What is put there stays in place: a block never grows. The caller writes there
// and then says how much it used.
char* XerTable::text_room(std::size_t bytes) {
  if (text_blocks_.empty() || text_blocks_.back().capacity - text_blocks_.back().used < bytes) {
    const std::size_t capacity = block_capacity(text_bytes_, kMinTextBlock, kMaxTextBlock, bytes);
    std::unique_ptr<char[]> given;
    if (supply_.supply != nullptr && (capacity >= XerBlockSupply::kBlockBytes || supply_.from_the_first) &&
        bytes <= XerBlockSupply::kBlockBytes)
      given = supply_.supply->take();
    if (given)
      text_blocks_.emplace_back(std::move(given), XerBlockSupply::kBlockBytes);
    else
      text_blocks_.emplace_back(capacity);
  }
  return text_blocks_.back().bytes.get() + text_blocks_.back().used;
}

// The place of the room, for a slot.
uint64_t XerTable::room_place() const {
  return (static_cast<uint64_t>(text_blocks_.size() - 1) << kBlockShift) | text_blocks_.back().used;
}

void XerTable::used_room(std::size_t bytes) {
  text_blocks_.back().used += bytes;
  text_bytes_ += bytes;
}

// Stores a wide row's text contiguously and gives its place.
uint64_t XerTable::store_text(std::string_view text) {
  char* at = text_room(text.size());
  const uint64_t pos = room_place();
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  used_room(text.size());
  return pos;
}

void XerTable::push_slot(Slot slot) {
  constexpr std::size_t kSlotBlock = std::size_t{1} << kSlotBlockShift;
  if ((rows_ & (kSlotBlock - 1)) == 0) {
    // The first block starts small so that tables of a few rows stay small, unless the table is known to
    // be long.
    std::vector<Slot> block;
    block.reserve(rows_ == 0 && !supply_.from_the_first ? 16 : kSlotBlock);
    slot_blocks_.push_back(std::move(block));
  } else if (slot_blocks_.back().size() == slot_blocks_.back().capacity()) {
    slot_blocks_.back().reserve(kSlotBlock);  // the small first block, or the last block of a copy
  }
  slot_blocks_.back().push_back(slot);
  ++rows_;
}

void XerTable::append_wide(std::string_view text, const std::vector<std::size_t>& ends, std::size_t size) {
  const uint64_t text_pos = store_text(text);
  const uint64_t first = wide_.size();
  wide_.insert(wide_.end(), {ends.size(), std::max(size, ends.size()), text_pos, text.size(), ends.size()});
  wide_.insert(wide_.end(), ends.begin(), ends.end());
  push_slot(first | kWide);
}

std::size_t XerTable::append_wide_tab_separated(std::string_view text, std::size_t min_size) {
  const uint64_t text_pos = store_text(text);
  const std::size_t first = wide_.size();
  wide_.insert(wide_.end(), {0, 0, text_pos, text.size(), 0});
  // The ends of the first kKeptEnds values, then the beginning of every kMarkStride-th value.
  std::size_t count = 0;
  std::size_t begin = 0;
  for (;;) {
    const void* tab = std::memchr(text.data() + begin, '\t', text.size() - begin);
    const std::size_t end = tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - text.data()) : text.size();
    if (count < kKeptEnds)
      wide_.push_back(end);
    else if ((count - kKeptEnds) % kMarkStride == 0)
      wide_.push_back(begin);
    ++count;
    if (tab == nullptr) break;
    begin = end + 1;
  }
  wide_[first] = count;
  wide_[first + 1] = std::max(min_size, count);
  wide_[first + 4] = std::min(count, kKeptEnds);
  push_slot(first | kWide);
  return count;
}

std::size_t XerTable::wide_entry_length(std::size_t at) const {
  const auto count = static_cast<std::size_t>(wide_[at]);
  const auto kept = static_cast<std::size_t>(wide_[at + 4]);
  return kWideHeader + kept + (count - kept + kMarkStride - 1) / kMarkStride;
}

std::string_view XerRow::marked_value(std::size_t i) const {
  const uint64_t* e = table_->wide_.data() + wide_ends_;
  const auto text_size = static_cast<std::size_t>(e[-2]);
  const auto kept = static_cast<std::size_t>(e[-1]);
  std::size_t begin = static_cast<std::size_t>(e[kept + (i - kept) / XerTable::kMarkStride]);
  for (std::size_t skip = (i - kept) % XerTable::kMarkStride; skip > 0; --skip)
    begin = static_cast<std::size_t>(static_cast<const char*>(std::memchr(text_ + begin, '\t', text_size - begin)) -
                                     text_) +
            1;
  const void* tab = std::memchr(text_ + begin, '\t', text_size - begin);
  const std::size_t end = tab ? static_cast<std::size_t>(static_cast<const char*>(tab) - text_) : text_size;
  return std::string_view(text_ + begin, end - begin);
}

void XerTable::append_row(std::span<const std::string_view> values) {
  std::string text;
  std::vector<std::size_t> ends;
  ends.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text.push_back('\t');
    text.append(values[i]);
    ends.push_back(text.size());
  }
  if (text.size() <= kNarrowLimit && values.size() <= kNarrowLimit) {
    char* const entry = text_room(2 + 2 * ends.size() + text.size());
    const uint64_t place = room_place();
    char* e = entry;
    put16(e, ends.size());
    e += 2;
    for (const std::size_t end : ends) {
      put16(e, end);
      e += 2;
    }
    if (!text.empty()) std::memcpy(e, text.data(), text.size());
    e += text.size();
    used_room(static_cast<std::size_t>(e - entry));
    push_slot(place);
  } else {
    append_wide(text, ends, values.size());
  }
}

void XerTable::append_row(std::span<const std::string> values) {
  std::vector<std::string_view> views(values.begin(), values.end());
  append_row(std::span<const std::string_view>(views));
}

bool XerTable::append_tab_separated_row(std::string_view text, std::size_t min_size) {
  if (text.size() <= kNarrowLimit && min_size <= kNarrowLimit) {
    // The common case, written straight into a text block. The entry takes at most
    // text.size() + 3 numbers (count, one end per tab plus one, and the filled-up size) and then
    // the text. Only a row of nothing but tabs can have more values than fit in 16 bits.
    const char* p = text.data();
    const std::size_t n = text.size();
    char* const entry = text_room(2 * (n + 3) + n);
    char* e = entry + 2;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Eight bytes at a time: a mark in each byte that is a tab, taken lowest first.
      constexpr uint64_t kTabs = 0x0909090909090909u;
      constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
      for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        const uint64_t x = w ^ kTabs;
        uint64_t marks = ~(((x & kLow7) + kLow7) | x | kLow7);
        while (marks != 0) {
          put16(e, i + static_cast<std::size_t>(std::countr_zero(marks) >> 3));
          e += 2;
          marks &= marks - 1;
        }
      }
    }
    for (; i < n; ++i) {
      if (p[i] == '\t') {
        put16(e, i);
        e += 2;
      }
    }
    put16(e, n);
    e += 2;
    const auto count = static_cast<std::size_t>(e - entry - 2) / 2;
    if (count <= kNarrowLimit) {
      put16(entry, count);
      uint64_t flags = 0;
      if (count < min_size) {
        put16(e, min_size);
        e += 2;
        flags = kPadded;
      }
      if (n > 0) std::memcpy(e, p, n);
      e += n;
      const uint64_t place = room_place();
      used_room(static_cast<std::size_t>(e - entry));
      push_slot(place | flags);
      return count < min_size;
    }
  }
  return append_wide_tab_separated(text, min_size) < min_size;
}

void XerTable::take_rows(XerTable&& from) {
  if (from.rows_ == 0) return;
  // The blocks move behind this table's own, so every place in them moves by as many blocks; wide
  // entries go behind this table's ones: [count, size, text place, end...].
  const uint64_t block_shift = static_cast<uint64_t>(text_blocks_.size()) << kBlockShift;
  const uint64_t wide_base = wide_.size();
  if (text_blocks_.empty()) {
    text_blocks_ = std::move(from.text_blocks_);
  } else {
    text_blocks_.reserve(text_blocks_.size() + from.text_blocks_.size());
    for (TextBlock& b : from.text_blocks_) text_blocks_.push_back(std::move(b));
  }
  // Each text place moves by the blocks; the entries then go behind this table's own (taken over whole
  // when it has none, so that a long entry is never held twice).
  for (std::size_t i = 0; i < from.wide_.size(); i += from.wide_entry_length(i)) from.wide_[i + 2] += block_shift;
  if (wide_.empty())
    wide_ = std::move(from.wide_);
  else
    wide_.insert(wide_.end(), from.wide_.begin(), from.wide_.end());
  for (std::vector<Slot>& block : from.slot_blocks_) {
    for (Slot& s : block) s = (s & kWide) ? (s + wide_base) : (s + block_shift);
  }
  // The slots fill up this table's last block; the rest move over in from's own blocks, shifted within
  // them to this table's block bounds first, so a long table's slots are never held twice.
  constexpr std::size_t kSlotBlock = std::size_t{1} << kSlotBlockShift;
  const std::size_t fill = (rows_ & (kSlotBlock - 1)) == 0 ? 0 : kSlotBlock - (rows_ & (kSlotBlock - 1));
  std::size_t moved = 0;
  for (std::size_t b = 0; b < from.slot_blocks_.size() && moved < fill;) {
    std::vector<Slot>& block = from.slot_blocks_[b];
    const std::size_t n = std::min(fill - moved, block.size());
    for (std::size_t i = 0; i < n; ++i) push_slot(block[i]);
    block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    moved += n;
    if (block.empty()) ++b;
  }
  if (moved == fill && moved < from.rows_) {
    // from's blocks now hold `fill` fewer slots at the front of the first non-empty one: pull each
    // block's shortfall from the next, which keeps every block but the last full.
    std::vector<std::vector<Slot>>& blocks = from.slot_blocks_;
    std::size_t first = 0;
    while (first < blocks.size() && blocks[first].empty()) ++first;
    for (std::size_t b = first; b + 1 < blocks.size(); ++b) {
      std::vector<Slot>& next = blocks[b + 1];
      const std::size_t want = std::min(kSlotBlock - blocks[b].size(), next.size());
      blocks[b].insert(blocks[b].end(), next.begin(), next.begin() + static_cast<std::ptrdiff_t>(want));
      next.erase(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(want));
    }
    for (std::size_t b = first; b < blocks.size(); ++b) {
      if (blocks[b].empty()) break;
      rows_ += blocks[b].size();
      slot_blocks_.push_back(std::move(blocks[b]));
    }
  }
  text_bytes_ += from.text_bytes_;
  from.text_blocks_.clear();
  from.wide_.clear();
  from.slot_blocks_.clear();
  from.rows_ = 0;
  from.text_bytes_ = 0;
}

// ---- operations ----

void set_fields(XerTable& table, std::vector<std::string> fields) {
  table.fields_ = std::move(fields);
  table.field_index_.clear();
  table.field_index_.reserve(table.fields_.size());
  for (std::size_t i = 0; i < table.fields_.size(); ++i) {
    table.field_index_.insert_or_assign(table.fields_[i], i);
  }
}

XerTable xer_table_from_rows(std::string name, std::vector<std::string> fields,
                             const std::vector<std::vector<std::string>>& rows) {
  XerTable table(std::move(name));
  set_fields(table, std::move(fields));
  for (const auto& row : rows) table.append_row(std::span<const std::string>(row));
  return table;
}

std::string_view xer_row_field(const XerRow& row, std::string_view field) {
  const auto pos = row.table().field_position(field);
  if (!pos) return {};
  return row[*pos];
}

}  // namespace norvo
