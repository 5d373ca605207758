// The project file conventions: the pretty JSON form, the file writer, digests and name forms.
#include <gtest/gtest.h>

#include <filesystem>

#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/names.hpp"
#include "norvo/pbip/project_filter.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace fs = std::filesystem;
using norvo::pbip::Json;
using norvo::test_support::read_file_bytes;

// A tag is the first 32 hex digits of the key's SHA-256, grouped 8-4-4-4-12, with digit 13 set to
// 4 and digit 17 set to a. For "abc" the digest's cfea becomes 4fea and its 4141 becomes a141. An
// object name is 20 hex digits without hyphens.
TEST(PbipIds, WorkedDigestsAndTags) {
  struct Case {
    const char* key;
    bool tag;  // lineage tag, else object name
    const char* expected;
  };
  const Case cases[] = {
      {"abc", true, "ba7816bf-8f01-4fea-a141-40de5dae2223"},
      {"rel/Relationship/Successor Key/Activity", true, "4deb7cbc-a119-47fd-aa16-0e367d1dc21f"},
      {"page/overview/project-overview", false, "1435be288cf9d28fe39c"},
      {"visual/overview/project-overview/0", false, "7a20be7ba4f5695e791b"},
      {"page/schedule/schedule-explorer", false, "dcfda646a1b70d636741"},
  };
  for (const Case& c : cases) {
    const std::string got = c.tag ? norvo::pbip::pbi_lineage_tag(c.key) : norvo::pbip::pbi_object_id(c.key);
    EXPECT_EQ(got, c.expected) << c.key;
  }
  // Every tag has the version-4 shape, whatever the digest.
  for (const char* key : {"", "expr/NorvoDataFolder", "table/projects", "col/projects/pk", "ü"}) {
    const std::string tag = norvo::pbip::pbi_lineage_tag(key);
    // The length must hold first: substr(18, 2) throws on a string shorter than 18, so a short tag
    // ends the test here.
    ASSERT_EQ(tag.size(), 36u) << key;
    EXPECT_EQ(tag[8], '-');
    EXPECT_EQ(tag.substr(13, 2), "-4");
    EXPECT_EQ(tag.substr(18, 2), "-a");
    EXPECT_EQ(tag[23], '-');
    EXPECT_EQ(tag.find_first_not_of("0123456789abcdef-"), std::string::npos);
  }
}

// A name stays bare when it starts with an ASCII letter or underscore and goes on with letters or
// digits, as a9 does. A leading digit, a space, a hyphen, an accented letter or an empty name
// brings single quotes, and an inner quote is doubled.
TEST(PbipIds, TmdlNameForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"Project", "Project"},
      {"WBS", "WBS"},
      {"KPI", "KPI"},
      {"a9", "a9"},
      {"_x", "_x"},
      {"", "''"},
      {"9a", "'9a'"},
      {"2024", "'2024'"},
      {"Float Bin", "'Float Bin'"},
      {"Resource Assignment", "'Resource Assignment'"},
      {"Progress S-Curve", "'Progress S-Curve'"},
      {"it's", "'it''s'"},
      {"Physical % Complete", "'Physical % Complete'"},
      {"Café", "'Café'"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(norvo::pbip::tmdl_name(name), expected) << name;
}

// The rows fit one order of steps: forbidden and control characters become underscores, outer
// white space is trimmed, then trailing dots are dropped with no second trim. So " A/B:C. "
// becomes "A_B_C." and then "A_B_C". A name left with nothing becomes one underscore. The limit of
// 80 counts characters, not bytes: 79 x and one é take 81 bytes and still fit.
TEST(PbipNames, SafeNameCleaning) {
  const std::string ninety(90, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {" A/B:C. ", "A_B_C"},
      {"ABC-100 - Schedule Health", "ABC-100 - Schedule Health"},
      {"Progress & Earned Value", "Progress & Earned Value"},
      {"<>:\"/\\|?*", "_________"},
      {std::string("a\x01"
                   "b\x7f"
                   "c"),
       "a_b_c"},
      {"a\xc2\x85"
       "b",
       "a_b"},                                 // U+0085 is a control character
      {"\xc2\xa0 name \xe3\x80\x80", "name"},  // Unicode white space trimmed
      {"end... ", "end"},
      {"dots. .", "dots. "},  // white space left at the end by the dots stays
      {"...", "_"},
      {"", "_"},
      {"   ", "_"},
      {"Ünïcødé", "Ünïcødé"},
      {ninety, std::string(80, 'x')},
      {std::string(79, 'x') + "éé", std::string(79, 'x') + "é"},
  };
  for (const auto& [in, expected] : cases) EXPECT_EQ(norvo::pbip::pbip_safe_name(in), expected) << in;
}

// OneDrive wins while it points to a folder that exists, then USERPROFILE, then HOME. Only
// od/Documents is created here, so the later steps also show that the profile and home folders
// need not exist to be returned.
TEST(PbipNames, DefaultRootFollowsTheEnvironment) {
  const norvo::test_support::TempDir scratch;
  const fs::path& dir = scratch.path();
  fs::create_directories(dir / "od" / "Documents");
  struct Env {
    const char* name;
    std::string saved;
    bool had;
  };
  Env envs[] = {{"OneDrive", "", false}, {"USERPROFILE", "", false}, {"HOME", "", false}};
  // The value is copied because a later setenv may invalidate the pointer from getenv, and the
  // flag tells an unset variable from one set to an empty string.
  for (Env& e : envs) {
    const char* v = std::getenv(e.name);
    e.had = v != nullptr;
    if (v) e.saved = v;
  }
  ::setenv("OneDrive", (dir / "od").c_str(), 1);
  ::setenv("USERPROFILE", (dir / "profile").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(norvo::pbip::pbi_default_root(), dir / "od" / "Documents" / "Norvo Power BI");
  ::setenv("OneDrive", (dir / "missing").c_str(), 1);
  EXPECT_EQ(norvo::pbip::pbi_default_root(), dir / "profile" / "Documents" / "Norvo Power BI");
  ::unsetenv("USERPROFILE");
  EXPECT_EQ(norvo::pbip::pbi_default_root(), dir / "home" / "Documents" / "Norvo Power BI");
  EXPECT_FALSE(fs::exists(dir / "home"));  // nothing is created
  // EXPECT checks do not leave the test, so this restore runs even after a mismatch. An ASSERT
  // above it would return early and leave the changed variables to later tests in the process.
  for (const Env& e : envs) {
    if (e.had)
      ::setenv(e.name, e.saved.c_str(), 1);
    else
      ::unsetenv(e.name);
  }
}

TEST(PbipJson, PrettySortedTwoSpaceForm) {
  Json doc = Json::object();
  doc["version"] = "1.0";
  doc["$schema"] = norvo::pbip::pbip_schema("/pbip/pbipProperties/1.0.0/schema.json");
  doc["artifacts"] = Json::array({Json{{"report", {{"path", "X.Report"}}}}});
  // The stored type decides the form: the double 1440.0 keeps its ".0" while the integer 3000 has
  // none. Negative zero keeps its sign, NaN becomes null because JSON has no such number, and the
  // largest unsigned 64-bit value must not pass through a double, which would round it.
  doc["numbers"] = Json::array({1440.0, 3000, 16.0, 0.5, -0.0, 1e16, std::nan(""), -2, 18446744073709551615ull});
  doc["empty"] = {{"a", Json::object()}, {"b", Json::array()}};
  doc["text"] = "q\"b\\s/\b\f\n\r\t\x01\x1f é·";
  doc["flags"] = {true, false, nullptr};
  auto text = norvo::pbip::pbip_json_text(doc);
  ASSERT_TRUE(text) << text.error().text();
  EXPECT_EQ(
      *text,
      "{\n"
      "  \"$schema\": \"https://developer.microsoft.com/json-schemas/fabric/pbip/pbipProperties/1.0.0/schema.json\",\n"
      "  \"artifacts\": [\n"
      "    {\n"
      "      \"report\": {\n"
      "        \"path\": \"X.Report\"\n"
      "      }\n"
      "    }\n"
      "  ],\n"
      "  \"empty\": {\n"
      "    \"a\": {},\n"
      "    \"b\": []\n"
      "  },\n"
      "  \"flags\": [\n"
      "    true,\n"
      "    false,\n"
      "    null\n"
      "  ],\n"
      "  \"numbers\": [\n"
      "    1440.0,\n"
      "    3000,\n"
      "    16.0,\n"
      "    0.5,\n"
      "    -0.0,\n"
      "    1e+16,\n"
      "    null,\n"
      "    -2,\n"
      "    18446744073709551615\n"
      "  ],\n"
      "  \"text\": \"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f é·\",\n"
      "  \"version\": \"1.0\"\n"
      "}");
  EXPECT_EQ(*norvo::pbip::pbip_json_text(Json::object()), "{}");
  EXPECT_EQ(*norvo::pbip::pbip_json_text(Json::array()), "[]");
  // Keys in byte order: upper case before lower case, "$" first, non-ASCII last.
  auto keys = norvo::pbip::pbip_json_text(Json{{"b", 1}, {"B", 2}, {"é", 3}, {"$x", 4}});
  EXPECT_EQ(*keys, "{\n  \"$x\": 4,\n  \"B\": 2,\n  \"b\": 1,\n  \"é\": 3\n}");
  // The byte 0xff cannot occur in UTF-8, so the call returns an error instead of text.
  EXPECT_FALSE(norvo::pbip::pbip_json_text(Json("\xff")));
}

TEST(PbipFiles, WritesCreateFoldersAndReplaceInPlace) {
  const norvo::test_support::TempDir scratch;
  const fs::path& dir = scratch.path();
  const fs::path file = dir / "a" / "b" / "c.txt";
  ASSERT_TRUE(norvo::pbip::pbip_write_file(file, "long content here"));
  EXPECT_EQ(read_file_bytes(file), "long content here");
  // The second content is shorter, so any tail left from the first would show.
  ASSERT_TRUE(norvo::pbip::pbip_write_file(file, "short"));
  EXPECT_EQ(read_file_bytes(file), "short");
  ASSERT_TRUE(norvo::pbip::pbip_write_json(dir / "j.json", Json{{"k", 1}}));
  EXPECT_EQ(read_file_bytes(dir / "j.json"), "{\n  \"k\": 1\n}");

  // A folder where the file should be: "writing {path}" with the system's cause.
  fs::create_directories(dir / "taken");
  auto st = norvo::pbip::pbip_write_file(dir / "taken", "x");
  ASSERT_FALSE(st);
  // The message names only the action and path; text() adds the cause after a colon.
  EXPECT_EQ(st.error().message, "writing " + (dir / "taken").string());
  EXPECT_EQ(st.error().text(), "writing " + (dir / "taken").string() + ": Is a directory");
  // A file where a folder should be: the system's error alone.
  auto nested = norvo::pbip::pbip_write_file(dir / "j.json" / "x.txt", "x");
  ASSERT_FALSE(nested);
  EXPECT_TRUE(nested.error().causes.empty());
  EXPECT_FALSE(nested.error().message.empty());
}

TEST(PbipProjectFilter, SelectsOneLabel) {
  EXPECT_EQ(
      norvo::pbip::pbip_project_filter("Alpha Plant").dump(),
      R"({"filter":{"From":[{"Entity":"Project","Name":"p","Type":0}],"Version":2,"Where":[{"Condition":{"In":{"Expressions":[{"Column":{"Expression":{"SourceRef":{"Source":"p"}},"Property":"Project"}}],"Values":[[{"Literal":{"Value":"'Alpha Plant'"}}]]}}}]}})");
  auto value = [](std::string_view label) {
    // The filter is a temporary, so get returns a copy of the string that outlives it.
    return norvo::pbip::pbip_project_filter(
               label)["filter"]["Where"][0]["Condition"]["In"]["Values"][0][0]["Literal"]["Value"]
        .get<std::string>();
  };
  EXPECT_EQ(value(""), "''");
  EXPECT_EQ(value("River's Edge"), "'River''s Edge'");
  // Only the single quote is doubled inside the literal; double quotes and backslashes are left to
  // the JSON escaping that dump applies.
  EXPECT_EQ(value("a\"b\\c"), "'a\"b\\c'");
}
