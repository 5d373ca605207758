// Storage and lookups of XER-named tables.
#include "norvo/xer/table.hpp"

#include <algorithm>
#include <cstring>

namespace norvo {

namespace {
constexpr std::size_t kNarrowLimit = 0xFFFF;
}

// ---- rows ----

std::size_t XerRow::size() const { return table_->row_size(index_); }

std::string_view XerRow::operator[](std::size_t i) const { return table_->value(index_, i); }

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
constexpr std::size_t kMinEndsBlock = 1024;
constexpr std::size_t kMaxEndsBlock = std::size_t{1} << 16;

// The capacity of a new block: as large as what is stored so far (so a small table stays small and
// a large one has few blocks), within the bounds, and never below what the next row needs.
std::size_t block_capacity(std::size_t stored, std::size_t min_block, std::size_t max_block, std::size_t need) {
  std::size_t cap = std::clamp(stored, min_block, max_block);
  return std::max(cap, need);
}

}  // namespace

XerTable::SlotView XerTable::view(std::size_t row) const {
  const Slot& s = slot_blocks_[row >> kSlotBlockShift][row & ((std::size_t{1} << kSlotBlockShift) - 1)];
  SlotView v{};
  v.text = text_blocks_[s.text >> kBlockShift].data() + (s.text & ((uint64_t{1} << kBlockShift) - 1));
  if (s.ends & kWide) {
    const uint64_t* e = wide_.data() + (s.ends & kIndexMask);
    v.count = static_cast<std::size_t>(e[0]);
    v.size = static_cast<std::size_t>(e[1]);
    v.ends64 = e + 2;
  } else {
    const uint64_t index = s.ends & kIndexMask;
    const uint16_t* e = end_blocks_[index >> kEndsShift].data() + (index & ((uint64_t{1} << kEndsShift) - 1));
    v.count = e[0];
    v.ends16 = e + 1;
    v.size = (s.ends & kPadded) ? e[1 + v.count] : v.count;
  }
  return v;
}

std::size_t XerTable::row_size(std::size_t row) const {
  if (row >= rows_) return 0;
  return view(row).size;
}

std::string_view XerTable::value(std::size_t row, std::size_t i) const {
  if (row >= rows_) return {};
  const SlotView v = view(row);
  if (i >= v.count) return {};
  std::size_t begin, end;
  if (v.ends64) {
    end = static_cast<std::size_t>(v.ends64[i]);
    begin = i == 0 ? 0 : static_cast<std::size_t>(v.ends64[i - 1]) + 1;
  } else {
    end = v.ends16[i];
    begin = i == 0 ? 0 : static_cast<std::size_t>(v.ends16[i - 1]) + 1;
  }
  return std::string_view(v.text + begin, end - begin);
}

std::optional<std::size_t> XerTable::field_position(std::string_view field) const {
  const auto it = field_index_.find(field);
  if (it == field_index_.end()) return std::nullopt;
  return it->second;
}

std::size_t XerTable::row_storage_bytes() const {
  std::size_t n = wide_.capacity() * sizeof(uint64_t);
  for (const auto& b : text_blocks_) n += b.capacity();
  for (const auto& b : end_blocks_) n += b.capacity() * sizeof(uint16_t);
  for (const auto& b : slot_blocks_) n += b.capacity() * sizeof(Slot);
  return n;
}

// Stores a row's text contiguously and gives its position.
uint64_t XerTable::store_text(std::string_view text) {
  if (text_blocks_.empty() || text_blocks_.back().capacity() - text_blocks_.back().size() < text.size()) {
    std::string block;
    block.reserve(block_capacity(text_bytes_, kMinTextBlock, kMaxTextBlock, text.size()));
    text_blocks_.push_back(std::move(block));
  }
  std::string& block = text_blocks_.back();
  const uint64_t pos = (static_cast<uint64_t>(text_blocks_.size() - 1) << kBlockShift) | block.size();
  block.append(text);
  text_bytes_ += text.size();
  return pos;
}

// The block of 16-bit ends that has room for `entries` more entries.
std::vector<uint16_t>& XerTable::ends_block(std::size_t entries) {
  if (end_blocks_.empty() || end_blocks_.back().capacity() - end_blocks_.back().size() < entries) {
    std::vector<uint16_t> block;
    block.reserve(block_capacity(end_entries_, kMinEndsBlock, kMaxEndsBlock, entries));
    end_blocks_.push_back(std::move(block));
  }
  return end_blocks_.back();
}

void XerTable::push_slot(Slot slot) {
  constexpr std::size_t kSlotBlock = std::size_t{1} << kSlotBlockShift;
  if ((rows_ & (kSlotBlock - 1)) == 0) {
    // The first block starts small so that tables of a few rows stay small.
    std::vector<Slot> block;
    block.reserve(rows_ == 0 ? 16 : kSlotBlock);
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
  wide_.push_back(ends.size());
  wide_.push_back(std::max(size, ends.size()));
  wide_.insert(wide_.end(), ends.begin(), ends.end());
  push_slot(Slot{text_pos, first | kWide});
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
    const uint64_t text_pos = store_text(text);
    std::vector<uint16_t>& block = ends_block(values.size() + 1);
    const uint64_t index = (static_cast<uint64_t>(end_blocks_.size() - 1) << kEndsShift) | block.size();
    block.push_back(static_cast<uint16_t>(values.size()));
    for (const std::size_t e : ends) block.push_back(static_cast<uint16_t>(e));
    end_entries_ += values.size() + 1;
    push_slot(Slot{text_pos, index});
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
    // The common case, written straight into a block of 16-bit ends. The entry takes at most
    // text.size() + 3 places (count, one end per tab plus one, and the filled-up size). Only a
    // row of nothing but tabs can have more values than fit in 16 bits.
    std::vector<uint16_t>& block = ends_block(text.size() + 3);
    const std::size_t first = block.size();
    block.push_back(0);
    const char* p = text.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\t') block.push_back(static_cast<uint16_t>(i));
    }
    block.push_back(static_cast<uint16_t>(n));
    const std::size_t count = block.size() - first - 1;
    if (count <= kNarrowLimit) {
      block[first] = static_cast<uint16_t>(count);
      uint64_t flags = 0;
      if (count < min_size) {
        block.push_back(static_cast<uint16_t>(min_size));
        flags = kPadded;
      }
      end_entries_ += block.size() - first;
      const uint64_t index = (static_cast<uint64_t>(end_blocks_.size() - 1) << kEndsShift) | first;
      push_slot(Slot{store_text(text), index | flags});
      return count < min_size;
    }
    block.resize(first);
  }
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') ends.push_back(i);
  }
  ends.push_back(text.size());
  const bool padded = ends.size() < min_size;
  append_wide(text, ends, min_size);
  return padded;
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

std::vector<std::pair<std::string, std::string>> filled_fields(const XerRow& row) {
  const auto& fields = row.table().fields();
  const std::size_t n = std::min(fields.size(), row.size());
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view v = row[i];
    if (!v.empty()) out.emplace_back(fields[i], std::string(v));
  }
  return out;
}

}  // namespace norvo
