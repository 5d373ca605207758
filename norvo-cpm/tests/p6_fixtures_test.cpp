// The real P6 exports, freshly scheduled and reconciled with the dates P6 stored in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <unordered_map>

#include "norvo/builder/schedule_builder.hpp"
#include "norvo/cpm/reconcile.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::cpm {
namespace {

// An absent file and one that read_xer_tables rejects both come back as nullopt, so the caller's
// ASSERT_TRUE(schedule) fails the same way for either. The fixture name is also handed to
// build_schedule.
std::optional<Schedule> load_fixture(const char* name) {
  const std::filesystem::path path = std::filesystem::path(NORVO_FIXTURES_DIR) / name;
  if (!std::filesystem::exists(path)) return std::nullopt;
  auto file = read_xer_tables(test_support::read_file_bytes(path));
  if (!file) return std::nullopt;
  return build_schedule(*file, std::string_view(name));
}

// Nothing compared counts as 100 percent, which also avoids a division by zero. With 3 hits of 4
// it gives 75.0. The figure is printed and takes no part in the expectations.
double share(uint64_t hits, uint64_t of) {
  return of == 0 ? 100.0 : 100.0 * static_cast<double>(hits) / static_cast<double>(of);
}

// The parameter is a file name inside NORVO_FIXTURES_DIR; the instantiation at the end supplies
// the names.
class P6Export : public ::testing::TestWithParam<const char*> {};

TEST_P(P6Export, ReconcilesWithP6sOwnDates) {
  // A missing folder skips the test, but a missing file inside an existing folder fails it,
  // because load_fixture then returns nullopt.
  if (!std::filesystem::exists(NORVO_FIXTURES_DIR))
    GTEST_SKIP() << "P6 fixtures folder not present: " NORVO_FIXTURES_DIR;
  const std::optional<Schedule> schedule = load_fixture(GetParam());
  ASSERT_TRUE(schedule) << GetParam();
  ASSERT_FALSE(schedule->projects.empty());
  const int64_t project = schedule->projects.front().id;
  auto outcome = reconcile_project(*schedule, project);
  ASSERT_TRUE(outcome.ok()) << outcome.error().text();
  // The outcome wraps an optional, so success and presence are both asserted before the double
  // dereference below.
  ASSERT_TRUE(outcome->has_value());
  const ReconcileReport& r = (*outcome)->report;

  // The figures are printed before the expectations, so the log holds them whether the verdict
  // passes or fails.
  std::cout << "[ p6 ] " << GetParam() << ": verdict " << r.verdict << ", " << r.activities_compared
            << " activities; early starts exact " << r.early_start.exact << "/" << r.early_start.compared << " ("
            << share(r.early_start.exact, r.early_start.compared) << "%), early finishes exact " << r.early_finish.exact
            << "/" << r.early_finish.compared << " (" << share(r.early_finish.exact, r.early_finish.compared)
            << "%), late finishes exact " << r.late_finish.exact << "/" << r.late_finish.compared
            << ", floats within 1 h " << r.total_float.within1h << "/" << r.total_float.compared << " ("
            << share(r.total_float.within1h, r.total_float.compared) << "%), critical flags agree "
            << r.critical_agreement.exact << "/" << r.critical_agreement.compared << ", stale " << r.stale_p6_activities
            << "\n";
  for (const ReconcileCriterion& c : r.criteria)
    std::cout << "[ p6 ]   " << (c.passed ? "ok   " : "FAIL ") << c.text << "\n";
  for (size_t k = 0; k < r.worst.size() && k < 10; ++k) {
    const ReconcileMismatch& m = r.worst[k];
    std::cout << "[ p6 ]   " << m.code << " " << m.field << " diff " << m.diff_hrs << " h\n";
  }
  for (const CpmWarning& w : (*outcome)->result.warnings)
    std::cout << "[ p6 ]   warning " << w.code << " x" << w.count << "\n";

  EXPECT_EQ(r.verdict, "pass");
  // Each criterion is also expected by itself, so a failure names the criterion and not just the
  // verdict.
  for (const ReconcileCriterion& c : r.criteria) EXPECT_TRUE(c.passed) << c.text;
}

// Every late date the engine gives an activity that is not completed is the one P6 stored.
TEST_P(P6Export, LateDatesAreP6s) {
  if (!std::filesystem::exists(NORVO_FIXTURES_DIR))
    GTEST_SKIP() << "P6 fixtures folder not present: " NORVO_FIXTURES_DIR;
  const std::optional<Schedule> schedule = load_fixture(GetParam());
  ASSERT_TRUE(schedule) << GetParam();
  const int64_t project = schedule->projects.front().id;
  auto outcome = reconcile_project(*schedule, project);
  ASSERT_TRUE(outcome.ok() && outcome->has_value());
  const CpmResult& result = (*outcome)->result;
  // The map points into schedule->activities, so the schedule has to outlive it. at() below throws
  // for a result whose activity id is not in the schedule.
  std::unordered_map<int64_t, const Activity*> p6;
  for (const Activity& a : schedule->activities) p6.emplace(a.id, &a);
  size_t compared = 0;
  for (const CpmActivityResult& r : result.activities) {
    const Activity& a = *p6.at(r.activity_id);
    if (!r.scheduled || a.status == ActivityStatus::Completed) continue;
    // An activity lacking either stored late date is left out entirely.
    if (!a.late_start || !a.late_finish) continue;
    ++compared;
    EXPECT_EQ(r.late_start, a.late_start) << a.code << " late start";
    EXPECT_EQ(r.late_finish, a.late_finish) << a.code << " late finish";
  }
  // Without this, a run in which the filters above skipped all activities would pass with nothing
  // checked.
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, P6Export, ::testing::Values("takt.xer", "wk2.xer"), [](const auto& info) {
  std::string n = info.param;
  return n.substr(0, n.find('.'));
});

}  // namespace
}  // namespace norvo::cpm
