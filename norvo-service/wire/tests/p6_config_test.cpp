/*
 * Checks how the two connection records are read from call arguments and stored settings, and how
 * they are written back as settings patches. Arguments are read strictly and a wrong type gives an
 * error, while stored settings that don't fit give a default record. Secrets travel beside the
 * config record: they are fetched by secret_argument and don't appear in the EPPM patch.
 */
#include "norvo/wire/p6_config.hpp"

#include <gtest/gtest.h>

#include "reply_check.hpp"

namespace norvo::wire {
namespace {

TEST(EppmConfig, ReadsWithDefaults) {
  // Arguments without a config still read, and give the default record.
  auto empty = deserialize_eppm_config(config_argument(Json::object()));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, EppmConfig{});
  EXPECT_FALSE(uses_token(*empty));

  // Elements fill url, database, username and auth by position. The array stops after the third,
  // so auth keeps its default, and the null in second place reads as no database.
  auto arr = deserialize_eppm_config(Json::parse(R"(["https://p6.example/p6ws",null,"ann"])"));
  ASSERT_TRUE(arr.ok());
  EXPECT_EQ(arr->url, "https://p6.example/p6ws");
  EXPECT_FALSE(arr->database.has_value());
  EXPECT_EQ(arr->username, "ann");
  EXPECT_EQ(arr->auth, "");

  // The password key is no field of the record and is skipped. The url keeps its blanks, so
  // reading doesn't trim.
  auto tok = deserialize_eppm_config(Json::parse(R"({"auth":"token","url":" x ","password":"p"})"));
  ASSERT_TRUE(tok.ok());
  EXPECT_TRUE(uses_token(*tok));
  EXPECT_EQ(tok->url, " x ");
  // The match is on exact case: "Token" does not select token sign-in.
  EXPECT_FALSE(uses_token(*deserialize_eppm_config(Json::parse(R"({"auth":"Token"})"))));
}

TEST(EppmConfig, Refusals) {
  // A missing url takes its default, but an explicit null is refused, unlike the optional
  // database.
  EXPECT_EQ(deserialize_eppm_config(Json::parse(R"({"url":null})")).error().message,
            "invalid type: null, expected a string");
  EXPECT_EQ(deserialize_eppm_config(Json::parse(R"({"username":5})")).error().message,
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(deserialize_eppm_config(Json("x")).error().message,
            "invalid type: string \"x\", expected struct EppmConfig");
  // The array is also too long, but elements are read in order, so the bad first one is reported
  // before the length is.
  EXPECT_EQ(deserialize_eppm_config(Json::parse("[1,2,3,4,5]")).error().message,
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(deserialize_eppm_config(Json::parse(R"(["a",null,null,"",5])")).error().message,
            "invalid length 5, expected fewer elements in array");
  // Five fields can be filled, so a sixth element is too many even when it is null.
  EXPECT_EQ(deserialize_java_config(Json::parse(R"(["h",null,null,null,null,null])")).error().message,
            "invalid length 6, expected fewer elements in array");
  EXPECT_EQ(deserialize_java_config(Json(true)).error().message,
            "invalid type: boolean `true`, expected struct JavaConfig");
}

TEST(JavaConfig, ReadsAndFallsBackToDefaultsFromSettings) {
  auto j = deserialize_java_config(Json::parse(R"({"home":"C:\\P6IntAPI","rmiUrl":"rmi://h:9099","java":null})"));
  ASSERT_TRUE(j.ok());
  EXPECT_EQ(j->home, "C:\\P6IntAPI");
  EXPECT_EQ(j->rmi_url, "rmi://h:9099");
  EXPECT_FALSE(j->java.has_value());

  // One field of the wrong type gives up the whole stored record and yields the defaults, with no
  // error for the caller.
  EXPECT_EQ(java_config_from_settings(Json::parse(R"({"p6":{"javaApi":{"home":5}}})")), JavaConfig{});
  EXPECT_EQ(java_config_from_settings(Json::parse(R"({"p6":{}})")), JavaConfig{});
  EXPECT_EQ(java_config_from_settings(Json::parse(R"({"p6":{"javaApi":{"home":"D:\\api"}}})")).home, "D:\\api");
}

TEST(P6Config, SecretsStayOutOfTheSettings) {
  const Json args = Json::parse(R"({"config":{"url":"u","username":"ann","auth":"","secret":"s3"},"secret":"s3"})");
  EXPECT_EQ(secret_argument(args, "secret"), "s3");
  // A secret that is not a string counts as none; the number is not turned into text.
  EXPECT_EQ(secret_argument(Json::parse(R"({"secret":42})"), "secret"), "");
  EXPECT_EQ(secret_argument(Json::parse("{}"), "password"), "");

  auto cfg = deserialize_eppm_config(config_argument(args));
  ASSERT_TRUE(cfg.ok());
  // The address passed separately is the one stored; the "u" inside the config is dropped.
  const Json patch = eppm_settings_patch("https://p6.example/p6ws", *cfg);
  const std::string text = reply_text(patch);
  EXPECT_EQ(text, R"({"p6":{"eppm":{"auth":"","database":null,"url":"https://p6.example/p6ws","username":"ann"}}})");
  EXPECT_EQ(text.find("s3"), std::string::npos);

  JavaConfig jc;
  jc.home = "h";
  jc.username = "ann";
  // Unset optional fields are written as null, which the reader takes as unset again, so the round
  // trip below can hold.
  EXPECT_EQ(reply_text(java_settings_patch(jc)),
            R"({"p6":{"javaApi":{"database":null,"home":"h","java":null,"rmiUrl":null,"username":"ann"}}})");
  // The settings forms read back as the same records.
  EXPECT_EQ(java_config_from_settings(java_settings_patch(jc)), jc);
}

}  // namespace
}  // namespace norvo::wire
