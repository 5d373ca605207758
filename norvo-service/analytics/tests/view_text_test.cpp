// The schedule view and the activity detail written as text against the text of their trees, over the
// real P6 exports and generated projects: every project, every activity's detail, byte for byte.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_fixture.hpp"
#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::analytics {
namespace {

// Every project's view, and the detail of every activity (every 7th in a large schedule).
void expect_texts_match_trees(const Schedule& schedule) {
  for (const Project& p : schedule.projects) {
    const std::optional<ScheduleView> view = build_schedule_view(schedule, p.id);
    ASSERT_TRUE(view.has_value());
    ASSERT_EQ(schedule_view_text(*view), wire::reply_text(schedule_view_to_json(*view))) << "project " << p.id;
  }
  // One index serves every detail, as the cached dataset's does.
  const std::shared_ptr<const ActivityDetailIndex> index = build_activity_detail_index(schedule);
  const std::size_t step = schedule.activities.size() > 2000 ? 7 : 1;
  for (std::size_t i = 0; i < schedule.activities.size(); i += step) {
    const std::optional<ActivityDetail> detail = build_activity_detail(schedule, *index, schedule.activities[i].id);
    ASSERT_TRUE(detail.has_value());
    ASSERT_EQ(activity_detail_text(*detail), wire::reply_text(activity_detail_to_json(*detail)))
        << "activity " << schedule.activities[i].id;
  }
}

// The comparison of the first project with a copy whose durations, names and links changed.
void expect_comparison_matches_tree(const Schedule& a) {
  Schedule b = a;
  for (std::size_t i = 0; i < b.activities.size(); i += 3) b.activities[i].original_duration_hrs += 8.0;
  for (std::size_t i = 0; i < b.activities.size(); i += 11) b.activities[i].name += " \"rev\"";
  if (b.relationships.size() > 2) b.relationships.erase(b.relationships.begin() + 1);
  const int64_t id = a.projects.at(0).id;
  const wire::CompareResult result = compare_schedules("A", a, id, "B", b, id);
  EXPECT_EQ(wire::written_reply<&wire::write_compare_result>(result).text(),
            wire::reply_text(wire::compare_result_to_json(result)));
  // The project against itself answers as against a copy of itself.
  const Schedule copy = a;
  EXPECT_EQ(wire::reply_text(wire::compare_result_to_json(compare_schedules("A", a, id, "B", a, id))),
            wire::reply_text(wire::compare_result_to_json(compare_schedules("A", a, id, "B", copy, id))));
}

TEST(ViewTexts, RealExportsMatchTheirTrees) {
  for (const char* name : {"wk2.xer", "takt.xer", "rates.xer"}) {
    SCOPED_TRACE(name);
    const std::optional<Schedule> schedule = testing::read_fixture(name);
    if (!schedule) GTEST_SKIP() << "the P6 fixtures are not here: " << testing::fixture_path(name);
    expect_texts_match_trees(*schedule);
    expect_comparison_matches_tree(*schedule);
  }
}

TEST(ViewTexts, GeneratedProjectsMatchTheirTrees) {
  for (const bench::XerTextEncoding encoding : {bench::XerTextEncoding::Utf8, bench::XerTextEncoding::Windows1252}) {
    bench::XerSize size;
    size.tasks = 3000;
    size.relationships = 6000;
    size.wbs_nodes = 60;
    size.encoding = encoding;
    auto tables = read_xer_tables(bench::generate_xer(size));
    ASSERT_TRUE(tables.ok()) << tables.error().text();
    const Schedule schedule = build_schedule(*tables);
    expect_texts_match_trees(schedule);
    expect_comparison_matches_tree(schedule);
  }
}

// Texts a P6 export may hold that need escapes or are not UTF-8 at all, and numbers at their edges.
TEST(ViewTexts, AwkwardTextsAndNumbersMatchTheirTrees) {
  Schedule s = testing::base_schedule();
  const char* names[] = {"say \"when\"", "back\\slash", "tab\there",   "line\nbreak",
                         "caf\xE9",      "\xC3",        "Straße 東京", "\x7F\x01"};
  const double lags[] = {0.0, -0.0, 1e-7, 1e20, 1.0 / 3.0, -12.5, std::nan("")};
  int64_t id = 1;
  for (const char* n : names) {
    Activity a = testing::task(id, std::string("A") + n);
    a.name = n;
    a.remaining_duration_hrs = lags[static_cast<std::size_t>(id) % std::size(lags)];
    s.activities.push_back(a);
    if (id > 1) s.relationships.push_back(test_support::link(id - 1, id, RelationshipKind::SS, lags[id % 7]));
    ++id;
  }
  s.projects.front().name = "P \"1\"\n";
  expect_texts_match_trees(s);
}

}  // namespace
}  // namespace norvo::analytics
