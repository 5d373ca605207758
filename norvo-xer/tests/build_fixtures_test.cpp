// The real P6 exports build into schedules with their counts and survive the payload round trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo {
namespace {

// One real export with the encoding and the counts that its build must yield. The test reads the
// file, builds the schedule, compares the counts, then writes the payload and reads it back, so a
// change in reading, building or JSON can show up here.
struct FixtureCase {
  const char* file;
  const char* encoding;
  std::size_t activities;
  std::size_t relationships;
};

class RealExport : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(RealExport, BuildsWithItsCountsAndRoundTrips) {
  // Only a missing folder skips the test. With the folder there, a file that reads as empty fails
  // the ASSERT below instead of passing unnoticed.
  if (!std::filesystem::exists(NORVO_FIXTURES_DIR))
    GTEST_SKIP() << "P6 fixtures folder not present: " NORVO_FIXTURES_DIR;
  const auto& c = GetParam();
  const std::string bytes = test_support::read_file_bytes(std::filesystem::path(NORVO_FIXTURES_DIR) / c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  auto file = read_xer_tables(bytes);
  ASSERT_TRUE(file.ok()) << file.error().text();
  const Schedule s = build_schedule(*file, std::string_view(c.file));

  EXPECT_EQ(s.activities.size(), c.activities);
  EXPECT_EQ(s.relationships.size(), c.relationships);
  ASSERT_FALSE(s.warnings.empty());
  EXPECT_EQ(s.warnings.front(), std::string("decoded as ") + c.encoding);
  EXPECT_EQ(s.source.kind, "xer");
  EXPECT_EQ(s.source.file_name, std::string(c.file));
  EXPECT_FALSE(s.projects.empty());
  EXPECT_FALSE(s.calendars.empty());
  // Holds for calendars without stored hours too, since building gives them an inherited or
  // assumed week.
  for (const auto& cal : s.calendars) {
    bool any = false;
    for (const auto& day : cal.week) any = any || !day.empty();
    EXPECT_TRUE(any) << "calendar " << cal.name << " has no usable week";
  }

  const std::string text = write_schedule_json(s);
  auto back = schedule_from_json(text);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(write_schedule_json(*back), text);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealExport,
                         ::testing::Values(FixtureCase{"takt.xer", "utf-8", 25, 40},
                                           FixtureCase{"wk2.xer", "windows-1252", 198, 301}),
                         [](const auto& info) {
                           // googletest allows only letters, digits and underscores in these
                           // names, so the text from the first dot on is cut: "takt.xer" becomes
                           // "takt".
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace norvo
