/*
 * Checks how a text such as "ds:12:345" becomes a VersionRef, and how load_with_baseline_ref turns
 * such a text into a schedule, a project id and a label. The first test runs a table of texts
 * through the parser alone. The second stores a fixture schedule and loads it in its stored and
 * its engine form, then tries references that cannot be loaded. Errors are compared as whole
 * texts, so a change of wording fails here.
 */
#include "norvo/core/version_ref.hpp"

#include <gtest/gtest.h>

#include "norvo/core/datasets.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

// There are two sorts of fault. An unknown prefix or a wrong number of fields is reported with the
// whole text; once the shape fits, the error is that of the first field that is not a 64-bit
// integer. So "ds:12" is an invalid reference, while "ds:12:" has its second number empty.
TEST(VersionRef, ReadsTheFourFormsAndNamesEveryFault) {
  struct Case {
    const char* text;
    const char* error;  // empty: reads
    VersionRef::Kind kind = VersionRef::Kind::Stored;
    // Numbers a case leaves out stay 0, so the "ds" and "eng" cases also check that baseline_id is
    // 0.
    int64_t first = 0, second = 0, third = 0;
  };
  const Case cases[] = {
      {"ds:12:345", "", VersionRef::Kind::Stored, 12, 345},
      {"eng:12:345", "", VersionRef::Kind::Engine, 12, 345},
      {"p6b:12:345:678", "", VersionRef::Kind::P6Baseline, 12, 345, 678},
      {"sc:7", "", VersionRef::Kind::Scenario, 7},
      {"ds:+12:-345", "", VersionRef::Kind::Stored, 12, -345},
      {"ds:-9223372036854775808:9223372036854775807", "", VersionRef::Kind::Stored, INT64_MIN, INT64_MAX},
      {"ds:12", "invalid version reference 'ds:12'"},
      {"ds:12:345:6", "invalid version reference 'ds:12:345:6'"},
      {"DS:12:345", "invalid version reference 'DS:12:345'"},
      {"sc:1:2", "invalid version reference 'sc:1:2'"},
      {"", "invalid version reference ''"},
      {"ds:12:", "cannot parse integer from empty string"},
      {"ds:1x:2", "invalid digit found in string"},
      {"ds: 1:2", "invalid digit found in string"},
      {"ds:+:2", "invalid digit found in string"},
      {"ds:1:9223372036854775808", "number too large to fit in target type"},
      {"ds:-9223372036854775809:1", "number too small to fit in target type"},
      {"ds:x:99999999999999999999", "invalid digit found in string"},  // fields are read in order
  };
  for (const Case& c : cases) {
    auto r = parse_version_ref(c.text);
    if (*c.error) {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error().text(), c.error) << c.text;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().text();
    EXPECT_EQ(r->kind, c.kind) << c.text;
    if (c.kind == VersionRef::Kind::Scenario) {
      EXPECT_EQ(r->scenario_id, c.first) << c.text;
    } else {
      EXPECT_EQ(r->dataset_id, c.first) << c.text;
      EXPECT_EQ(r->project_id, c.second) << c.text;
      EXPECT_EQ(r->baseline_id, c.third) << c.text;
    }
  }
}

TEST(VersionRef, LoadsStoredAndEngineVersions) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  int64_t dataset = 0;
  {
    // The block gives the store's lock back before the loads below, which read through the same
    // service; a std::mutex must not be taken twice by one thread.
    auto store = service->store.lock();
    dataset = *store_insert_dataset(**store, "original", "plan", testing::two_project_schedule(), std::nullopt);
  }
  const std::string d = std::to_string(dataset);

  // The stored version is the whole schedule, whatever project is named.
  auto stored = load_with_baseline_ref(*service, "ds:" + d + ":10");
  ASSERT_TRUE(stored.ok()) << stored.error().text();
  EXPECT_EQ(stored->schedule->projects.size(), 2u);
  EXPECT_EQ(stored->project_id, 10);
  // The middle dot takes two bytes in UTF-8, so "P1", a space and the dot make the five bytes
  // compared.
  EXPECT_EQ(stored->label.substr(0, 5), "P1 \u00B7");

  // The engine version is the project alone, a separate copy each time.
  auto first = load_with_baseline_ref(*service, "eng:" + d + ":10");
  auto second = load_with_baseline_ref(*service, "eng:" + d + ":10");
  ASSERT_TRUE(first.ok()) << first.error().text();
  ASSERT_TRUE(second.ok());
  // Different pointers with equal contents: the loads share no schedule, yet the same input gives
  // the same result.
  EXPECT_NE(first->schedule.get(), second->schedule.get());
  EXPECT_EQ(*first->schedule, *second->schedule);
  EXPECT_EQ(first->schedule->projects.size(), 1u);
  EXPECT_EQ(first->label, "Current (engine) \u00B7 " + stored->label);

  // The references from here on are well formed, so their errors come from loading and not from
  // parsing.
  EXPECT_EQ(load_with_baseline_ref(*service, "eng:" + d + ":20").error().text(),
            "project has no data date; it cannot be scheduled");
  EXPECT_EQ(load_with_baseline_ref(*service, "ds:999:10").error().text(), "dataset 999 not found");
  EXPECT_EQ(load_with_baseline_ref(*service, "sc:7").error().text(), "scenario 7 not found");
  EXPECT_EQ(load_with_baseline_ref(*service, "p6b:" + d + ":10:11").error().text(),
            "P6 baselines can only be read for projects opened live from a P6 database");
}

}  // namespace
}  // namespace norvo::core
