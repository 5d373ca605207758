// The replies written as text through the command entry against the text of the trees the same results
// build, over the real P6 exports: the bytes the page receives do not depend on how a reply is written.
#include <filesystem>
#include <string>

#include "command_support.hpp"
#include "norvo/analytics/analysis_views_json.hpp"
#include "norvo/analytics/compare.hpp"
#include "norvo/analytics/critical_json.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/prepare.hpp"
#include "norvo/core/project_analyses.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/core/version_ref.hpp"
#include "norvo/wire/compare_json.hpp"
#include "norvo/wire/health_json.hpp"
#include "norvo/wire/overview_result.hpp"
#include "norvo/wire/progress_result.hpp"
#include "norvo/wire/resource_loading.hpp"

namespace norvo::commands {
namespace {

namespace fs = std::filesystem;
using testing::CommandTest;

// Checks that commands replying with ready-made text give the same bytes as serialising a JSON
// tree of the same result. For each export, the test imports the file through the command entry,
// loads the stored dataset, and computes each result directly through the core and analytics
// functions. The helper sends the matching command and returns its text, which must equal the
// directly built tree's text. Both sides therefore need the same dataset, project and options, or
// a difference would say nothing about the writing.
class WrittenRepliesTest : public CommandTest {
 protected:
  // The reply's text as the page receives it; the reply must have been written as text.
  std::string written(std::string_view cmd, const Json& args) {
    Result<wire::Reply> r = service_reply(*service_, shell_, cmd, args);
    // The error is read just when the call failed; a successful result has none to print.
    EXPECT_TRUE(r.ok()) << cmd << ": " << (r ? std::string() : r.error().text());
    // EXPECT_TRUE doesn't leave the function, and ASSERT_TRUE can't be used in one that returns a
    // value, so this return keeps the failed result from being dereferenced.
    if (!r) return {};
    EXPECT_TRUE(r->is_written()) << cmd;
    return std::move(*r).text();
  }
};

TEST_F(WrittenRepliesTest, EveryProjectOfTheExportsMatchesItsTree) {
  for (const char* name : {"wk2.xer", "takt.xer", "rates.xer"}) {
    SCOPED_TRACE(name);
    const fs::path path = fs::path(NORVO_FIXTURES_DIR) / name;
    // GTEST_SKIP returns from the whole test, so one missing export also leaves the later ones in
    // the list unchecked.
    if (!fs::exists(path)) GTEST_SKIP() << "the P6 fixtures are not here: " << path;
    const int64_t d = ok("import_xer_path", {{"path", path.string()}}).value("datasetId", int64_t{-1});
    auto schedule = core::load_dataset(*service_, d);
    ASSERT_TRUE(schedule.ok());
    for (const Project& p : (*schedule)->projects) {
      SCOPED_TRACE(p.id);
      const Json args = {{"datasetId", d}, {"projectId", p.id}};
      const auto view = analytics::build_schedule_view(**schedule, p.id);
      ASSERT_TRUE(view.has_value());
      EXPECT_EQ(written("schedule_view", args), wire::reply_text(analytics::schedule_view_to_json(*view)));

      auto health = core::project_health(*service_, args);
      ASSERT_TRUE(health.ok()) << health.error().text();
      EXPECT_EQ(written("schedule_health", args), wire::reply_text(wire::health_report_to_json(*health)));

      auto overview = core::project_overview(*service_, args);
      ASSERT_TRUE(overview.ok()) << overview.error().text();
      EXPECT_EQ(written("project_overview", args), wire::reply_text(wire::project_overview_to_json(*overview)));
      // Dataset 5 and project 2 give "ds:5:2". The same reference serves as the progress baseline
      // and as both sides of the comparison, so the project is measured against itself.
      const std::string ref = "ds:" + std::to_string(d) + ":" + std::to_string(p.id);
      Json progress_args = args;
      progress_args["baselineRef"] = ref;
      auto progress = core::project_progress(*service_, progress_args, {});
      ASSERT_TRUE(progress.ok()) << progress.error().text();
      EXPECT_EQ(written("progress_forecast", progress_args),
                wire::reply_text(wire::progress_forecast_to_json(*progress)));
      auto loading = core::project_resource_loading(*service_, args);
      ASSERT_TRUE(loading.ok()) << loading.error().text();
      EXPECT_EQ(written("resource_loading", args), wire::reply_text(wire::resource_loading_to_json(*loading)));

      auto prepared = core::prepare_critical_schedule(*service_, d, p.id);
      ASSERT_TRUE(prepared.ok()) << prepared.error().text();
      // These names refer into prepared, which has to stay alive while they are used.
      const auto& [critical_schedule, run] = *prepared;
      const double near = core::near_critical_days(*service_);
      // The command's args carry neither of the values given here as nullopt and 10, so they must
      // agree with what the command uses by default.
      EXPECT_EQ(written("critical_paths", args),
                wire::reply_text(analytics::critical_path_result_to_json(analytics::find_critical_paths(
                    *critical_schedule, p.id, run->result, run->report, std::nullopt, 10, near))));
      for (const Activity& act : (*schedule)->activities) {
        // The first activity of this project is traced and the break ends the search; a project
        // without activities gets no trace check.
        if (act.project_id != p.id) continue;
        analytics::TraceRequest request;
        request.root = act.id;
        // Set here and in trace_args alike, so both traces follow the same links.
        request.driving_only = false;
        request.near_critical_days = near;
        Json trace_args = args;
        trace_args["activityId"] = act.id;
        trace_args["drivingOnly"] = false;
        EXPECT_EQ(written("critical_trace", trace_args),
                  wire::reply_text(analytics::trace_result_to_json(
                      analytics::trace_logic(*critical_schedule, p.id, run->result, request))));
        break;
      }

      auto a = core::load_with_baseline_ref(*service_, ref);
      ASSERT_TRUE(a.ok());
      const wire::CompareResult same =
          analytics::compare_schedules(a->label, *a->schedule, a->project_id, a->label, *a->schedule, a->project_id);
      EXPECT_EQ(written("compare_versions", {{"a", ref}, {"b", ref}}),
                wire::reply_text(wire::compare_result_to_json(same)));
    }
    // Runs once per export, outside the project loop; at(0) throws on a schedule without
    // activities instead of reading past the end.
    const Activity& first = (*schedule)->activities.at(0);
    const auto detail = analytics::build_activity_detail(**schedule, first.id);
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(written("activity_detail", {{"datasetId", d}, {"activityId", first.id}}),
              wire::reply_text(analytics::activity_detail_to_json(*detail)));
  }
}

}  // namespace
}  // namespace norvo::commands
