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

XerTable::SlotView XerTable::view(std::size_t row) const {
  const Slot& s = slots_[row];
  const uint64_t first = s.ends_begin & kIndexMask;
  if (s.ends_begin & kWide) {
    return SlotView{s.text_begin, static_cast<std::size_t>(wide_[first]), static_cast<std::size_t>(wide_[first + 1]),
                    true, first + 2};
  }
  const std::size_t count = ends16_[first];
  const std::size_t size = (s.ends_begin & kPadded) ? ends16_[first + 1 + count] : count;
  return SlotView{s.text_begin, count, size, false, first + 1};
}

std::size_t XerTable::row_size(std::size_t row) const {
  if (row >= slots_.size()) return 0;
  return view(row).size;
}

std::string_view XerTable::value(std::size_t row, std::size_t i) const {
  if (row >= slots_.size()) return {};
  const SlotView v = view(row);
  if (i >= v.count) return {};
  uint64_t begin, end;
  if (v.wide) {
    end = wide_[v.first_end + i];
    begin = i == 0 ? 0 : wide_[v.first_end + i - 1] + 1;
  } else {
    end = ends16_[v.first_end + i];
    begin = i == 0 ? 0 : static_cast<uint64_t>(ends16_[v.first_end + i - 1]) + 1;
  }
  return std::string_view(text_.data() + v.text_begin + begin, end - begin);
}

std::optional<std::size_t> XerTable::field_position(std::string_view field) const {
  const auto it = field_index_.find(field);
  if (it == field_index_.end()) return std::nullopt;
  return it->second;
}

void XerTable::reserve(std::size_t text_bytes, std::size_t rows, std::size_t values) {
  text_.reserve(text_.size() + text_bytes);
  ends16_.reserve(ends16_.size() + rows + values);
  slots_.reserve(slots_.size() + rows);
}

std::size_t XerTable::row_storage_bytes() const {
  return text_.capacity() + ends16_.capacity() * sizeof(uint16_t) + wide_.capacity() * sizeof(uint64_t) +
         slots_.capacity() * sizeof(Slot);
}

// Appends a row whose text (values joined by tabs) is `text`, with `count` values whose ends
// relative to the text are ends[0..count), filled up to `size` values.
void XerTable::append_split(std::string_view text, std::size_t count, std::size_t size, const std::size_t* ends) {
  const uint64_t text_begin = text_.size();
  text_.append(text);
  if (text.size() <= kNarrowLimit && count <= kNarrowLimit && size <= kNarrowLimit) {
    const uint64_t first = ends16_.size();
    ends16_.push_back(static_cast<uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) ends16_.push_back(static_cast<uint16_t>(ends[i]));
    uint64_t flags = 0;
    if (size > count) {
      ends16_.push_back(static_cast<uint16_t>(size));
      flags = kPadded;
    }
    slots_.push_back(Slot{text_begin, first | flags});
  } else {
    const uint64_t first = wide_.size();
    wide_.push_back(count);
    wide_.push_back(size > count ? size : count);
    for (std::size_t i = 0; i < count; ++i) wide_.push_back(ends[i]);
    slots_.push_back(Slot{text_begin, first | kWide});
  }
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
  append_split(text, values.size(), values.size(), ends.data());
}

void XerTable::append_row(std::span<const std::string> values) {
  std::vector<std::string_view> views(values.begin(), values.end());
  append_row(std::span<const std::string_view>(views));
}

bool XerTable::append_tab_separated_row(std::string_view text, std::size_t min_size) {
  const bool narrow_text = text.size() <= kNarrowLimit && min_size <= kNarrowLimit;
  if (narrow_text) {
    // The common case, written straight into the 16-bit ends: at most 65536 values can come out
    // of 65535 bytes, so only a row of nothing but tabs can overflow the count.
    const uint64_t text_begin = text_.size();
    const uint64_t first = ends16_.size();
    ends16_.push_back(0);
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\t') {
        ends16_.push_back(static_cast<uint16_t>(i));
        ++count;
      }
    }
    ends16_.push_back(static_cast<uint16_t>(n));
    ++count;
    if (count <= kNarrowLimit) {
      ends16_[first] = static_cast<uint16_t>(count);
      uint64_t flags = 0;
      if (count < min_size) {
        ends16_.push_back(static_cast<uint16_t>(min_size));
        flags = kPadded;
      }
      text_.append(text);
      slots_.push_back(Slot{text_begin, first | flags});
      return count < min_size;
    }
    ends16_.resize(first);
  }
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') ends.push_back(i);
  }
  ends.push_back(text.size());
  const std::size_t count = ends.size();
  append_split(text, count, count < min_size ? min_size : count, ends.data());
  return count < min_size;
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
