#pragma once
// XER-named tables: the common form in which every P6 source hands its data to the schedule builder.
//
// A table owns its values in a few large text blocks with compact 16-bit offsets per value and one
// 64-bit slot per row instead of one std::string per value, so a large export does not turn into millions of small
// allocations and its memory stays close to its size in the file. Storage grows block by block and is never moved, so
// filling a table never copies what it already holds. Values are handed out as std::string_view into the table; they
// stay valid until the table is changed or destroyed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norvo {

class XerTable;

// Blocks of row storage made ahead on one thread for tables filled on others (see
// XerTable::draw_blocks_from): the memory then comes from the allocator's pool of the thread that made
// the blocks, which goes on to use it once the tables are gone, instead of the filling threads' own.
// Each block is taken at most once; taking is safe from several threads at once.
class XerBlockSupply {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  explicit XerBlockSupply(std::size_t blocks);
  // A block of kBlockBytes, or none once every block is taken.
  std::unique_ptr<char[]> take();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::atomic<std::size_t> taken_{0};
};

// Hash for the field index that also accepts string_view keys without a copy.
struct XerFieldNameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using XerFieldIndex = std::unordered_map<std::string, std::size_t, XerFieldNameHash, std::equal_to<>>;

// A view of one row of one table. It refers to the table without owning it and must not outlive it;
// where the row lies is found once, when the view is made.
class XerRow {
 public:
  XerRow(const XerTable& table, std::size_t index);

  const XerTable& table() const { return *table_; }
  std::size_t index() const { return index_; }

  // The number of values in the row (rows read from a file count their filled-up empty values).
  std::size_t size() const { return size_; }
  // Value number `i` exactly as written; the empty text at or beyond size().
  std::string_view operator[](std::size_t i) const;
  // Copies of all values, in order.
  std::vector<std::string> values() const;

 private:
  // A wide row's value past those whose ends are kept, found from the nearest mark before it.
  std::string_view marked_value(std::size_t i) const;

  const XerTable* table_;
  std::size_t index_;
  const char* text_ = nullptr;    // the row's text: its values joined by tabs
  const char* ends16_ = nullptr;  // a narrow row's 16-bit ends, unaligned
  std::size_t wide_ends_ = 0;     // else where its 64-bit ends begin in the table's wide entries
  std::size_t count_ = 0;         // values stored
  std::size_t size_ = 0;          // values including filled-up empties
};

// The rows of a table as a range of XerRow.
class XerRows {
 public:
  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = XerRow;
    using difference_type = std::ptrdiff_t;
    using reference = XerRow;
    using pointer = void;

    iterator() = default;
    iterator(const XerTable* t, std::size_t i) : table_(t), index_(i) {}
    XerRow operator*() const { return XerRow(*table_, index_); }
    XerRow operator[](difference_type n) const { return XerRow(*table_, index_ + static_cast<std::size_t>(n)); }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++index_;
      return t;
    }
    iterator& operator--() {
      --index_;
      return *this;
    }
    iterator operator--(int) {
      iterator t = *this;
      --index_;
      return t;
    }
    iterator& operator+=(difference_type n) {
      index_ += static_cast<std::size_t>(n);
      return *this;
    }
    iterator& operator-=(difference_type n) {
      index_ -= static_cast<std::size_t>(n);
      return *this;
    }
    friend iterator operator+(iterator a, difference_type n) { return a += n; }
    friend iterator operator+(difference_type n, iterator a) { return a += n; }
    friend iterator operator-(iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

   private:
    const XerTable* table_ = nullptr;
    std::size_t index_ = 0;
  };

  explicit XerRows(const XerTable& table) : table_(&table) {}
  iterator begin() const { return iterator(table_, 0); }
  iterator end() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  XerRow operator[](std::size_t i) const { return XerRow(*table_, i); }

 private:
  const XerTable* table_;
};

// One named table: its name, its ordered field names with an index from name to position, and
// its rows of text values.
class XerTable {
 public:
  // The table name (for a table read from a file: the %T name trimmed of white space).
  std::string name;

  XerTable() = default;
  explicit XerTable(std::string table_name) : name(std::move(table_name)) {}

  // Field names in order.
  const std::vector<std::string>& fields() const { return fields_; }
  // The position of a field, looked up exactly (case-sensitive, not trimmed); a name given twice is at
  // its later position.
  std::optional<std::size_t> field_position(std::string_view field) const;

  std::size_t row_count() const { return rows_; }
  XerRow row(std::size_t i) const { return XerRow(*this, i); }
  XerRows rows() const { return XerRows(*this); }

  // Appends a row holding exactly the given values.
  void append_row(std::span<const std::string_view> values);
  void append_row(std::span<const std::string> values);
  void append_row(std::initializer_list<std::string_view> values) {
    append_row(std::span<const std::string_view>(values.begin(), values.size()));
  }

  // Appends the row whose values are `text` split at every tab (no tab: one value; empty text:
  // one empty value), held as written. When that gives fewer than `min_size` values the row is
  // filled up with empty values to `min_size`; the return value says whether that happened.
  bool append_tab_separated_row(std::string_view text, std::size_t min_size = 0);

  // Moves every row of `from` to the end of this table, in order, without copying their text; `from`
  // keeps its name and field names and is left without rows.
  void take_rows(XerTable&& from);

  // The bytes of memory the table holds for its rows (for measurements).
  std::size_t row_storage_bytes() const;

  // From now on, the table's new blocks of row storage of the supply's size are taken from `supply`
  // while it has any (none: never); the supply must outlive the table's filling. Not copied.
  // `from_the_first`: its first blocks too, which otherwise start small and grow, for a table known to be
  // long (the rows of a piece of a file that begins inside a table): they then cost no allocation.
  void draw_blocks_from(XerBlockSupply* supply, bool from_the_first = false) {
    supply_.supply = supply;
    supply_.from_the_first = supply != nullptr && from_the_first;
  }

 private:
  friend class XerRow;
  friend void set_fields(XerTable& table, std::vector<std::string> fields);

  // Where one row lies: one 64-bit slot per row. A "narrow" row (text and value count, filled-up
  // values included, each at most 65535) keeps its entry in a text block, right before its text
  // (its values joined by tabs): [count, end..., size if filled up, text], the numbers as 16-bit
  // values, each end relative to the text; its slot is that place (block << kBlockShift | offset)
  // with kPadded when it was filled up. Any other row keeps its entry in wide_ in 64-bit form:
  // [count, size, text place, text size, kept, end of each of the first `kept` values, mark...], and
  // its slot is kWide | its index in wide_. A row read from tab-separated text keeps the ends of its
  // first kKeptEnds values only; past them, one mark every kMarkStride values holds where that value
  // begins, and a value is found from the mark before it, so that a row of millions of values takes
  // a few bytes per value stored, not eight. Values beyond those stored are empty.
  using Slot = uint64_t;
  static constexpr unsigned kBlockShift = 40;
  static constexpr uint64_t kWide = uint64_t{1} << 63;
  static constexpr uint64_t kPadded = uint64_t{1} << 62;
  static constexpr uint64_t kPlaceMask = kPadded - 1;
  static constexpr unsigned kSlotBlockShift = 12;  // 4096 slots per block
  static constexpr std::size_t kWideHeader = 5;
  static constexpr std::size_t kKeptEnds = 1024;  // more than any table has fields
  static constexpr std::size_t kMarkStride = 64;

  const char* place(uint64_t at) const {
    return text_blocks_[at >> kBlockShift].bytes.get() + (at & ((uint64_t{1} << kBlockShift) - 1));
  }
  char* text_room(std::size_t bytes);
  uint64_t room_place() const;
  void used_room(std::size_t bytes);
  uint64_t store_text(std::string_view text);
  void push_slot(Slot slot);
  void append_wide(std::string_view text, const std::vector<std::size_t>& ends, std::size_t size);
  // A wide row of tab-separated text; its value count.
  std::size_t append_wide_tab_separated(std::string_view text, std::size_t min_size);
  // The length of the wide entry at `at`.
  std::size_t wide_entry_length(std::size_t at) const;

  std::vector<std::string> fields_;
  XerFieldIndex field_index_;
  // A block of text of a fixed capacity, left unwritten until rows are put there; a copy holds what
  // was written.
  struct TextBlock {
    explicit TextBlock(std::size_t capacity)
        : bytes(std::make_unique_for_overwrite<char[]>(capacity)), capacity(capacity) {}
    TextBlock(std::unique_ptr<char[]> given, std::size_t capacity) : bytes(std::move(given)), capacity(capacity) {}
    TextBlock(const TextBlock& other) : TextBlock(other.capacity) {
      used = other.used;
      if (used > 0) std::memcpy(bytes.get(), other.bytes.get(), used);
    }
    TextBlock& operator=(const TextBlock& other) {
      if (this != &other) *this = TextBlock(other);
      return *this;
    }
    TextBlock(TextBlock&&) noexcept = default;
    TextBlock& operator=(TextBlock&&) noexcept = default;
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  std::vector<TextBlock> text_blocks_;
  std::vector<uint64_t> wide_;
  std::vector<std::vector<Slot>> slot_blocks_;
  std::size_t rows_ = 0;
  std::size_t text_bytes_ = 0;  // bytes stored so far, which sets the size of the next text block
  // Where new blocks come from, when not from the allocator; a copy of the table has none.
  struct SupplyRef {
    XerBlockSupply* supply = nullptr;
    bool from_the_first = false;
    SupplyRef() = default;
    SupplyRef(const SupplyRef&) noexcept {}
    SupplyRef& operator=(const SupplyRef&) noexcept {
      supply = nullptr;
      from_the_first = false;
      return *this;
    }
  } supply_;
};

inline XerRows::iterator XerRows::end() const { return iterator(table_, table_->row_count()); }

namespace detail {
inline std::size_t read_end16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace detail

inline XerRow::XerRow(const XerTable& table, std::size_t index) : table_(&table), index_(index) {
  if (index >= table.rows_) return;
  const XerTable::Slot s = table.slot_blocks_[index >> XerTable::kSlotBlockShift]
                                             [index & ((std::size_t{1} << XerTable::kSlotBlockShift) - 1)];
  if (s & XerTable::kWide) {
    const std::size_t at = static_cast<std::size_t>(s & XerTable::kPlaceMask);
    const uint64_t* e = table.wide_.data() + at;
    count_ = static_cast<std::size_t>(e[0]);
    size_ = static_cast<std::size_t>(e[1]);
    text_ = table.place(e[2]);
    wide_ends_ = at + XerTable::kWideHeader;
  } else {
    const char* e = table.place(s & XerTable::kPlaceMask);
    count_ = detail::read_end16(e);
    ends16_ = e + 2;
    const char* after = ends16_ + 2 * count_;
    if (s & XerTable::kPadded) {
      size_ = detail::read_end16(after);
      after += 2;
    } else {
      size_ = count_;
    }
    text_ = after;
  }
}

inline std::string_view XerRow::operator[](std::size_t i) const {
  if (i >= count_) return {};
  std::size_t begin, end;
  if (ends16_ != nullptr) {
    end = detail::read_end16(ends16_ + 2 * i);
    begin = i == 0 ? 0 : detail::read_end16(ends16_ + 2 * (i - 1)) + 1;
  } else {
    const uint64_t* e = table_->wide_.data() + wide_ends_;
    if (i >= e[-1]) return marked_value(i);
    end = static_cast<std::size_t>(e[i]);
    begin = i == 0 ? 0 : static_cast<std::size_t>(e[i - 1]) + 1;
  }
  return std::string_view(text_ + begin, end - begin);
}
inline std::size_t XerRows::size() const { return table_->row_count(); }

// Replaces the table's field names by `fields` and builds the field index anew from them (a name
// given twice maps to its later position). Rows already in the table are left as they are.
void set_fields(XerTable& table, std::vector<std::string> fields);

// A table with this name (copied unchanged), these field names (set with set_fields) and these
// rows, taken over unchanged: no filling up, no trimming.
XerTable xer_table_from_rows(std::string name, std::vector<std::string> fields,
                             const std::vector<std::vector<std::string>>& rows);

// The value of the named field in the row, as written (callers trim where they need to). The name
// is looked up exactly; an unknown name, a table without field names, or a position at or beyond
// the end of the row gives the empty text. The view lives as long as the row's table.
std::string_view xer_row_field(const XerRow& row, std::string_view field);

}  // namespace norvo
