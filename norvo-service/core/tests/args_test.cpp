/*
 * Pins down the small readers and formatters that requests and stored data pass through: integer,
 * text and path arguments, project keys, integer lists and the labels shown for versions. Most
 * tests call a function on literal input and compare the exact value or error text, so rewording a
 * message breaks them. The dataset label test is the one that needs a store, which it fills with
 * raw SQL rows in a temporary folder.
 */
#include "norvo/base/args.hpp"
#include "norvo/core/labels.hpp"

#include <gtest/gtest.h>

#include "norvo/base/clock.hpp"
#include "norvo/base/p6_database_error.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/base/unicode_case.hpp"
#include "norvo/core/datasets.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;

// An integer may come as a JSON number or as a decimal text with an optional sign. Both ends of
// the 64-bit range must be read, and the upper one is also given as an unsigned JSON number, which
// must be accepted as long as it fits.
TEST(ArgInt, ReadsIntegersAndDecimalTexts) {
  struct Case {
    json value;
    int64_t expected;
  };
  for (const Case& c :
       {Case{7, 7}, Case{-7, -7}, Case{"7", 7}, Case{"+7", 7}, Case{"-7", -7},
        Case{json(uint64_t{9223372036854775807ULL}), INT64_MAX}, Case{"-9223372036854775808", INT64_MIN}}) {
    auto r = base::arg_int(json{{"projectId", c.value}}, "projectId");
    ASSERT_TRUE(r.ok()) << c.value.dump();
    EXPECT_EQ(*r, c.expected) << c.value.dump();
  }
}

// No conversion is attempted: 7.0 is refused although it is whole, and " 7" is not trimmed.
// 9223372036854775808 is one above the largest signed value and fails both as a number and as a
// text. A wrong type and an absent key share one message.
TEST(ArgInt, EverythingElseIsAMissingArgument) {
  for (const json& bad : {json(7.5), json(7.0), json("7.0"), json(" 7"), json(""), json("+"), json(true), json(nullptr),
                          json(uint64_t{9223372036854775808ULL}), json("9223372036854775808"), json::array({7})}) {
    auto r = base::arg_int(json{{"projectId", bad}}, "projectId");
    ASSERT_FALSE(r.ok()) << bad.dump();
    EXPECT_EQ(r.error().message, "missing argument 'projectId'") << bad.dump();
  }
  // Arguments that lack the key, or are not an object at all, end in the same error.
  EXPECT_EQ(base::arg_int(json::object(), "projectId").error().message, "missing argument 'projectId'");
  EXPECT_EQ(base::arg_int(json::array({1}), "projectId").error().message, "missing argument 'projectId'");
}

// An empty text counts as present, and surrounding blanks are kept.
TEST(ArgStr, TextOnly) {
  EXPECT_EQ(*base::arg_str(json{{"path", ""}}, "path"), "");
  EXPECT_EQ(*base::arg_str(json{{"path", " a "}}, "path"), " a ");
  EXPECT_EQ(base::arg_str(json{{"path", 5}}, "path").error().message, "missing argument 'path'");
  EXPECT_EQ(base::arg_str(json(nullptr), "path").error().message, "missing argument 'path'");
}

// A path argument is a text as any other, except that a NUL in it is refused: the system would end the
// name there. The optional form reads anything but a text as absent and refuses only that NUL.
TEST(ArgPath, TextWithoutANul) {
  // The NUL is joined on as a character, because a literal holding it would be cut there when
  // converted to std::string.
  const std::string nul = std::string("/data/norvo.db") + '\0' + "/etc/passwd";
  const std::string refused = "the argument 'path' holds a NUL character, which no path can hold";
  EXPECT_EQ(*base::arg_path(json{{"path", "/a b/c"}}, "path"), "/a b/c");
  EXPECT_EQ(*base::arg_path(json{{"path", ""}}, "path"), "");
  EXPECT_EQ(base::arg_path(json{{"path", 5}}, "path").error().text(), "missing argument 'path'");
  EXPECT_EQ(base::arg_path(json{{"path", nul}}, "path").error().text(), refused);
  EXPECT_EQ(base::arg_path(json{{"path", std::string(1, '\0')}}, "path").error().text(), refused);

  // Two layers: the outer result carries the refusal, the inner optional says whether a path was
  // given.
  EXPECT_EQ(*base::opt_path(json{{"path", "/a"}}, "path"), std::optional<std::string>("/a"));
  for (const json& absent : {json::object(), json{{"path", nullptr}}, json{{"path", 5}}, json(nullptr)})
    EXPECT_EQ(*base::opt_path(absent, "path"), std::nullopt) << absent.dump();
  EXPECT_EQ(base::opt_path(json{{"path", nul}}, "path").error().text(), refused);
  // The second argument is the wording that opens the message, so callers without a named argument
  // can use the same check.
  EXPECT_EQ(base::check_path_text(nul, "the folder").error().text(),
            "the folder holds a NUL character, which no path can hold");
  EXPECT_TRUE(base::check_path_text("/\xC3\x84/x", "the folder").ok());
}

// Four projects walk through the order of preference for the key, which ties imports of the same
// project together. A change to a key's form would separate new imports from those keyed before.
TEST(ProjectKey, NodeGuidThenGuidThenLowerCasedCodeThenId) {
  Schedule s;
  s.projects.resize(4);
  std::vector<Project>& projects = s.projects;
  projects[0].id = 1;
  projects[0].short_name = "Has-Guid";
  projects[0].guid = "AbC{1}";
  projects[1].id = 2;
  projects[1].short_name = "PLANT-\xC3\x84\xC3\x96 \xCE\xA3\xCE\xA3";  // Ä Ö ΣΣ
  projects[2].id = 3;
  projects[2].short_name = "X";
  projects[2].guid = "";
  // An XER's project: its PROJECT row's GUID and its project node's, which every P6 source names it by.
  projects[3].id = 4;
  projects[3].short_name = "N";
  projects[3].guid = "K4DbcwgvfkKz8ytf+MZzHA";
  // Only nodes flagged as project nodes count. For project 4, node 40 is passed over although it
  // comes first, node 41 supplies the GUID and node 42 comes too late. Node 10 is project 1's node
  // but has no GUID, so that project falls back on its own.
  s.wbs = {WbsNode{40, 4, std::nullopt, "N", "N", 0, false, "other"},
           WbsNode{41, 4, std::nullopt, "N", "N", 0, true, "L56sQzMw10CHnm54Jbc87A"},
           WbsNode{42, 4, std::nullopt, "N", "N", 0, true, "second"}, WbsNode{10, 1, std::nullopt, "H", "H", 0, true}};
  EXPECT_EQ(base::make_project_key(s, 1), "guid:AbC{1}");  // a project node without a GUID
  EXPECT_EQ(base::make_project_key(s, 2), "code:plant-\xC3\xA4\xC3\xB6 \xCF\x83\xCF\x82");  // final sigma
  // A GUID that is present but empty still wins over the code "X".
  EXPECT_EQ(base::make_project_key(s, 3), "guid:");
  EXPECT_EQ(base::make_project_key(s, 4), "guid:L56sQzMw10CHnm54Jbc87A");
  // No project 77 exists in the schedule, so only the id is left to build a key from.
  EXPECT_EQ(base::make_project_key(s, 77), "pid:77");
  // The superseded key is the one the project's own GUID would give when the node's GUID has
  // replaced it. The other projects have no such replacement and so no second key.
  EXPECT_EQ(base::superseded_project_key(s, 4), "guid:K4DbcwgvfkKz8ytf+MZzHA");
  for (int64_t id : {1, 2, 3, 77}) EXPECT_FALSE(base::superseded_project_key(s, id)) << id;
  s.wbs[1].guid = projects[3].guid;  // one GUID for both: nothing superseded
  EXPECT_FALSE(base::superseded_project_key(s, 4));
  EXPECT_EQ(base::unicode_lower("\xC4\xB0"), "i\xCC\x87");  // İ has a two-code-point lower case
}

// Unsuitable elements are dropped without an error, and the text "4" is not converted, unlike in
// arg_int. The last number is the largest unsigned 64-bit value, too big for a signed one.
TEST(JsonIntList, KeepsOnlySigned64BitIntegers) {
  json list = json::parse("[1, -2, 3.5, \"4\", 18446744073709551615]");
  EXPECT_EQ(base::json_int_list(list), (std::vector<int64_t>{1, -2}));
  EXPECT_TRUE(base::json_int_list(json::object()).empty());
}

TEST(Labels, DatasetAndRunLabels) {
  testing::TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  {
    auto store = service->store.lock();
    // Datasets 3 to 6 get no project rows, so their labels show "?" for the project. Each has a
    // different source kind, to cover the display names.
    ASSERT_TRUE((*store)
                    ->db
                    .exec("INSERT INTO datasets(id,kind,name,source_kind,imported_at,payload,source_key) VALUES"
                          "(1,'original','plan','xer','2024-03-01 14:05:09',x'00',NULL),"
                          "(2,'baseline','Approved B1','xer','2024-03-02 10:00:00',x'00',NULL),"
                          "(3,'original','x','p6xml','t3',x'00',NULL),"
                          "(4,'original','x','eppm','t4',x'00','eppm:https://p6|db|12'),"
                          "(5,'original','x','javaapi','t5',x'00','javaapi:db|12'),"
                          "(6,'original','x','p6-sqlite','t6',x'00','p6sqlite|c:/p6.db|12');"
                          "INSERT INTO dataset_projects VALUES(1,10,'P1',NULL,0,NULL),(2,10,'P1',NULL,0,NULL);")
                    .ok());
  }
  EXPECT_EQ(*dataset_label(*service, 1, 10), "P1 \u00B7 XER \u00B7 2024-03-01 14:05:09");
  // A baseline shows its own name where an original shows its source kind.
  EXPECT_EQ(*dataset_label(*service, 2, 10), "P1 \u00B7 Approved B1 \u00B7 2024-03-02 10:00:00");
  EXPECT_EQ(*dataset_label(*service, 1, 99), "? \u00B7 XER \u00B7 2024-03-01 14:05:09");
  EXPECT_EQ(*dataset_label(*service, 3, 1), "? \u00B7 P6 XML \u00B7 t3");
  EXPECT_EQ(*dataset_label(*service, 4, 1), "? \u00B7 P6 EPPM \u00B7 t4");
  EXPECT_EQ(*dataset_label(*service, 5, 1), "? \u00B7 P6 Java API \u00B7 t5");
  EXPECT_EQ(*dataset_label(*service, 6, 1), "? \u00B7 P6 live \u00B7 t6");
  EXPECT_EQ(dataset_label(*service, 42, 1).error().message, "dataset 42 not found");
  EXPECT_EQ(run_label(*service, 1, 10), "Current (engine) \u00B7 P1 \u00B7 XER \u00B7 2024-03-01 14:05:09");
  // run_label returns a plain text, not a result: for an unknown dataset the prefix stays and the
  // rest is empty.
  EXPECT_EQ(run_label(*service, 42, 10), "Current (engine) \u00B7 ");
}

// The reason is used only when it is a text; a number or a null status gives the default message.
TEST(P6DatabaseMissing, ReasonOrDefault) {
  EXPECT_EQ(base::p6_database_missing_error(json{{"reason", "no P6 Professional database was found"}}).message,
            "no P6 Professional database was found");
  EXPECT_EQ(base::p6_database_missing_error(json{{"reason", 5}}).message, "no P6 database configured");
  EXPECT_EQ(base::p6_database_missing_error(json(nullptr)).message, "no P6 database configured");
}

TEST(Labels, NowMinuteLabel) {
  std::string label = base::now_minute_label();
  // The time depends on the clock, so only the length and the prefix can be compared.
  ASSERT_EQ(label.size(), std::string("Snapshot 2024-03-01 14:05").size());
  EXPECT_EQ(label.substr(0, 9), "Snapshot ");
}

}  // namespace
}  // namespace norvo::core
