// Byte-exact edits of Primavera.Config.xml.
#include <gtest/gtest.h>

#include <random>

#include "norvo/p6/tools_menu.hpp"

namespace norvo::p6 {
namespace {

const std::vector<ToolsMenuEntry>& rows() { return tools_menu_entries(); }

// Returns the edit or, on an error, records the message before std::get throws. The working folder
// and the rows are fixed, so tests vary just the text, the target and the program path.
ToolsMenuEdit edit_ok(std::string_view text, RegistrationTarget target, std::string_view exe = "/opt/norvo/norvo") {
  auto r = edit_tools_menu(text, target, exe, "/opt/norvo", rows());
  if (auto* e = std::get_if<RegistrationError>(&r)) ADD_FAILURE() << fmt_registration_error(*e);
  return std::get<ToolsMenuEdit>(r);
}

// Gives the text and drops the count of removed entries; std::get throws if the removal was
// refused.
std::string removed_text(std::string_view text) {
  auto r = remove_own_entries(text);
  return std::get<0>(r).first;
}

// Builds the expected entry with the same formatter that the edit's result is compared against.
// Tests using it therefore check placement, indentation and line ends; the entry's own wording is
// pinned in EntryTextAndParameters.
std::string entry(std::string_view indent, std::string_view nl, std::string_view exe = "/opt/norvo/norvo") {
  return format_menu_entry(rows()[0], exe, "/opt/norvo", indent, nl);
}

TEST(ToolsMenu, EntryTextAndParameters) {
  EXPECT_EQ(menu_parameters(std::nullopt),
            "--from-p6 --project-ids=\"$PROJECT_IDS\" --project-codes=\"$PROJECT_CODES\" "
            "--selected-project=\"$SELECTED_PROJECT_ID\" --selected-baseline=\"$SELECTED_BASELINE_ID\" "
            "--db=\"$CURRENT_DBNAME\" --alias=\"$ALIASNAME\" --user=\"$USER\" --lang=\"$LANGUAGE\" "
            "--country=\"$COUNTRY\" --calling-app=\"$CALLING_APP\" --rundir=\"$RUNDIR\" --tempdir=\"$TEMPDIR\"");
  // The module option comes right after --from-p6: 10 characters for "--from-p6 " and 14 for
  // "--module=risk " make the 24 compared.
  EXPECT_EQ(menu_parameters(std::string("risk")).substr(0, 24), "--from-p6 --module=risk ");
  // Quotes stay as they are, while a character outside ASCII becomes a decimal reference: U+00E9
  // is 233.
  EXPECT_EQ(escape_xml_text("a&b<c>\"'é"), "a&amp;b&lt;c&gt;\"'&#233;");
  const std::string e = entry("  ", "\n", "/x/A&B/né");
  EXPECT_EQ(e.substr(0, 27), "  <Norvo_Simulation_Suite>\n");
  EXPECT_NE(e.find("    <Application>/x/A&amp;B/n&#233;</Application>\n"), std::string::npos);
  // An empty element is written with both tags, not as a self-closing one.
  EXPECT_NE(e.find("    <Default></Default>\n"), std::string::npos);
  EXPECT_EQ(e.substr(e.size() - 28), "  </Norvo_Simulation_Suite>\n");
  // Offset 4 is the '<'; the indent is the blanks between the line feed and the first other
  // character.
  EXPECT_EQ(line_indent("a\n \t<x>", 4), " \t");
  // Offset 3 lies past the first letter and no line feed comes before it: the start of the text
  // counts as a line start, and the indent still ends at 'a'.
  EXPECT_EQ(line_indent("  ab", 3), "  ");
}

TEST(ToolsMenu, PlacesEntryAfterForeignEntryIndentedLikeIt) {
  const std::string in =
      "<?xml version='1.0'?>\n<Root>\n  <P6Professional>\n    <External_Applications>\n"
      "      <Other_Tool a='1'>x</Other_Tool>\n    </External_Applications>\n  </P6Professional>\n</Root>\n";
  auto edit = edit_ok(in, RegistrationTarget::Ppm);
  // The new entry copies the six blanks of the entry before it, and the bytes around it stay as
  // they were.
  const std::string want =
      "<?xml version='1.0'?>\n<Root>\n  <P6Professional>\n    <External_Applications>\n"
      "      <Other_Tool a='1'>x</Other_Tool>\n" +
      entry("      ", "\n") + "    </External_Applications>\n  </P6Professional>\n</Root>\n";
  EXPECT_EQ(edit.text, want);
  EXPECT_EQ(edit.removed, 0u);
  EXPECT_EQ(edit.added, 1u);
  EXPECT_EQ(edit.foreign_entries, std::vector<std::string>{"P6Professional/Other_Tool"});
  EXPECT_EQ(edit.sections_updated, std::vector<std::string>{"P6Professional"});
  // Idempotent, and removal gives back the original.
  auto again = edit_ok(edit.text, RegistrationTarget::Ppm);
  EXPECT_EQ(again.text, edit.text);
  // The second edit removes the entry it finds and adds it again, which is why the text is equal
  // yet one removal is counted.
  EXPECT_EQ(again.removed, 1u);
  EXPECT_EQ(removed_text(edit.text), in);
}

TEST(ToolsMenu, CreatesWhatIsMissing) {
  struct Case {
    const char* name;
    std::string in;
    RegistrationTarget target;
    std::string want;
    std::vector<std::string> sections;
  };
  // The first case uses CR LF, so its expected entry must too: line ends follow the file being
  // edited.
  const std::string E2 = entry("      ", "\r\n");
  // The cases lack more and more of the structure, from an empty External_Applications up to an
  // empty root. Self-closing elements are opened into a pair of tags, and each new level is
  // indented by two more blanks. With no section at all, Auto creates both, P6Professional first.
  // The empty root has no line end to copy and gets line feeds.
  const std::vector<Case> cases{
      {"empty External_Applications in P6EPPM, CR LF",
       "<Root>\r\n  <P6EPPM>\r\n    <External_Applications/>\r\n  </P6EPPM>\r\n</Root>",
       RegistrationTarget::Eppm,
       "<Root>\r\n  <P6EPPM>\r\n    <External_Applications>\r\n" + E2 +
           "    </External_Applications>\r\n  </P6EPPM>\r\n</Root>",
       {"P6EPPM"}},
      {"section without External_Applications",
       "<Root>\n  <P6Professional>\n    <Other/>\n  </P6Professional>\n</Root>",
       RegistrationTarget::Ppm,
       "<Root>\n  <P6Professional>\n    <Other/>\n    <External_Applications>\n" + entry("      ", "\n") +
           "    </External_Applications>\n  </P6Professional>\n</Root>",
       {"P6Professional"}},
      {"empty section",
       "<Root>\n  <P6Professional/>\n</Root>",
       RegistrationTarget::Ppm,
       "<Root>\n  <P6Professional>\n    <External_Applications>\n" + entry("      ", "\n") +
           "    </External_Applications>\n  </P6Professional>\n</Root>",
       {"P6Professional"}},
      {"no section, Auto: both",
       "<Root>\n</Root>",
       RegistrationTarget::Auto,
       "<Root>\n  <P6Professional>\n    <External_Applications>\n" + entry("      ", "\n") +
           "    </External_Applications>\n  </P6Professional>\n  <P6EPPM>\n    <External_Applications>\n" +
           entry("      ", "\n") + "    </External_Applications>\n  </P6EPPM>\n</Root>",
       {"P6Professional", "P6EPPM"}},
      {"empty root",
       "<Root/>",
       RegistrationTarget::Eppm,
       "<Root>\n  <P6EPPM>\n    <External_Applications>\n" + entry("      ", "\n") +
           "    </External_Applications>\n  </P6EPPM>\n</Root>",
       {"P6EPPM"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto edit = edit_ok(c.in, c.target);
    EXPECT_EQ(edit.text, c.want);
    EXPECT_EQ(edit.sections_updated, c.sections);
    // Created sections must be found and reused by the next edit, not created a second time.
    EXPECT_EQ(edit_ok(edit.text, c.target).text, edit.text);
  }
}

// A line feed file with stray carriage returns before an end tag stays a line feed file.
TEST(ToolsMenu, StrayCarriageReturnsMakeNoLineEndPair) {
  for (const char* in : {"<Root>\n#\r\r</Root>",
                         "<Root><P6Professional><External_Applications><A/>\r</External_Applications>"
                         "</P6Professional></Root>"}) {
    auto edit = edit_ok(in, RegistrationTarget::Ppm);
    // A line feed inserted straight after a stray carriage return would form a CR LF pair, and the
    // next edit could then take the file for a CR LF one.
    EXPECT_EQ(edit.text.find("\r\n"), std::string::npos) << edit.text;
    EXPECT_EQ(edit_ok(edit.text, RegistrationTarget::Ppm).text, edit.text);
    EXPECT_EQ(removed_text(edit.text).find("\r\n"), std::string::npos);
  }
  auto entry_only =
      edit_ok("<Root><P6Professional><External_Applications><A/>\r</External_Applications></P6Professional></Root>",
              RegistrationTarget::Ppm);
  // This configuration already had External_Applications, so removal must give back every byte,
  // the stray carriage return included. The other one gains a section from the edit, so no such
  // comparison is made for it.
  EXPECT_EQ(removed_text(entry_only.text),
            "<Root><P6Professional><External_Applications><A/>\r</External_Applications></P6Professional></Root>");
}

TEST(ToolsMenu, AutoTakesOnlyPresentSectionsAndOwnEntriesGoEverywhere) {
  const std::string only_eppm = "<Root><P6EPPM><External_Applications></External_Applications></P6EPPM></Root>";
  // Auto does not add P6Professional when P6EPPM is already there.
  EXPECT_EQ(edit_ok(only_eppm, RegistrationTarget::Auto).sections_updated, std::vector<std::string>{"P6EPPM"});

  const std::string both = edit_ok("<Root>\n</Root>", RegistrationTarget::Auto).text;
  // Ownership goes by the name prefix including the underscore: Norvo_Old counts as an own entry,
  // NorvoThing as foreign. Extra is not a target section, yet it is searched as well.
  const std::string third =
      "<Root><Extra><External_Applications><Norvo_Old/><NorvoThing/></External_Applications>"
      "</Extra></Root>";
  auto third_edit = edit_ok(third, RegistrationTarget::Ppm);
  EXPECT_EQ(third_edit.removed, 1u);
  EXPECT_EQ(third_edit.foreign_entries, std::vector<std::string>{"Extra/NorvoThing"});
  EXPECT_NE(third_edit.text.find("<Extra><External_Applications><NorvoThing/>"), std::string::npos);

  auto ppm = edit_ok(both, RegistrationTarget::Ppm);
  // `both` holds an own entry in each section. Registering for Ppm takes out the two and puts back
  // one, so changing the target leaves no entry behind in P6EPPM.
  EXPECT_EQ(ppm.removed, 2u);
  auto own = list_own_entries(ppm.text);
  EXPECT_EQ(std::get<0>(own), std::vector<std::string>{"P6Professional/Norvo_Simulation_Suite"});
  // The emptied External_Applications keeps its two tags on their own lines; only the entry's
  // lines go.
  EXPECT_NE(ppm.text.find("<P6EPPM>\n    <External_Applications>\n    </External_Applications>"), std::string::npos);
}

TEST(ToolsMenu, FailuresLeaveTheTextAlone) {
  struct Case {
    std::string in;
    RegistrationError::Kind kind;
    std::string prefix;
  };
  // The first text is cut off before its end tags. The second declares and uses an entity, which
  // XML itself allows but the edit refuses with the same error kind.
  const std::vector<Case> cases{
      {"<Root><P6Professional>", RegistrationError::Kind::NotWellFormed,
       "Primavera.Config.xml is not well-formed XML: "},
      {"<!DOCTYPE Root [<!ENTITY e 'x'>]><Root>&e;</Root>", RegistrationError::Kind::NotWellFormed,
       "Primavera.Config.xml is not well-formed XML: "},
  };
  for (const auto& c : cases) {
    auto r = edit_tools_menu(c.in, RegistrationTarget::Ppm, "/a", "/", rows());
    ASSERT_TRUE(std::holds_alternative<RegistrationError>(r)) << c.in;
    const auto& err = std::get<RegistrationError>(r);
    EXPECT_EQ(err.kind, c.kind);
    // Compares the fixed start only, because the detail after it depends on the parser.
    EXPECT_EQ(fmt_registration_error(err).substr(0, c.prefix.size()), c.prefix);
  }
  // These kinds are built by hand, so their wording is checked without having to provoke each
  // failure.
  EXPECT_EQ(fmt_registration_error({RegistrationError::Kind::UnsupportedEncoding, "UTF-16"}),
            "unsupported file encoding (UTF-16); edit the file manually or re-save as UTF-8");
  EXPECT_EQ(fmt_registration_error({RegistrationError::Kind::ValidationFailed, "x"}),
            "validation failed after edit: x");
  EXPECT_EQ(fmt_registration_error({RegistrationError::Kind::Io, "No such file or directory"}),
            "I/O error: No such file or directory");
}

// Generated configurations: registering twice gives the same bytes, and register then unregister gives
// back the original whenever External_Applications existed with both tags; foreign entries' bytes stay.
TEST(ToolsMenu, GeneratedConfigurationsKeepTheInvariants) {
  // A fixed seed gives the same 400 configurations on every run, so a failure can be repeated.
  // Adding or moving a pick call changes all the configurations after it.
  std::mt19937 rng(20261219);
  // Gives 0 to n - 1; n must be positive.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    const std::string nl = pick(2) ? "\r\n" : "\n";
    const std::string ind = pick(2) ? "  " : "\t";
    std::string text = pick(2) ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + nl : "";
    if (pick(3) == 0) text += "<!-- settings -->" + nl;
    text += "<Root>" + nl;
    std::vector<std::string> foreign;
    for (const char* section : {"P6Professional", "P6EPPM", "Other"}) {
      // Leaves out each section about one time in three, so some rounds have no target section and
      // the edit has to create it.
      if (pick(3) == 0) continue;
      text += ind + "<" + section + (pick(2) ? " v='1'" : "") + ">" + nl;
      text += ind + ind + "<External_Applications>" + nl;
      const int n = pick(4);
      for (int i = 0; i < n; ++i) {
        const std::string tag = "Tool" + std::to_string(i) + (pick(2) ? "" : "_x");
        // Mixes quote styles, with a double quote inside single quotes, so an edit that wrote
        // attributes anew instead of copying their bytes would be noticed.
        const std::string el = "<" + tag + (pick(2) ? " q='a\"b'" : " q=\"b\"") + "><Menu_Name>T &amp; " +
                               std::to_string(round) + "</Menu_Name></" + tag + ">";
        // Keeps the exact bytes of the element, to be searched for after the edit.
        foreign.push_back(el);
        text += ind + ind + ind + el + nl;
        if (pick(4) == 0) text += ind + ind + ind + "<!-- between -->" + nl;
      }
      text += ind + ind + "</External_Applications>" + nl + ind + "</" + section + ">" + nl;
    }
    text += "</Root>" + nl;
    // Draws 0, 1 or 2, one for each registration target.
    const RegistrationTarget target = static_cast<RegistrationTarget>(pick(3));
    auto first = edit_tools_menu(text, target, "/opt/norvo/norvo", "/opt/norvo", rows());
    ASSERT_TRUE(std::holds_alternative<ToolsMenuEdit>(first)) << text;
    const std::string once = std::get<ToolsMenuEdit>(first).text;
    auto second = edit_tools_menu(once, target, "/opt/norvo/norvo", "/opt/norvo", rows());
    ASSERT_TRUE(std::holds_alternative<ToolsMenuEdit>(second));
    EXPECT_EQ(std::get<ToolsMenuEdit>(second).text, once);
    for (const auto& el : foreign) EXPECT_NE(once.find(el), std::string::npos) << el;
    bool created = false;
    // The search leaves out the closing '>' because a section tag may carry an attribute. Every
    // generated section has External_Applications with both tags, so finding the section is enough
    // to know that nothing had to be created.
    for (const auto& sec : std::get<ToolsMenuEdit>(first).sections_updated)
      if (text.find("<" + sec) == std::string::npos) created = true;
    if (!created) {
      // Removal takes out entries but not sections the edit created. If the target is Ppm and the
      // text has no P6Professional, the new section stays and the texts differ, so such rounds are
      // skipped.
      EXPECT_EQ(removed_text(once), text) << text;
    }
  }
}

}  // namespace
}  // namespace norvo::p6
