#pragma once
// The P6 object set: the business objects of one P6 XML export, EPPM load or bridge load, held as
// texts, plus the calendars with parsed work weeks and exceptions and the warnings met while
// reading. One producer fills it, the mapper (p6_mapper.hpp) reads it; it checks no links.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/text/datetime.hpp"

namespace norvo::connectors {

// Room for the blocks of many rows, handed out from a few large pieces: a row whose block comes from
// a slab never frees it, and the pieces go when the slab goes. A slab must outlive the rows that took
// from it; one thread takes from it at a time.
class P6RowSlab {
 public:
  P6RowSlab() = default;
  P6RowSlab(const P6RowSlab&) = delete;
  P6RowSlab& operator=(const P6RowSlab&) = delete;
  // Room for this many bytes, or null when a block this large is better given one of its own.
  char* take(std::size_t bytes);
  // The bytes of the pieces taken from the system.
  std::size_t piece_bytes() const { return pieces_.size() * kPiece; }

  static constexpr std::size_t kPiece = std::size_t{256} << 10;
  static constexpr std::size_t kLargestBlock = kPiece / 16;

 private:
  std::vector<std::unique_ptr<char[]>> pieces_;
  char* at_ = nullptr;
  std::size_t left_ = 0;
};

// The slabs that the rows of a set took their blocks from. They are not part of the set's value: a
// copy starts with none (the rows' copies own their blocks), sets compare equal whatever slabs they
// hold, and a set moved into another adds its slabs to the other's, which its rows may still use.
class P6RowSlabs {
 public:
  P6RowSlabs() = default;
  P6RowSlabs(const P6RowSlabs&) {}
  P6RowSlabs& operator=(const P6RowSlabs&) { return *this; }
  P6RowSlabs(P6RowSlabs&&) noexcept = default;
  P6RowSlabs& operator=(P6RowSlabs&& other) noexcept {
    if (this != &other) add_all(std::move(other));
    return *this;
  }
  // A new slab; its place stays as the set moves.
  P6RowSlab& add() { return *slabs_.emplace_back(std::make_unique<P6RowSlab>()); }
  // Takes over the other's slabs.
  void add_all(P6RowSlabs&& other);
  std::size_t size() const { return slabs_.size(); }
  bool operator==(const P6RowSlabs&) const { return true; }

 private:
  std::vector<std::unique_ptr<P6RowSlab>> slabs_;
};

// One business object: field name to text, keys compared byte by byte, each key at most once,
// iterated in key order. An absent key and a key with an empty text are different things.
// The entries and the texts are held together in one block, so a large export does not become
// millions of strings, and a row costs one allocation, or none when its block comes from a slab.
class P6Row {
 public:
  P6Row() = default;
  // A copy owns its block.
  P6Row(const P6Row& other);
  P6Row& operator=(const P6Row& other);
  // A row moved from is empty; a row moved keeps its block, from a slab or its own.
  P6Row(P6Row&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)),
        bytes_(std::exchange(other.bytes_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        size_(std::exchange(other.size_, 0)),
        room_(std::exchange(other.room_, 0)),
        owned_(std::exchange(other.owned_, false)) {}
  P6Row& operator=(P6Row&& other) noexcept {
    if (this == &other) return *this;
    release();
    block_ = std::exchange(other.block_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
    room_ = std::exchange(other.room_, 0);
    owned_ = std::exchange(other.owned_, false);
    return *this;
  }
  ~P6Row() { release(); }

  // The text of a field; none when the key is absent.
  std::optional<std::string_view> get(std::string_view key) const;
  // The text of a field without white space at either end; the empty text when the key is absent.
  std::string_view trimmed(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).second; }
  // Adds the key unless it is present already; returns whether it was added.
  bool insert(std::string_view key, std::string_view value);
  // Adds the key, or replaces its text.
  void assign(std::string_view key, std::string_view value);
  // Makes room for this many entries of this many bytes of keys and texts in all.
  void reserve(std::size_t entries, std::size_t text_bytes);
  // The same, the block of a row that has none taken from the slab, which must outlive the row.
  // A row that outgrows such a block moves to one of its own.
  void reserve(std::size_t entries, std::size_t text_bytes, P6RowSlab& slab);
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The bytes of keys and texts held (what reserve makes room for).
  std::size_t text_bytes() const { return bytes_ - head_bytes(); }
  // Whether the block is the row's own (not from a slab, or none).
  bool owns_block() const { return owned_ || block_ == nullptr; }
  // The entries in key order.
  std::vector<std::pair<std::string_view, std::string_view>> entries() const;
  // The key and the text of the entry at a place in key order (below size()).
  std::string_view key_at(std::size_t i) const { return key_of(entry(i)); }
  std::string_view value_at(std::size_t i) const { return value_of(entry(i)); }

  bool operator==(const P6Row& other) const { return entries() == other.entries(); }

 private:
  struct Entry {
    uint32_t key;    // offset of the key in the texts
    uint32_t value;  // offset of the value in the texts
    uint32_t key_size;
    uint32_t value_size;
  };
  // The block: room for room_ entries, the first size_ of them sorted by key, then the texts.
  std::size_t head_bytes() const { return std::size_t{room_} * sizeof(Entry); }
  const char* texts() const { return block_ + head_bytes(); }
  Entry entry(std::size_t i) const {
    Entry e;
    std::memcpy(&e, block_ + i * sizeof(Entry), sizeof(Entry));
    return e;
  }
  void set_entry(std::size_t i, const Entry& e) { std::memcpy(block_ + i * sizeof(Entry), &e, sizeof(Entry)); }
  std::string_view key_of(const Entry& e) const { return std::string_view(texts() + e.key, e.key_size); }
  std::string_view value_of(const Entry& e) const { return std::string_view(texts() + e.value, e.value_size); }
  // The position of the key, or where it would go, and whether it is there.
  std::pair<std::size_t, bool> find(std::string_view key) const;
  // Room for at least this many entries, the texts moved up behind it.
  void make_room(std::size_t entries);
  // A block of at least this many bytes, the row's own when it grows.
  void ensure_capacity(std::size_t bytes);
  // Moves the row to a block of its own of this many bytes.
  void take_own_block(std::size_t capacity);
  // Appends bytes to the block.
  void append(std::string_view bytes);
  Entry store(std::string_view key, std::string_view value);
  void release() {
    if (owned_) delete[] block_;
  }

  char* block_ = nullptr;
  uint32_t bytes_ = 0;     // the bytes of the block in use: the room for entries, then the texts
  uint32_t capacity_ = 0;  // the bytes of the block
  uint32_t size_ = 0;
  uint32_t room_ = 0;
  bool owned_ = false;  // whether the block is freed with the row (not from a slab)
};

// One working interval of a day, in minutes from midnight: start_min < finish_min <= 1440.
struct P6WorkTime {
  uint16_t start_min = 0;
  uint16_t finish_min = 0;
  bool operator==(const P6WorkTime&) const = default;
};

// One dated exception; no work times is a day without work.
struct P6CalendarException {
  LocalDate date;
  std::vector<P6WorkTime> work_times;
  bool operator==(const P6CalendarException&) const = default;
};

// Index 0 is Sunday, 6 Saturday; an empty list is a non-working weekday.
using P6WorkWeek = std::array<std::vector<P6WorkTime>, 7>;

struct P6CalendarObject {
  P6Row fields;
  // None when the source gave no readable weekday at all.
  std::optional<P6WorkWeek> work_week;
  // In source order; one date may occur more than once.
  std::vector<P6CalendarException> exceptions;
  bool operator==(const P6CalendarObject&) const = default;
};

// Every member keeps the order in which the source gave its entries.
struct P6ObjectSet {
  P6RowSlabs row_slabs;                          // where rows' blocks may come from; first, so that it goes last
  std::vector<P6Row> projects;                   // Project
  std::vector<P6Row> wbs;                        // WBS
  std::vector<P6Row> activities;                 // Activity
  std::vector<P6Row> relationships;              // Relationship
  std::vector<P6CalendarObject> calendars;       // Calendar
  std::vector<P6Row> resources;                  // Resource
  std::vector<P6Row> resource_rates;             // ResourceRate: dated price and limit of a resource
  std::vector<P6Row> resource_assignments;       // ResourceAssignment
  std::vector<P6Row> activity_code_types;        // ActivityCodeType
  std::vector<P6Row> activity_codes;             // ActivityCode
  std::vector<P6Row> activity_code_assignments;  // ActivityCodeAssignment
  std::vector<P6Row> activity_expenses;          // ActivityExpense
  std::vector<std::string> warnings;             // Warnings: texts for the user, in order
  bool operator==(const P6ObjectSet&) const = default;
};

// A minute of the day (0 to 1440) from a time text: "08:00", "08:00:00", a bare hour "8", or a
// date-time whose eleventh byte is "T". Hours above 24 or minutes above 59 do not read. For a finish,
// a minute part of 59 adds one minute and midnight is the end of the day (1440); 24:30 caps at 1440.
std::optional<uint16_t> parse_minute_of_day(std::string_view text, bool is_finish);

// The ASCII letters (lower-cased) and digits of a text, nothing else: "Fixed Units/Time" gives
// "fixedunitstime". The key under which P6 names are compared.
std::string name_key(std::string_view text);

// A weekday (0 = Sunday .. 6 = Saturday) from a name or its beginning of at least three letters
// (case and punctuation ignored: "Mon.", "THURS"), or from a number 1 (Sunday) to 7 (Saturday).
std::optional<unsigned> parse_day_of_week(std::string_view text);

// One JSON object as a row: strings as they are, booleans "true"/"false", integers in decimal,
// other numbers in their shortest round-trip text; null, arrays and objects give no key. A value
// that is not an object gives an empty row.
P6Row json_object_row(const nlohmann::json& value);

// The items under `key` of an object: the member itself when it is an object, its elements when it
// is an array, nothing otherwise (and nothing when `value` is no object or lacks the key).
std::vector<const nlohmann::json*> json_items(const nlohmann::json& value, std::string_view key);

// The WorkTime items of a JSON value whose Start and Finish read and start < finish, in input order.
std::vector<P6WorkTime> json_work_times(const nlohmann::json& value);

// A calendar of the API form (StandardWorkWeek, HolidayOrExceptions).
P6CalendarObject p6_calendar_from_json(const nlohmann::json& value);

// The bridge's load reply, one key per collection (Project, WBS, ..., Warnings).
P6ObjectSet p6_objects_from_json(const nlohmann::json& reply);

}  // namespace norvo::connectors
