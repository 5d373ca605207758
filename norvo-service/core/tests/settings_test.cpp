#include "norvo/core/settings.hpp"

#include <gtest/gtest.h>

#include <future>

#include "norvo/core/powerbi_root.hpp"
#include "norvo/test_support/port_stand_ins.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using testing::open_service;
using testing::TempDir;

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = open_service(tmp.path());
    ASSERT_TRUE(service);
  }
  json set(const json& settings) {
    auto r = settings_set(*service, json{{"settings", settings}});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? *r : json();
  }
  json saved_app() {
    auto store = service->store.lock();
    auto v = store_setting_get(**store, "app");
    return v.ok() && v->has_value() ? **v : json();
  }
  TempDir tmp;
  std::shared_ptr<Service> service;
};

TEST_F(SettingsTest, EmptyStoreAnswersExactlyTheDefaults) {
  auto doc = settings_get(*service);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(*doc, settings_defaults());
  EXPECT_EQ(doc->dump(),
            R"({"appearance":{"density":"comfortable","theme":"p6-light"},"export":{"defaultFormat":"xlsx",)"
            R"("validateXer":true},"formats":{"currency":"USD","dateFormat":"dd-MMM-yy","timeFormat":"HH:mm"},)"
            R"("health":{"beiMin":0.95,"cpliMin":0.95,"criticalPathTestDelayDays":30.0,"fsPct":90.0,)"
            R"("hardConstraintsPct":5.0,"highDurationDays":44.0,"highDurationPct":5.0,"highFloatDays":44.0,)"
            R"("highFloatPct":5.0,"lagsPct":5.0,"leadsMax":0.0,"logicPct":5.0,"longLagDays":22.0,"missedPct":5.0,)"
            R"("resourcesScored":false},"schedule":{"criticalDefinition":"p6","durationUnit":"days",)"
            R"("nearCriticalDays":10},"security":{"allowAiAssistant":false,"readOnlyProduction":true},)"
            R"("simulation":{"defaultDistribution":"triangular","defaultIterations":5000,"defaultSeed":null,)"
            R"("maxThreads":0},"storage":{"keepImportedFiles":false}})");
}

TEST_F(SettingsTest, SavesMergeOverEarlierSavesAndDefaults) {
  json doc = set({{"appearance", {{"theme", "dark"}}}});
  EXPECT_EQ(doc["appearance"]["theme"], "dark");
  EXPECT_EQ(doc["appearance"]["density"], "comfortable");
  doc = set({{"simulation", {{"defaultSeed", 42}}}, {"updates", {{"autoCheck", true}}}});
  EXPECT_EQ(doc["appearance"]["theme"], "dark");
  EXPECT_EQ(doc["simulation"]["defaultSeed"], 42);
  EXPECT_EQ(doc["simulation"]["defaultIterations"], 5000);
  EXPECT_EQ(doc["updates"]["autoCheck"], true);
  // Only what was saved is stored.
  EXPECT_EQ(saved_app(), (json{{"appearance", {{"theme", "dark"}}},
                               {"simulation", {{"defaultSeed", 42}}},
                               {"updates", {{"autoCheck", true}}}}));
  // A saved null stays null in the merged document.
  doc = set({{"formats", {{"currency", nullptr}}}});
  EXPECT_TRUE(doc["formats"]["currency"].is_null());
}

TEST_F(SettingsTest, AbsentOrNonObjectSettingsAreRefusedAndKeepTheSavedDocument) {
  set({{"appearance", {{"theme", "dark"}}}});
  struct Case {
    json args;
    const char* message;
  };
  for (const Case& c :
       {Case{json::object(), "missing argument 'settings'"}, Case{json(nullptr), "missing argument 'settings'"},
        Case{json{{"settings", nullptr}}, "settings must be a JSON object"},
        Case{json{{"settings", json::array({1})}}, "settings must be a JSON object"},
        Case{json{{"settings", "x"}}, "settings must be a JSON object"}}) {
    auto r = settings_set(*service, c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error().message, c.message);
  }
  EXPECT_EQ(saved_app(), (json{{"appearance", {{"theme", "dark"}}}}));
}

// The system ends a path at a NUL, so a path setting holding one would be checked as one folder and used
// as another: every path setting refuses it, and the saved document stays as it was. Other texts may hold one.
TEST_F(SettingsTest, PathSettingsHoldingANulAreRefused) {
  set({{"appearance", {{"theme", "dark"}}}});
  const json before = saved_app();
  const std::string cut = (tmp.path() / "a").string() + std::string(1, '\0') + "/../../../etc";
  const std::string tail = " holds a NUL character, which no path can hold";
  struct Case {
    json settings;
    std::string message;
  };
  for (const Case& c :
       {Case{{{"powerbi", {{"root", cut}}}}, "the setting 'powerbi.root'" + tail},
        Case{{{"p6", {{"dbPath", cut}}}}, "the setting 'p6.dbPath'" + tail},
        Case{{{"p6", {{"javaApi", {{"home", cut}}}}}}, "the setting 'p6.javaApi.home'" + tail},
        Case{{{"p6", {{"javaApi", {{"home", "/opt/p6"}, {"java", cut}}}}}}, "the setting 'p6.javaApi.java'" + tail}}) {
    auto r = settings_set(*service, json{{"settings", c.settings}});
    ASSERT_FALSE(r.ok()) << c.settings.dump();
    EXPECT_EQ(r.error().text(), c.message);
  }
  EXPECT_EQ(saved_app(), before);
  // Texts that are no paths keep any character; so do the same keys under another section.
  set({{"appearance", {{"theme", cut}}}, {"export", {{"root", cut}}}});
  EXPECT_EQ(saved_app()["appearance"]["theme"], cut);
  // A root saved before such paths were refused is refused where it would be used.
  {
    auto store = service->store.lock();
    ASSERT_TRUE(store_setting_put(**store, "app", json{{"powerbi", {{"root", cut}}}}));
  }
  auto root = pbi_checked_output_root(*service);
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().text(), "the Power BI projects folder" + tail);
}

TEST_F(SettingsTest, UnreadableSavedDocumentReadsAsAbsent) {
  // Not JSON, and JSON nested far deeper than any write accepts (copying it would overflow the stack).
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& text : {std::string("{not json"), deep}) {
    {
      auto store = service->store.lock();
      ASSERT_TRUE((*store)->db.exec("DELETE FROM settings").ok());
      ASSERT_TRUE((*store)->db.exec("INSERT INTO settings(key,value) VALUES('app','" + text + "')").ok());
      (*store)->settings_revision->fetch_add(1);  // a write of the table, noted as store_setting_put notes it
    }
    EXPECT_EQ(*settings_get(*service), settings_defaults());
    json doc = set({{"appearance", {{"theme", "dark"}}}});
    EXPECT_EQ(saved_app(), (json{{"appearance", {{"theme", "dark"}}}}));
  }
}

TEST_F(SettingsTest, NearCriticalDaysAndPowerBiRoot) {
  EXPECT_EQ(near_critical_days(*service), 10.0);
  set({{"schedule", {{"nearCriticalDays", 5.5}}}});
  EXPECT_EQ(near_critical_days(*service), 5.5);
  set({{"schedule", {{"nearCriticalDays", -3}}}});
  EXPECT_EQ(near_critical_days(*service), -3.0);
  set({{"schedule", {{"nearCriticalDays", "5"}}}});
  EXPECT_EQ(near_critical_days(*service), 10.0);

  EXPECT_EQ(pbi_output_root(*service), stand_in::pbi_default_root());
  set({{"powerbi", {{"root", "   "}}}});
  EXPECT_EQ(pbi_output_root(*service), stand_in::pbi_default_root());
  // A root the check refuses is not saved; one it accepts is the folder, as stored.
  auto refused = settings_set(*service, json{{"settings", {{"powerbi", {{"root", " /srv/bi "}}}}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().causes, std::vector<std::string>{"' /srv/bi ' is not an absolute path"});
  EXPECT_EQ(pbi_output_root(*service), stand_in::pbi_default_root());
  const std::filesystem::path home = *user_home_folder();
  set({{"powerbi", {{"root", (home / "Power BI").string()}}}});
  EXPECT_EQ(pbi_output_root(*service), home / "Power BI");
}

// Readers keep the merged document until the settings are written: a reader does not wait for the
// store (held by a long load meanwhile), and every writer's change is seen by the next read.
TEST_F(SettingsTest, ReadersSeeEveryWriteWithoutWaitingForTheStore) {
  set({{"schedule", {{"nearCriticalDays", 7}}}});
  EXPECT_EQ(near_critical_days(*service), 7.0);
  {
    auto store = service->store.lock();
    ASSERT_TRUE(store.ok());
    auto read = std::async(std::launch::async, [&] { return near_critical_days(*service); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the read waited for the store";
    EXPECT_EQ(read.get(), 7.0);
    // A writer of its own (the P6 connection details are saved this way) changes what the next read sees.
    json doc = **store_setting_get(**store, "app");
    doc["schedule"]["nearCriticalDays"] = 3;
    ASSERT_TRUE(store_setting_put(**store, "app", doc).ok());
  }
  EXPECT_EQ(near_critical_days(*service), 3.0);
  ASSERT_TRUE(health_thresholds_from_settings(*service).ok());
  set({{"health", {{"logicPct", 9}}}});
  auto thresholds = health_thresholds_from_settings(*service);
  ASSERT_TRUE(thresholds.ok());
  EXPECT_EQ(thresholds->logic_pct, 9);
}

TEST(MergeJson, ObjectsMergeKeyByKeyAndOtherValuesReplace) {
  json target = {{"a", {{"x", 1}, {"y", 2}}}, {"b", 1}, {"c", {1, 2}}};
  merge_json(target, {{"a", {{"y", 3}, {"z", {{"deep", true}}}}}, {"b", {{"now", "object"}}}, {"c", {3}}});
  EXPECT_EQ(target,
            (json{{"a", {{"x", 1}, {"y", 3}, {"z", {{"deep", true}}}}}, {"b", {{"now", "object"}}}, {"c", {3}}}));
  json scalar = {{"a", 1}};
  merge_json(scalar, nullptr);
  EXPECT_TRUE(scalar.is_null());
}

}  // namespace
}  // namespace norvo::core
