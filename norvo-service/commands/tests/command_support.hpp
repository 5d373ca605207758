#pragma once
// Shared helpers of the command tests: a service in a fresh folder, the shell's context with an
// opener that only records, and calls whose replies are checked for key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/commands/service_call.hpp"
#include "reply_check.hpp"
#include "test_support.hpp"

namespace norvo::commands::testing {

// Two projects, A (one activity) and B (one activity), in a small XER text.
inline constexpr const char* kTwoProjectXer =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n%R\t2\tB\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\n%R\t11\t1\tA1\tone\n%R\t21\t2\tB1\ttwo\n%E\n";

// The value with each member named in `keys`, at any depth, set to "<varies>": the parts of a reply that
// change from run to run (times, durations, the user), so the rest can be compared whole.
inline Json masked(Json value, std::initializer_list<std::string_view> keys) {
  if (value.is_object())
    for (auto& [k, v] : value.items()) {
      if (std::find(keys.begin(), keys.end(), k) != keys.end())
        v = "<varies>";
      else
        v = masked(std::move(v), keys);
    }
  else if (value.is_array())
    for (Json& v : value) v = masked(std::move(v), keys);
  return value;
}

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = core::testing::open_service(dir_.path() / "data");
    ASSERT_TRUE(service_);
    shell_.save_dialog_paths = &save_paths_;
    shell_.open_path = [this](const std::filesystem::path& p) {
      opened_.push_back(p);
      return ok_status();
    };
  }

  // Runs a command through the entry; a reply must hold its keys in byte order at every depth. A reply
  // written as text must be exactly the text of its own value.
  Result<Json> call(std::string_view cmd, const Json& args = Json::object()) {
    Result<wire::Reply> r = service_reply(*service_, shell_, cmd, args);
    if (!r) return r.take_error();
    if (!r->is_written()) {
      Json value = std::move(*r).value();
      EXPECT_TRUE(wire::testing::value_keys_in_byte_order(value)) << cmd;
      return value;
    }
    const std::string text = std::move(*r).text();
    EXPECT_TRUE(wire::testing::keys_in_byte_order(text)) << cmd;
    Json value = Json::parse(text);
    EXPECT_EQ(wire::reply_text(value), text) << cmd;
    return value;
  }
  // The reply of a command that must succeed.
  Json ok(std::string_view cmd, const Json& args = Json::object()) {
    Result<Json> r = call(cmd, args);
    EXPECT_TRUE(r.ok()) << cmd << ": " << (r ? std::string() : r.error().text());
    return r ? *r : Json();
  }
  // The error text of a command that must fail.
  std::string fails(std::string_view cmd, const Json& args = Json::object()) {
    Result<Json> r = call(cmd, args);
    EXPECT_FALSE(r.ok()) << cmd << " answered " << (r ? r->dump() : std::string());
    return r ? std::string() : r.error().text();
  }

  // A reply's text with the test's folder written "<dir>", for comparing a reply that names files whole.
  std::string form(const Json& reply) const {
    std::string text = reply.dump();
    const std::string dir = dir_.path().string();
    for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
      text.replace(at, dir.size(), "<dir>");
    return text;
  }

  std::filesystem::path write_file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Imports the two-project XER; its dataset id.
  int64_t import_two_projects(const std::string& name = "two.xer") {
    Json r = ok("import_xer_path", {{"path", write_file(name, kTwoProjectXer).string()}});
    return r.value("datasetId", int64_t{-1});
  }
  // Imports the small schedule with calendars, codes, resources and costs; its dataset id.
  int64_t import_rich() {
    const std::string bytes = core::testing::read_file_bytes(std::filesystem::path(NORVO_SOURCE_DIR) /
                                                             "norvo-xer/tests/data/rich_schedule.xer");
    return ok("import_xer_path", {{"path", write_file("rich.xer", bytes).string()}}).value("datasetId", int64_t{-1});
  }

  core::testing::TempDir dir_;
  std::shared_ptr<core::Service> service_;
  SaveDialogPaths save_paths_;
  ShellContext shell_;
  std::vector<std::filesystem::path> opened_;
};

// A command test on one of the real P6 exports: the first project of the imported file in `args_`.
class ExportCommandTest : public CommandTest {
 protected:
  // Imports a P6 export; false (and the reason in skip_) when the fixtures are not here.
  bool import_fixture(const char* name) {
    const std::filesystem::path file = std::filesystem::path(NORVO_FIXTURES_DIR) / name;
    if (!std::filesystem::exists(file)) {
      skip_ = "the P6 fixtures are not here: " + file.string();
      return false;
    }
    Json imported = ok("import_xer_path", {{"path", file.string()}});
    args_ = {{"datasetId", imported["datasetId"]}, {"projectId", imported["projects"][0]["id"]}};
    return true;
  }

  Json args_;
  std::string skip_;
};

}  // namespace norvo::commands::testing
