// A hand-written export that uses every table the builder reads and every variant of every enumeration.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo {
namespace {

std::string rich_bytes() {
  // The path starts at NORVO_SOURCE_DIR, a macro set by the build, so the test does not depend on
  // the directory it is run from.
  return test_support::read_file_bytes(std::string(NORVO_SOURCE_DIR) + "/norvo-xer/tests/data/rich_schedule.xer");
}

Schedule rich_schedule() {
  auto file = read_xer_tables(rich_bytes());
  // EXPECT is used because a gtest ASSERT returns without a value and so cannot stand in a
  // function that returns a Schedule. After a failed read the caller gets an empty schedule, and
  // its own counts then fail too.
  EXPECT_TRUE(file.ok()) << (file ? "" : file.error().text());
  if (!file) return {};
  return build_schedule(*file, "rich_schedule.xer");
}

TEST(RichFixture, UsesEveryTableAndEveryVariant) {
  const Schedule s = rich_schedule();
  // Names go into a set, so a table that occurs twice counts once here, whereas s.tables has an
  // entry for each summary.
  std::set<std::string> modelled;
  for (const auto& t : s.tables)
    if (t.modelled) modelled.insert(t.name);
  EXPECT_EQ(modelled.size(), 15u);
  EXPECT_EQ(s.tables.size(), 18u);

  // The size of each set is the number of different variants met, not of rows: the nine activities
  // below have to show seven kinds and three statuses between them. When the fixture is edited,
  // the last row with a given variant must not go.
  std::set<ActivityKind> kinds;
  std::set<ActivityStatus> statuses;
  std::set<ConstraintKind> constraints;
  for (const auto& a : s.activities) {
    kinds.insert(a.kind);
    statuses.insert(a.status);
    if (a.primary_constraint) constraints.insert(a.primary_constraint->kind);
    // Both constraints feed the same set, so a kind that is found only as a secondary constraint
    // still counts towards the ten.
    if (a.secondary_constraint) constraints.insert(a.secondary_constraint->kind);
  }
  std::set<RelationshipKind> links;
  for (const auto& r : s.relationships) links.insert(r.kind);
  EXPECT_EQ(kinds.size(), 7u);
  EXPECT_EQ(statuses.size(), 3u);
  EXPECT_EQ(constraints.size(), 10u);
  EXPECT_EQ(links.size(), 4u);

  EXPECT_EQ(s.projects.size(), 3u);
  EXPECT_EQ(s.schedule_options.size(), 2u);
  EXPECT_EQ(s.calendars.size(), 8u);
  EXPECT_EQ(s.wbs.size(), 5u);
  EXPECT_EQ(s.activities.size(), 9u);
  EXPECT_EQ(s.relationships.size(), 8u);
  EXPECT_EQ(s.resources.size(), 3u);
  EXPECT_EQ(s.resource_rates.size(), 3u);
  EXPECT_EQ(s.assignments.size(), 2u);
  EXPECT_EQ(s.code_types.size(), 3u);
  EXPECT_EQ(s.codes.size(), 3u);
  EXPECT_EQ(s.code_assignments.size(), 2u);
  EXPECT_EQ(s.udf_types.size(), 4u);
  EXPECT_EQ(s.udf_values.size(), 5u);
  EXPECT_EQ(s.expenses.size(), 2u);

  // A project name can be a text, an empty text or absent. The three projects hold one case each,
  // and the last two must not be merged.
  EXPECT_EQ(s.projects[0].name, std::optional<std::string>("Bridge over the river"));
  EXPECT_EQ(s.projects[1].name, std::optional<std::string>(""));
  EXPECT_EQ(s.projects[2].name, std::nullopt);
  // The derived calendar takes its base's six-day week and the global holidays of that base's base do not
  // reach it (only a CA_Base base shares its exceptions).
  EXPECT_EQ(s.calendars[2].week, s.calendars[1].week);
  // Only one exception is left, so nothing came through from two levels up.
  EXPECT_EQ(s.calendars[2].exceptions.size(), 1u);
  // The project calendar keeps its own 2024-01-02 and inherits the other two global dates.
  EXPECT_EQ(s.calendars[1].exceptions.at(LocalDate{2024, 1, 2}), (std::vector<WorkPeriod>{{540, 780}}));
  EXPECT_EQ(s.calendars[1].exceptions.count(LocalDate{2024, 1, 1}), 1u);
  // The overridden date and the two inherited ones make three. The fourth is a further date that
  // the calendar holds itself.
  EXPECT_EQ(s.calendars[1].exceptions.size(), 4u);

  // The full list is compared, so a change in wording, count or order fails the test. Notes on the
  // file and its texts come first, then the totals for links and activities, then the calendars
  // one after another.
  EXPECT_EQ(s.warnings,
            (std::vector<std::string>{
                "decoded as utf-8",
                "1 rows had fewer values than fields and were padded",
                "TASK row 7, task_name: 1 control characters removed",
                "3 TASKPRED rows skipped (missing ids or unknown relationship type)",
                "1 relationships reference activities in projects not included in this file (external dependencies)",
                "1 relationships reference activities missing from the file",
                "2 activities reference a calendar that is not in the file",
                "2 activities reference a WBS node that is not in the file",
                "calendar 'Orphan derived': work week not stored and base calendar unavailable — assumed "
                "Mon–Fri 08:00–16:00",
                "calendar 'Empty text': calendar data is empty",
                "calendar 'Empty text': no usable work week — assumed Mon–Fri 10h/day",
                "calendar 'Broken text': unknown weekday node '8'",
                "calendar 'Broken text': ignored inverted work period [\"s\", \"17:00\", \"f\", \"08:00\"]",
                "calendar 'Broken text': unreadable work period [\"s\", \"8\", \"f\", \"9\"]",
                "calendar 'Unparsable': calendar data could not be parsed: expected '(' at 5",
                "calendar 'Unparsable': no usable work week — assumed Mon–Fri 8h/day",
                "calendar 'Nested base': work week not stored and base calendar unavailable — assumed Mon–Fri "
                "08:00–16:00",
            }));
  // The calendar keeps six warnings of its own, while no calendar name has more than three lines
  // in the list above. The schedule's list is therefore not a complete copy of these.
  EXPECT_EQ(s.calendars[5].parse_warnings.size(), 6u);
}

// Writing, reading and writing again must reproduce the same bytes. The last check compares two
// schedules that were both read from a payload, so it shows that reading is stable, not that every
// field of the built schedule is in the payload.
TEST(RichFixture, PayloadIsAFixedPointOfWriteAndRead) {
  const Schedule s = rich_schedule();
  const std::string first = write_schedule_json(s);
  auto read = schedule_from_json(first);
  ASSERT_TRUE(read.ok()) << read.error().text();
  const std::string second = write_schedule_json(*read);
  EXPECT_EQ(second, first);
  auto again = schedule_from_json(second);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, *read);
}

// Collects the pieces of a payload written to a sink.
struct Pieces : json::TextSink {
  std::vector<std::string> pieces;
  void take(std::string& piece) override {
    // Moving avoids a copy of a large piece. A moved-from string has unspecified contents, so the
    // clear that follows is what hands the writer back an empty buffer.
    pieces.push_back(std::move(piece));
    piece.clear();
  }
};

// Hands a text on in the pieces it was written in.
struct PiecesSource : json::TextSource {
  explicit PiecesSource(const std::vector<std::string>& p) : pieces(p) {}
  // This is a reference, not a copy, so the vector must outlive the source and must not change
  // while it is being read.
  const std::vector<std::string>& pieces;
  std::size_t next = 0;
  // The piece is appended to what the reader still holds in the string, never assigned over it. At
  // the end the position stays put, so further calls go on returning false.
  bool more(std::string& out) override {
    if (next == pieces.size()) return false;
    out += pieces[next++];
    return true;
  }
};

TEST(RichFixture, PayloadWrittenAndReadInPiecesIsTheWholeText) {
  Schedule s = rich_schedule();
  // A long name full of control bytes is cut inside its string.
  s.activities[0].name = std::string(200000, '\x01') + "end";
  const std::string whole = write_schedule_json(s);
  // The size says when a piece may be handed over and is not a hard maximum: the check below
  // allows for a whole stretch of escaped text on top of it.
  for (std::size_t piece_bytes : {std::size_t{1}, std::size_t{4096}}) {
    Pieces sink;
    std::string buffer;
    // The JsonOut is a temporary that ends with this statement. The buffer has to be empty
    // straight after it, which means that the last part has reached the sink as well.
    append_schedule_json(json::JsonOut(buffer, sink, piece_bytes), s);
    EXPECT_TRUE(buffer.empty());
    std::string joined;
    std::size_t largest = 0;
    for (const auto& p : sink.pieces) {
      joined += p;
      largest = std::max(largest, p.size());
    }
    EXPECT_EQ(joined, whole);
    // No piece much larger than one escaped stretch of a string.
    EXPECT_LE(largest, piece_bytes + 6 * (std::size_t{64} << 10) + 4096);
    EXPECT_GT(sink.pieces.size(), 3u);

    // The pieces go back with the same cuts, some of them inside a string, so the reader has to
    // carry its state from one piece to the next.
    PiecesSource source(sink.pieces);
    auto read = schedule_from_json(source);
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(*read, *schedule_from_json(whole));
  }
}

TEST(RichFixture, BuildingOnEightThreadsGivesIdenticalPayloads) {
  const std::string bytes = rich_bytes();
  auto file = read_xer_tables(bytes);
  ASSERT_TRUE(file.ok());
  // The reference payload is made on this thread before any other starts, so it cannot be affected
  // by the sharing under test.
  const std::string expected = write_schedule_json(build_schedule(*file, "rich_schedule.xer"));
  // The vector has its full size before the threads start, and each thread writes only its own
  // element, so no lock is needed. Growing it while they run would move the elements.
  std::vector<std::string> payloads(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    // The index is captured by value because the loop goes on changing it. Everything else is
    // captured by reference and stays alive until the joins below.
    threads.emplace_back([&, i] {
      std::string out;
      for (int round = 0; round < 20; ++round) {
        // Half the threads share one XerFile, the others read their own.
        if (i % 2 == 0) {
          // Four threads build from the same file object at once, which works only as long as
          // building reads it without changing it.
          out = write_schedule_json(build_schedule(*file, "rich_schedule.xer"));
        } else {
          auto own = read_xer_tables(bytes);
          if (own) out = write_schedule_json(build_schedule(*own, "rich_schedule.xer"));
        }
        // Stopping at the first difference keeps the wrong payload, which the check after the
        // joins then reports. Further rounds would overwrite it.
        if (out != expected) break;
      }
      payloads[i] = std::move(out);
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& p : payloads) EXPECT_EQ(p, expected);
}

}  // namespace
}  // namespace norvo
