/*
 * Checks how an argument list becomes a LaunchContext, working from the inside out: joined
 * arguments are split, single values cleaned, lists divided, and then whole command lines parsed.
 * Parser cases sit in tables, and one loop runs each case and names it in the failure trace. The
 * tests pass plain string vectors; the absolute-path test also creates a real file, because there
 * the result depends on what exists on disk. The last tests cover copying a context and the list
 * of module ids.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "norvo/p6/launch.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace norvo::p6 {
namespace {

using Args = std::vector<std::string>;
using Texts = std::vector<std::string>;

// A ';' splits the argument only if an option follows one of them; then every ';' splits, so
// "--project-ids=1;2;--db=x" leaves "2" as a piece of its own. Split pieces are trimmed and empty
// ones dropped, while an argument that is not split comes back untouched. The empty argument still
// gives one empty piece, not an empty list.
TEST(ExpandLaunchArgument, SplitsJoinedOptionsOnly) {
  struct Case {
    std::string arg;
    Texts pieces;
  };
  const Case cases[] = {
      {"--db=PMDB;--user=a", {"--db=PMDB", "--user=a"}},
      {"--db=PMDB; --user=a", {"--db=PMDB", "--user=a"}},
      {"--db=PMDB;/user=a", {"--db=PMDB", "/user=a"}},
      {"  --db=PMDB ;;--user=a  ", {"--db=PMDB", "--user=a"}},
      {" --project-ids=1;2 ", {" --project-ids=1;2 "}},  // no option after a ';': kept whole, blanks too
      {"--project-ids=1;2;--db=x", {"--project-ids=1", "2", "--db=x"}},
      {"\xC2\xA0--a=1;--b=2\xE3\x80\x80", {"--a=1", "--b=2"}},  // Unicode blanks are trimmed
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_launch_argument(c.arg), c.pieces) << c.arg;
}

// Blanks and quotes go from both ends, and only then is the rest compared with "default" in any
// case, so a quoted "default" also counts as no value. Three quotes in a row leave nothing, and a
// quote inside the text stays. A '$' name passes through unchanged; the parser tests show it
// ending up in unresolvedTokens.
TEST(CleanLaunchValue, TrimsQuotesAndDropsDefault) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"\" planner 1 \"", "planner 1"}, {"\"\"\"", std::nullopt},  {"", std::nullopt},
      {"DEFAULT", std::nullopt},        {"Default", std::nullopt}, {"\"default\"", std::nullopt},
      {"defaults", "defaults"},         {"a\"b", "a\"b"},          {"$PROJECT_IDS", "$PROJECT_IDS"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_launch_value(c.in), c.out) << c.in;
}

// Commas and semicolons both separate, and items that clean to nothing vanish, such as the one
// after the last ';'.
TEST(SplitLaunchList, CleansEveryItem) {
  EXPECT_EQ(split_launch_list(" 1, \"2\";3 ;"), (Texts{"1", "2", "3"}));
  EXPECT_EQ(split_launch_list(" ;, ;"), Texts{});
  EXPECT_EQ(split_launch_list("default"), Texts{});
  // Repeats and their order are kept, so the size of the list is not a count of distinct ids.
  EXPECT_EQ(split_launch_list("7;7"), (Texts{"7", "7"}));
}

TEST(ParseLaunchArgs, EmptyArgumentsGiveTheEmptyRecord) { EXPECT_EQ(parse_launch_args({}), LaunchContext{}); }

TEST(ParseLaunchArgs, P6Options) {
  const auto ctx = parse_launch_args({"--from-p6", "--project-ids=\"1234\"", "--project-codes=\"A-1\"", "--db=PMDB",
                                      "--alias=\"$ALIAS\"", "--user", "planner1", "--lang=en", "--country=GB",
                                      "--calling-app=PM", "--rundir=C:\\P6", "--tempdir=", "--module=Monte-Carlo"});
  EXPECT_TRUE(ctx.launchedFromP6);
  EXPECT_EQ(ctx.projectIds, Texts{"1234"});
  // No --selected-project is given: a single project id becomes the selection by itself.
  EXPECT_EQ(ctx.selectedProjectId, "1234");
  EXPECT_EQ(ctx.projectCodes, Texts{"A-1"});
  EXPECT_EQ(ctx.databaseName, "PMDB");
  // "$ALIAS" was never replaced by a real value, so the field stays unset and the token is
  // recorded without its quotes.
  EXPECT_EQ(ctx.aliasName, std::nullopt);
  EXPECT_EQ(ctx.unresolvedTokens, Texts{"$ALIAS"});
  EXPECT_EQ(ctx.user, "planner1");
  EXPECT_EQ(ctx.language, "en");
  EXPECT_EQ(ctx.country, "GB");
  EXPECT_EQ(ctx.callingApp, "PM");
  EXPECT_EQ(ctx.runDir, "C:\\P6");
  EXPECT_EQ(ctx.tempDir, std::nullopt);
  // Module names match in any case and are stored in lower case.
  EXPECT_EQ(ctx.module, "monte-carlo");
  // Would list "planner1" if --user did not consume the argument after it, and "--tempdir=" if an
  // empty value made a known key unknown.
  EXPECT_TRUE(ctx.unknownArgs.empty());
}

TEST(ParseLaunchArgs, EdgeCases) {
  struct Case {
    const char* name;
    Args args;
    // A plain function pointer is enough because the lambdas capture nothing; one with a capture
    // would not convert.
    void (*check)(const LaunchContext&);
  };
  const Case cases[] = {
      {"unresolved project ids",
       {"--project-ids=$PROJECT_IDS"},
       [](const LaunchContext& c) {
         EXPECT_EQ(c.unresolvedTokens, Texts{"$PROJECT_IDS"});
         EXPECT_TRUE(c.projectIds.empty());
         // An unresolved token is no evidence of a launch from P6, whereas real ids set the flag
         // even without --from-p6, as the next case shows.
         EXPECT_FALSE(c.launchedFromP6);
       }},
      {"two project ids",
       {"--project_ids=\"1;2\""},
       [](const LaunchContext& c) {
         EXPECT_EQ(c.projectIds, (Texts{"1", "2"}));
         // With two ids there is no single candidate, so the parser leaves the choice open.
         EXPECT_EQ(c.selectedProjectId, std::nullopt);
         EXPECT_TRUE(c.launchedFromP6);
       }},
      {"codes alone",
       {"--project-codes=A,B"},
       [](const LaunchContext& c) {
         EXPECT_EQ(c.projectCodes, (Texts{"A", "B"}));
         EXPECT_FALSE(c.launchedFromP6);
       }},
      {"slash and upper-case key", {"/DB=PMDB"}, [](const LaunchContext& c) { EXPECT_EQ(c.databaseName, "PMDB"); }},
      {"default value", {"--db=DEFAULT"}, [](const LaunchContext& c) { EXPECT_EQ(c.databaseName, std::nullopt); }},
      {"value taken from a slash piece",
       {"--db", "/x"},
       [](const LaunchContext& c) { EXPECT_EQ(c.databaseName, "/x"); }},
      {"option followed by an option",
       {"--user", "--lang=en"},
       [](const LaunchContext& c) {
         // A piece starting with "--" is not taken as a value, so --user is left without one and
         // --lang still parses. A slash piece, as in the case before, is taken.
         EXPECT_EQ(c.unknownArgs, Texts{"--user"});
         EXPECT_EQ(c.language, "en");
         EXPECT_EQ(c.user, std::nullopt);
       }},
      {"option at the end", {"--user"}, [](const LaunchContext& c) { EXPECT_EQ(c.unknownArgs, Texts{"--user"}); }},
      {"from-p6 with a value",
       {"--from-p6=1"},
       [](const LaunchContext& c) {
         // --from-p6 is a bare flag: with a value attached, the whole piece is unknown and the
         // flag stays false.
         EXPECT_EQ(c.unknownArgs, Texts{"--from-p6=1"});
         EXPECT_FALSE(c.launchedFromP6);
       }},
      {"unknown module",
       {"--module=future-roadmap"},
       [](const LaunchContext& c) { EXPECT_EQ(c.module, std::nullopt); }},
      {"invalid module clears a valid one",
       {"--module=settings", "--module=nope"},
       [](const LaunchContext& c) { EXPECT_EQ(c.module, std::nullopt); }},
      {"bare schedule paths",
       {"C:\\a\\Plan.XER", "b.xml", "notes.txt"},
       [](const LaunchContext& c) {
         // The extension matches in any case. Plan.XER takes the single openFile slot, so b.xml,
         // though a schedule name, joins notes.txt in unknownArgs in input order.
         EXPECT_EQ(c.openFile, "C:\\a\\Plan.XER");
         EXPECT_EQ(c.unknownArgs, (Texts{"b.xml", "notes.txt"}));
       }},
      {"open option replaces and clears",
       {"a.xer", "--file=b.xer", "--open=\"\""},
       [](const LaunchContext& c) { EXPECT_EQ(c.openFile, std::nullopt); }},
      {"password dropped",
       {"--password=hunter2", "--AESPassword", "x", "--enc_password=$PWD"},
       [](const LaunchContext& c) {
         EXPECT_TRUE(c.discardedSecretParameter);
         EXPECT_EQ(c.unresolvedTokens, Texts{"$PWD"});
         // The separate value "x" must be consumed along with its key; otherwise the secret would
         // turn up here.
         EXPECT_TRUE(c.unknownArgs.empty());
       }},
      {"joined options",
       {"--db=A;--user=u;--lang=fr"},
       [](const LaunchContext& c) {
         EXPECT_EQ(c.databaseName, "A");
         EXPECT_EQ(c.user, "u");
         EXPECT_EQ(c.language, "fr");
       }},
      {"single dash", {"-x"}, [](const LaunchContext& c) { EXPECT_EQ(c.unknownArgs, Texts{"-x"}); }},
      {"unknown key keeps the piece, drops its value",
       {"--Colour", "blue", "--size=2"},
       [](const LaunchContext& c) {
         // "blue" is dropped with its unknown key, but "--size=2" is one piece and is kept whole.
         EXPECT_EQ(c.unknownArgs, (Texts{"--Colour", "--size=2"}));
       }},
      {"other case of a flag",
       {"--P6-REGISTER"},
       [](const LaunchContext& c) { EXPECT_EQ(c.unknownArgs, Texts{"--P6-REGISTER"}); }},
      {"alias sets the launch flag",
       {"--aliasname=PMDB"},
       [](const LaunchContext& c) { EXPECT_TRUE(c.launchedFromP6); }},
      {"explicit selected project wins",
       {"--selected-project=9", "--project-ids=1"},
       [](const LaunchContext& c) { EXPECT_EQ(c.selectedProjectId, "9"); }},
      {"many prefixes", {"----//db=X"}, [](const LaunchContext& c) { EXPECT_EQ(c.databaseName, "X"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(parse_launch_args(c.args));
  }
}

#ifndef _WIN32
// Absolute paths on this system: a leading "/" is a path, not an option prefix, for a file that exists
// or a schedule name; P6's own "/KEY=value" options still parse.
TEST(ParseLaunchArgs, AbsolutePathsOpenFiles) {
  const test_support::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  // Without a schedule extension, only the file's existence can make this path the one to open.
  const std::string export_file = (dir / "export").string();  // exists, no schedule extension
  // The temporary stream closes at the end of the statement, so the file is on disk before
  // anything is parsed.
  std::ofstream(export_file) << "ERMHDR\n";

  struct Case {
    const char* name;
    Args args;
    std::optional<std::string> open;
    Texts unknown;
  };
  const std::vector<Case> cases = {
      {"a schedule path that does not exist yet", {"/home/u/plan.xer"}, "/home/u/plan.xer", {}},
      {"upper-case xml", {"/home/u/Plan.XML"}, "/home/u/Plan.XML", {}},
      {"an existing file without extension", {export_file}, export_file, {}},
      {"a second path is kept, not swallowed", {"/home/u/a.xer", "/home/u/b.xer"}, "/home/u/a.xer", {"/home/u/b.xer"}},
      {"a path after a bare one", {"a.xer", "/home/u/b.xer"}, "a.xer", {"/home/u/b.xer"}},
      {"the open option with a path", {"/open=/home/u/a.xer"}, "/home/u/a.xer", {}},
      {"the open option and a separate path", {"--open", "/home/u/a.xer"}, "/home/u/a.xer", {}},
      {"an existing folder is not a file", {dir.string()}, std::nullopt, {dir.string()}},
      {"a path that is neither", {"/home/u/notes.txt"}, std::nullopt, {"/home/u/notes.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LaunchContext ctx = parse_launch_args(c.args);
    EXPECT_EQ(ctx.openFile, c.open);
    EXPECT_EQ(ctx.unknownArgs, c.unknown);
  }

  // P6's slash options beside a path.
  const LaunchContext p6 = parse_launch_args({"/DB=PMDB", "/home/u/plan.xer", "/USERNAME=planner1", "/ALIAS", "PMDB"});
  EXPECT_EQ(p6.databaseName, "PMDB");
  EXPECT_EQ(p6.user, "planner1");
  EXPECT_EQ(p6.aliasName, "PMDB");
  EXPECT_EQ(p6.openFile, "/home/u/plan.xer");
  EXPECT_TRUE(p6.unknownArgs.empty());
  std::filesystem::remove_all(dir);
}
#endif

TEST(CloneLaunchContext, IsIndependent) {
  const auto a = parse_launch_args({"--project-ids=1", "--user=u"});
  auto b = clone_launch_context(a);
  EXPECT_EQ(a, b);
  // Changes a list and a string in the copy; the first context must show neither.
  b.projectIds.push_back("2");
  b.user = "v";
  EXPECT_EQ(a.projectIds, Texts{"1"});
  EXPECT_EQ(a.user, "u");
}

TEST(LaunchModuleIds, AreTheCatalogueWithoutTheRoadmap) {
  // The count changes with the catalogue, so adding or removing a module means updating this
  // number.
  EXPECT_EQ(launch_module_ids().size(), 34u);
  EXPECT_EQ(launch_module_ids().front(), "project-overview");
  EXPECT_EQ(launch_module_ids().back(), "settings");
}

}  // namespace
}  // namespace norvo::p6
