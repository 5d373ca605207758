/*
 * Checks how commands are looked up by name and how their arguments are read, from the catalogue
 * of names through the id and optional-argument readers to parallel calls. A value of the wrong
 * type is treated like an absent one, so the error text tells whether an argument was refused or
 * was read and then failed in the store.
 */
#include <atomic>
#include <set>
#include <thread>

#include "command_support.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/catalogue.hpp"

namespace norvo::commands {
namespace {

using testing::CommandTest;

TEST(Catalogue, SeventyNineDistinctNamesOfSixToTwentyOneBytes) {
  const auto& names = command_names();
  std::set<std::string_view> distinct(names.begin(), names.end());
  // Adding or removing a command changes this number.
  EXPECT_EQ(distinct.size(), 79u);
  for (std::string_view n : names) {
    EXPECT_GE(n.size(), 6u) << n;
    EXPECT_LE(n.size(), 21u) << n;
    // Lengths 19 and 20 are unused inside the range, so a command name of that length needs these
    // checks changed too.
    EXPECT_NE(n.size(), 19u) << n;
    EXPECT_NE(n.size(), 20u) << n;
  }
  for (std::string_view n :
       {"list_datasets", "import_xer_path", "import_summary", "delete_dataset",  "settings_get",      "settings_set",
        "app_info",      "launch_context",  "open_path",      "write_text_file", "connection_status", "versions",
        "list_runs",     "mc_runs",         "mc_run_result",  "risk_list",       "risk_save",         "risk_delete",
        "cpm_reconcile", "schedule_health", "critical_paths", "critical_trace",  "mc_start",          "turnaround_run"})
    EXPECT_TRUE(distinct.contains(n)) << n;
}

// Case, surrounding spaces, a missing letter and an extra one all count, and the error quotes the
// name exactly as it came.
TEST_F(CommandTest, NamesMatchExactly) {
  for (std::string name :
       {"List_datasets", "list_datasets ", " list_datasets", "LIST_DATASETS", "list_dataset", "", "list_datasetsx"})
    EXPECT_EQ(fails(name), "unknown command '" + name + "'");
}

TEST_F(CommandTest, DatasetIdForms) {
  const int64_t id = import_two_projects();
  ASSERT_EQ(id, 1);
  // The id 42 names no dataset: accepted forms reach the store and fail there.
  struct Case {
    Json value;
    std::string error;
  };
  const std::string missing = "missing argument 'datasetId'";
  // 42.0 is refused although it is a whole number, because its JSON type is floating point.
  // 9223372036854775808 is one more than an int64_t can hold, so it is refused both as a number
  // and as text.
  for (const Case& c :
       {Case{42, "dataset 42 not found"}, Case{"42", "dataset 42 not found"}, Case{"+42", "dataset 42 not found"},
        Case{-1, "dataset -1 not found"}, Case{"-1", "dataset -1 not found"}, Case{42.0, missing},
        Case{"42.0", missing}, Case{" 42", missing}, Case{"4 2", missing}, Case{"", missing}, Case{"-", missing},
        Case{"+", missing}, Case{true, missing}, Case{nullptr, missing}, Case{Json::array({42}), missing},
        Case{Json(uint64_t{9223372036854775808ULL}), missing}, Case{"9223372036854775808", missing}})
    EXPECT_EQ(fails("import_summary", {{"datasetId", c.value}}), c.error) << c.value.dump();
  // The same accepted forms select the same dataset.
  for (const Json& v : {Json(1), Json("1"), Json("+1"), Json(uint64_t{1})})
    EXPECT_EQ(ok("import_summary", {{"datasetId", v}})["source"]["fileName"], "two.xer") << v.dump();
}

TEST_F(CommandTest, ArgumentsThatAreNotAnObject) {
  // An argument value that is no object behaves like an object without the key.
  EXPECT_EQ(fails("import_summary", Json::array({1})), "missing argument 'datasetId'");
  EXPECT_EQ(fails("risk_list", "x"), "missing argument 'datasetId'");
  EXPECT_EQ(fails("import_xer_path", nullptr), "missing argument 'path'");
  EXPECT_EQ(fails("import_xer_path", {{"path", 5}}), "missing argument 'path'");
  // Commands without arguments take any value.
  EXPECT_TRUE(ok("list_datasets", nullptr).is_array());
}

TEST(OptionalArguments, OtherTypesCountAsAbsent) {
  const Json args = {{"i", 5},      {"neg", -5},      {"big", uint64_t{18446744073709551615ULL}},
                     {"f", 5.0},    {"t", "5"},       {"yes", true},
                     {"no", false}, {"null", nullptr}};
  EXPECT_EQ(opt_int(args, "i"), 5);
  EXPECT_EQ(opt_int(args, "neg"), -5);
  // 18446744073709551615 is the largest uint64_t: absent for opt_int, but returned by opt_u64.
  // With -5 it is the other way round, and 5 fits both.
  EXPECT_EQ(opt_int(args, "big"), std::nullopt);
  EXPECT_EQ(opt_int(args, "f"), std::nullopt);
  EXPECT_EQ(opt_int(args, "t"), std::nullopt);
  EXPECT_EQ(opt_u64(args, "big"), 18446744073709551615ULL);
  EXPECT_EQ(opt_u64(args, "neg"), std::nullopt);
  EXPECT_EQ(opt_u64(args, "i"), 5u);
  EXPECT_EQ(opt_str(args, "t"), "5");
  EXPECT_EQ(opt_str(args, "i"), std::nullopt);
  EXPECT_TRUE(flag(args, "yes"));
  // flag is true only for a literal true and flag_unless_false is false only for a literal false,
  // so null, text and an absent key give opposite results in the two.
  for (const char* k : {"no", "null", "t", "i", "absent"}) EXPECT_FALSE(flag(args, k)) << k;
  EXPECT_FALSE(flag_unless_false(args, "no"));
  for (const char* k : {"yes", "null", "t", "absent"}) EXPECT_TRUE(flag_unless_false(args, k)) << k;
  EXPECT_EQ(opt_int(Json::array({1}), "i"), std::nullopt);
}

TEST_F(CommandTest, CallsRunAtTheSameTime) {
  import_two_projects();
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        auto r = service_call(*service_, "import_summary", {{"datasetId", 1}});
        auto l = service_call(*service_, "list_datasets", Json::object());
        // A round counts only if both calls succeed, so 4 threads with 10 rounds each must reach
        // 40.
        if (r && l) ++good;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 40);
}

}  // namespace
}  // namespace norvo::commands
