/*
 * Runs rows of keys and texts, the sets holding them, and the readers that fill them through fixed
 * cases and seeded random ones. The row tests compare each row with a simpler model, a std::map or
 * a row with its own block, after the same calls. The slab tests then add lifetime: a row may
 * point into a slab, so the slab has to travel with it. The remaining tests feed time texts, day
 * names and JSON replies to the parsers and pin what is kept, what is dropped and what becomes an
 * empty value.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "connectors/p6_row_keys.hpp"
#include "norvo/connectors/p6_objects.hpp"

namespace norvo::connectors {
namespace {

using nlohmann::json;

// insert leaves the text of a key already present alone and returns false, while assign replaces
// the text or adds the key. So "Name" stays "first" and "Id" goes from empty to "A1".
TEST(P6Row, KeepsKeysOnceInByteOrder) {
  P6Row row;
  EXPECT_TRUE(row.insert("Name", "first"));
  EXPECT_FALSE(row.insert("Name", "second"));
  EXPECT_TRUE(row.insert("Id", ""));
  EXPECT_TRUE(row.insert("name", "lower"));
  row.assign("Id", "A1");
  row.assign("ObjectId", "7");
  EXPECT_EQ(row.get("Name"), "first");
  EXPECT_EQ(row.get("Id"), "A1");
  EXPECT_FALSE(row.get("Missing"));
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  // Byte order puts capitals before small letters: "ObjectId" starts with 0x4F and "name" with
  // 0x6E, so "Name" and "name" are two keys with another between them.
  EXPECT_EQ(row.entries(), (Entries{{"Id", "A1"}, {"Name", "first"}, {"ObjectId", "7"}, {"name", "lower"}}));
  // A key with an empty text is present; get tells it from a missing key, which gives no value at
  // all.
  P6Row empty_value;
  empty_value.insert("Name", "");
  EXPECT_TRUE(empty_value.contains("Name"));
  EXPECT_EQ(empty_value.get("Name"), "");
}

// Keys added in any order, texts replaced, room made before, between and never: the row holds what a
// map of the same calls holds; a copy holds the same, a row moved from is empty and takes new keys.
TEST(P6Row, HoldsWhatAMapHoldsWhateverTheOrderAndRoom) {
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    P6Row row;
    std::map<std::string, std::string> model;
    std::vector<std::string> texts;  // kept alive: the calls take views
    const int calls = static_cast<int>(random() % 60);
    for (int c = 0; c < calls; ++c) {
      // The room asked for may be less than the row already holds, so reserve must never drop
      // entries.
      if (random() % 10 == 0) row.reserve(random() % 80, random() % 2000);
      std::string key(1, 'K');
      // Only 40 keys exist for up to 59 calls, so repeated keys are common. "K10" sorts before
      // "K2" here, as it does in the map.
      key += std::to_string(random() % 40);
      const std::string& text = texts.emplace_back(std::string(random() % 30, static_cast<char>('a' + c % 26)));
      if (random() % 3 == 0) {
        row.assign(key, text);
        model[key] = text;
      } else {
        // Both calls report whether the key was new, so a wrong answer shows at the call and not
        // only in the final contents.
        EXPECT_EQ(row.insert(key, text), model.emplace(key, text).second);
      }
    }
    Entries expected(model.begin(), model.end());
    ASSERT_EQ(row.entries(), expected) << round;
    ASSERT_EQ(row.size(), model.size());
    for (const auto& [key, text] : model) EXPECT_EQ(row.get(key), text);
    // "K" is the beginning of every key used but never a key itself; a lookup comparing only the
    // shared length would find it.
    EXPECT_FALSE(row.contains("K"));
    const P6Row copy = row;
    EXPECT_EQ(copy, row);
    P6Row moved = std::move(row);
    EXPECT_EQ(moved.entries(), expected);
    EXPECT_TRUE(row.empty());
    EXPECT_TRUE(row.insert("Z", "after"));
    EXPECT_EQ(row.entries(), (Entries{{"Z", "after"}}));
  }
}

// A row whose block comes from a slab reads, grows, copies and moves as a row with its own block;
// it moves to a block of its own once it outgrows the slab's, and a copy always owns its block.
TEST(P6Row, FromASlabActsAsARowOfItsOwn) {
  std::mt19937 random(11);
  P6RowSlab slab;
  std::vector<std::string> texts;  // kept alive: the calls take views
  for (int round = 0; round < 300; ++round) {
    P6Row own, slabbed;
    const std::size_t entries = random() % 12, bytes = random() % 400;
    own.reserve(entries, bytes);
    slabbed.reserve(entries, bytes, slab);
    // Asking for no entries and no bytes takes nothing from the slab, so such a row counts as
    // owning its block.
    EXPECT_EQ(slabbed.owns_block(), entries == 0 && bytes == 0) << round;
    const int calls = static_cast<int>(random() % 40);
    for (int c = 0; c < calls; ++c) {
      std::string key(1, 'F');
      key += std::to_string(random() % 30);
      const std::string& text = texts.emplace_back(std::string(random() % 25, static_cast<char>('a' + c % 26)));
      if (random() % 4 == 0) {
        own.assign(key, text);
        slabbed.assign(key, text);
      } else {
        EXPECT_EQ(slabbed.insert(key, text), own.insert(key, text));
      }
    }
    ASSERT_EQ(slabbed.entries(), own.entries()) << round;
    EXPECT_EQ(slabbed.text_bytes(), own.text_bytes());
    // An entry counts 16 bytes beside its text. With reserve(2, 40) the block has 72 bytes; three
    // entries with 30 bytes of text need 78 and must have left the slab. The check goes one way
    // only: a row that still fits is not required to have stayed.
    if (slabbed.text_bytes() + slabbed.size() * 16 > entries * 16 + bytes) {
      EXPECT_TRUE(slabbed.owns_block()) << round;
    }
    const P6Row copy = slabbed;
    EXPECT_TRUE(copy.owns_block());
    EXPECT_EQ(copy, own);
    // The target already holds a key, so assignment has to replace the old contents and not merge
    // into them.
    P6Row assigned;
    assigned.insert("Old", "text");
    assigned = slabbed;
    EXPECT_EQ(assigned, own);
    // Ownership is read before the move because the source is emptied by it; moving hands over the
    // block, whichever kind it is.
    const bool owned = slabbed.owns_block();
    P6Row moved = std::move(slabbed);
    EXPECT_EQ(moved.owns_block(), owned);
    EXPECT_EQ(moved, own);
    EXPECT_TRUE(slabbed.empty());
    EXPECT_TRUE(slabbed.insert("Z", "after"));
    // The emptied row keeps no tie to the slab: its next key goes into a block of its own.
    EXPECT_TRUE(slabbed.owns_block());
  }
  // A block larger than a slab hands out is the row's own from the start.
  P6Row large;
  // The four entries come on top of the text bytes, which alone reach the limit, so the whole
  // block is over it.
  large.reserve(4, P6RowSlab::kLargestBlock, slab);
  EXPECT_TRUE(large.owns_block());
}

// Rows from slabs live as long as the set holding the slabs, moved with it; a copy of the set owns
// its rows' blocks and outlives the original; sets compare by their rows alone.
TEST(P6Row, SlabsGoWithTheSetHoldingTheirRows) {
  // The optional lets the test destroy the set at a chosen point, with reset, while its rows live
  // on elsewhere.
  std::optional<P6ObjectSet> set(std::in_place);
  {
    P6ObjectSet part;
    P6RowSlab& slab = part.row_slabs.add();
    for (int i = 0; i < 5000; ++i) {
      P6Row row;
      // Keys and texts come to at most 8 + 4 + 4 + 13 = 29 bytes, so each row fits its 40 and
      // stays in the slab.
      row.reserve(2, 40, slab);
      row.insert("ObjectId", std::to_string(i));
      row.insert("Name", "Activity " + std::to_string(i));
      part.activities.push_back(std::move(row));
    }
    EXPECT_GT(slab.piece_bytes(), P6RowSlab::kPiece);
    // Moving the vector leaves the text blocks in the slab, so the slabs must follow before part
    // goes out of scope; otherwise the rows would point into freed memory.
    set->activities = std::move(part.activities);
    set->row_slabs.add_all(std::move(part.row_slabs));
    EXPECT_EQ(part.row_slabs.size(), 0u);
  }
  P6ObjectSet moved = std::move(*set);
  // From here the rows can be read only if the slabs really moved along.
  set.reset();
  ASSERT_EQ(moved.activities.size(), 5000u);
  EXPECT_EQ(moved.row_slabs.size(), 1u);
  EXPECT_EQ(moved.activities[4321].get("Name"), "Activity 4321");
  std::optional<P6ObjectSet> copy(moved);
  EXPECT_EQ(copy->row_slabs.size(), 0u);
  EXPECT_TRUE(copy->activities[7].owns_block());
  // The copy holds no slab and the original holds one, yet they are equal.
  EXPECT_EQ(*copy, moved);
  P6ObjectSet other;
  other = std::move(moved);
  EXPECT_EQ(other.activities[4999].get("ObjectId"), "4999");
  // Assigning an empty set releases the slabs, and the copy must still read its texts.
  other = P6ObjectSet();
  EXPECT_EQ(copy->activities[4999].get("ObjectId"), "4999");
}

// Field names compared eight bytes at a time order and match as string views do, whatever their
// lengths, shared beginnings and bytes (high ones included).
TEST(P6RowKeys, CompareAsStringViewsDo) {
  std::mt19937 random(11);
  // Bytes from 0x80 up are negative where char is signed, but string views order them as unsigned,
  // after all ASCII.
  const std::string letters = "AaBbZz09_\x7F\x80\xC3\xFF";
  // "ObjectId" fills exactly eight bytes and "ObjectIds" runs one past. "PlannedStartDate" and
  // "PlannedStartDatf" differ only in byte 16, the last of the second group of eight.
  std::vector<std::string> keys = {
      "", "A", "a", "Id", "ObjectId", "ObjectIds", "PlannedStartDate", "PlannedStartDatf", "PlannedFinishDate"};
  for (int k = 0; k < 300; ++k) {
    // New keys start from a cut piece of an earlier one, so long shared beginnings are frequent.
    std::string key = keys[random() % keys.size()].substr(0, random() % 20);
    const std::size_t more = random() % 20;
    for (std::size_t i = 0; i < more; ++i) key += letters[random() % letters.size()];
    keys.push_back(key);
  }
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      ASSERT_EQ(key_less(a, b), std::string_view(a) < std::string_view(b)) << a << " " << b;
      ASSERT_EQ(same_key(a, b), a == b) << a << " " << b;
    }
  }
}

TEST(P6TimeText, MinuteOfDay) {
  struct Case {
    std::string text;
    bool finish;
    std::optional<uint16_t> minute;
  };
  // A finish at minute 59 counts as the full hour: 16:59 gives 16 * 60 + 59 + 1 = 1020, while as a
  // start it stays 1019. A finish at 00:00 is the end of the day, 1440, and 24:30 is held at 1440.
  // No value means unreadable, which differs from 0, midnight.
  const std::vector<Case> cases = {
      {"08:00", false, 480},
      {"12:00", true, 720},
      {"16:59", true, 1020},
      {"23:59", true, 1440},
      {"16:59", false, 1019},
      {"00:00", true, 1440},
      {"00:00", false, 0},
      {"8", false, 480},
      {"17", true, 1020},
      {"25:00", false, {}},
      {"24:00", false, 1440},
      {"24:30", true, 1440},
      {" 08:30:45 ", false, 510},
      {"2025-01-06T07:30:00", false, 450},
      {"+8:+5", false, 485},
      {"8:60", false, {}},
      {"", false, {}},
      {"ab:00", false, {}},
      {":30", false, {}},
      {"8:", false, {}},
      {"- 8", false, {}},
      {"70000", false, {}},
      {"8 : 15", false, 495},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_minute_of_day(c.text, c.finish), c.minute) << c.text << " " << c.finish;
}

TEST(P6TimeText, DayOfWeek) {
  struct Case {
    std::string text;
    std::optional<unsigned> day;
  };
  // Days count from 0 for Sunday, while digits count from 1, so "1" gives 0. A name may be cut to
  // three letters but not to two, and may not run longer than the full name. Spaces and
  // punctuation are ignored.
  const std::vector<Case> cases = {
      {"Sunday", 0},   {"MONDAY", 1}, {"Mon.", 1},     {"tues", 2}, {"wednesd", 3}, {"thur", 4},    {"Thurs", 4},
      {"Thu.", 4},     {"fri", 5},    {"Saturday", 6}, {"1", 0},    {"7", 6},       {"su", {}},     {"t", {}},
      {"sundays", {}}, {"0", {}},     {"8", {}},       {"", {}},    {"- 2 -", 1},   {"Mo nday", 1}, {"3a", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_day_of_week(c.text), c.day) << c.text;
}

TEST(P6ObjectsJson, RowsTakeScalarsAsText) {
  const json v = json::parse(
      R"({"Name": null, "Empty": "", "IsDefault": true, "HoursPerDay": 8, "Neg": -3, "Half": 0.5,
          "Big": 18446744073709551615, "Kids": [1], "Obj": {"a": 1}, "Text": " padded "})");
  const P6Row row = json_object_row(v);
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  // A null, an array or an object leaves no key, while an empty string keeps one. The largest
  // 64-bit number keeps all its digits, which a double would lose.
  EXPECT_EQ(row.entries(), (Entries{{"Big", "18446744073709551615"},
                                    {"Empty", ""},
                                    {"Half", "0.5"},
                                    {"HoursPerDay", "8"},
                                    {"IsDefault", "true"},
                                    {"Neg", "-3"},
                                    {"Text", " padded "}}));
  EXPECT_TRUE(json_object_row(json::array()).empty());
}

TEST(P6ObjectsJson, ItemsOfObjectsAndArrays) {
  const json v = json::parse(R"({"One": {"a": 1}, "Many": [1, "x", {}], "Scalar": 3})");
  // A lone object counts as a list of one; an array gives all its items, objects or not.
  EXPECT_EQ(json_items(v, "One").size(), 1u);
  EXPECT_EQ(json_items(v, "Many").size(), 3u);
  EXPECT_TRUE(json_items(v, "Scalar").empty());
  EXPECT_TRUE(json_items(v, "None").empty());
  EXPECT_TRUE(json_items(json::array(), "One").empty());
}

TEST(P6ObjectsJson, WholeReply) {
  const json reply = json::parse(R"({
    "Project": {"ObjectId": 4711, "Name": "Plant"},
    "WBS": ["text", {"ObjectId": 1}],
    "Calendar": [3],
    "Warnings": ["first", 2, "second"],
    "Other": [{"x": 1}]
  })");
  const P6ObjectSet set = p6_objects_from_json(reply);
  ASSERT_EQ(set.projects.size(), 1u);
  EXPECT_EQ(set.projects[0].get("ObjectId"), "4711");
  // An item that is no object still takes its place as an empty row, so positions match those in
  // the reply.
  ASSERT_EQ(set.wbs.size(), 2u);
  EXPECT_TRUE(set.wbs[0].empty());
  ASSERT_EQ(set.calendars.size(), 1u);
  EXPECT_EQ(set.calendars[0], P6CalendarObject{});
  EXPECT_TRUE(set.resources.empty());
  EXPECT_EQ(set.warnings, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(p6_objects_from_json(json::array({1, 2})), P6ObjectSet{});
}

TEST(P6ObjectsJson, Calendar) {
  const json v = json::parse(R"({
    "ObjectId": 5, "HoursPerDay": 8,
    "StandardWorkWeek": {"StandardWorkHours": [
      {"DayOfWeek": "Monday", "WorkTime": [{"Start": "08:00", "Finish": "12:00"}, {"Start": "13:00", "Finish": "16:59"}]},
      {"DayOfWeek": "Tuesday", "WorkTime": {"Start": "12:00", "Finish": "08:00"}},
      {"DayOfWeek": "Monday", "WorkTime": [{"Start": "00:00", "Finish": "00:00"}, {"Start": "8", "Finish": "17"}]},
      {"DayOfWeek": 3, "WorkTime": {"Start": "08:00", "Finish": "12:00"}},
      {"DayOfWeek": "Friday", "WorkTime": [{"Start": 8, "Finish": "12:00"}, {"Start": "25:00", "Finish": "26:00"}]}
    ]},
    "HolidayOrExceptions": {"HolidayOrException": [
      {"Date": "2025-12-25T00:00:00"},
      {"Date": "2025-12-27", "WorkTime": {"Start": "08:00", "Finish": "12:00"}},
      {"Date": "25/12/2025"},
      {"Date": "2025-12-5"},
      {"Date": " 2025-12-26"}
    ]}
  })");
  const P6CalendarObject cal = p6_calendar_from_json(v);
  EXPECT_EQ(cal.fields.get("HoursPerDay"), "8");
  EXPECT_FALSE(cal.fields.contains("StandardWorkWeek"));
  ASSERT_TRUE(cal.work_week);
  const P6WorkWeek& w = *cal.work_week;
  // Monday is listed twice and the later entry replaces the earlier one. Its two periods overlap
  // and are kept as they are, unmerged.
  EXPECT_EQ(w[1], (std::vector<P6WorkTime>{{0, 1440}, {480, 1020}}));
  // A period finishing before it starts is dropped, leaving Tuesday without working time.
  EXPECT_TRUE(w[2].empty());
  // The day given as the number 3 is not read: neither index 3 nor index 2, which the text "3"
  // would mean, gets its hours.
  EXPECT_TRUE(w[3].empty());
  // A start given as a number is dropped, though the text "8" is read for Monday.
  EXPECT_TRUE(w[5].empty());
  EXPECT_TRUE(w[0].empty() && w[6].empty());
  // Only dates starting at the first character as a full YYYY-MM-DD are kept; a leading space or a
  // one-digit day drops the exception.
  ASSERT_EQ(cal.exceptions.size(), 2u);
  EXPECT_EQ(cal.exceptions[0], (P6CalendarException{LocalDate{2025, 12, 25}, {}}));
  EXPECT_EQ(cal.exceptions[1], (P6CalendarException{LocalDate{2025, 12, 27}, {{480, 720}}}));

  const P6CalendarObject unread =
      p6_calendar_from_json(json::parse(R"({"StandardWorkWeek": {"StandardWorkHours": [{"DayOfWeek": "Someday"}]}})"));
  // With no readable day there is no work week at all, which differs from a week of seven empty
  // days.
  EXPECT_FALSE(unread.work_week);
}

}  // namespace
}  // namespace norvo::connectors
