/*
 * Feeds short XML texts to p6xml_read_objects and compares the rows, warnings or error text that
 * come back. Most texts go through wrap, which puts the root element around them, and read_ok,
 * which records a failed read and hands over the object set; value then looks up a single field.
 * Texts that must fail are given to the reader directly, so that the error can be examined. The
 * tests share no state, and together they fix how fields are picked from elements, how ids pass
 * from an enclosing object to those inside it, and what is counted, refused or left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "norvo/connectors/p6xml_reader.hpp"

namespace norvo::connectors {
namespace {

// On a failed read the test is marked failed and gets an empty set, so a size check with ASSERT
// has to come before rows are indexed.
P6ObjectSet read_ok(std::string_view bytes) {
  auto r = p6xml_read_objects(bytes);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? std::move(r).value() : P6ObjectSet{};
}

// Adds neither an XML declaration nor a namespace, and copies the bytes as they are, which lets a
// body in another encoding through.
std::string wrap(std::string_view body) {
  std::string doc = "<APIBusinessObjects>";
  doc.append(body).append("</APIBusinessObjects>");
  return doc;
}

// Keeps a missing field apart from an empty one: the first gives the marker, the second an empty
// text.
std::string_view value(const P6Row& row, std::string_view key) { return row.get(key).value_or("<absent>"); }

TEST(P6XmlReader, RootWithOrWithoutNamespaceIsAccepted) {
  // Elements are known by their local names, so a default namespace and a prefix on each element
  // give the same row.
  for (std::string doc : {
           std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<APIBusinessObjects "
                       "xmlns=\"http://xmlns.oracle.com/Primavera/P6/V8.3/API/BusinessObjects\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><Project><ObjectId>1</ObjectId>"
                       "</Project></APIBusinessObjects>"),
           std::string("<p6:APIBusinessObjects xmlns:p6=\"urn:p6\"><p6:Project><p6:ObjectId>1</p6:ObjectId>"
                       "</p6:Project></p6:APIBusinessObjects>"),
       }) {
    const P6ObjectSet set = read_ok(doc);
    ASSERT_EQ(set.projects.size(), 1u) << doc;
    EXPECT_EQ(value(set.projects[0], "ObjectId"), "1");
    EXPECT_TRUE(set.warnings.empty());
  }
  EXPECT_EQ(read_ok("<APIBusinessObjects/>"), P6ObjectSet{});
}

TEST(P6XmlReader, DocumentFaults) {
  auto wrong = p6xml_read_objects("<Project><ObjectId>1</ObjectId></Project>");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(
      wrong.error().text(),
      "this XML file is not a Primavera P6 XML export (root element is <Project>, expected <APIBusinessObjects>)");
  // The message names the root without its prefix: x:Other is reported as Other.
  auto prefixed = p6xml_read_objects("<x:Other xmlns:x=\"urn:x\"/>");
  ASSERT_FALSE(prefixed.ok());
  EXPECT_NE(prefixed.error().text().find("(root element is <Other>,"), std::string::npos);
  // Not well-formed: the parse fault wins over a wrong root.
  auto broken = p6xml_read_objects("<Project><ObjectId>1</Project>");
  ASSERT_FALSE(broken.ok());
  // Columns count from 1 and point at the name in the closing tag. The two opening tags and the
  // digit take 9 + 10 + 1 = 20 characters, the closing tag's two opening marks are 21 and 22, and
  // its name starts at 23.
  EXPECT_EQ(broken.error().text(), "not a readable XML file: mismatched tag at line 1, column 23");
}

TEST(P6XmlReader, LeafChildrenMakeTheRow) {
  const P6ObjectSet set = read_ok(
      wrap("<Resource xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<Name>  Alpha  </Name><Name>Beta</Name><Id></Id><GUID xsi:nil=\"true\" />"
           "<Title><![CDATA[ <Crane> & Co ]]></Title><Note>R&amp;D &#x263A;</Note><Comment><!--x-->after</Comment>"
           "<UDF><TypeObjectId>1</TypeObjectId><Value>9</Value></UDF></Resource>"));
  ASSERT_EQ(set.resources.size(), 1u);
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  // Entries come sorted by key, not in document order. The first Name wins and is trimmed, and
  // CDATA is trimmed too. A nil element is an empty field. Text after a comment is not taken, so
  // Comment is empty. UDF has child elements and is therefore no field.
  EXPECT_EQ(set.resources[0].entries(), (Entries{{"Comment", ""},
                                                 {"GUID", ""},
                                                 {"Id", ""},
                                                 {"Name", "Alpha"},
                                                 {"Note", "R&D \xE2\x98\xBA"},
                                                 {"Title", "<Crane> & Co"}}));
}

TEST(P6XmlReader, ProjectContextReachesNestedObjects) {
  const P6ObjectSet set =
      read_ok(wrap("<WBS><ObjectId>1</ObjectId></WBS>"
                   "<Project><Name>P</Name>"
                   "<WBS><ObjectId>2</ObjectId></WBS>"
                   "<WBS><ObjectId>3</ObjectId><ProjectObjectId>99</ProjectObjectId></WBS>"
                   "<Resource><ObjectId>5</ObjectId></Resource>"
                   "<Calendar><ObjectId>6</ObjectId></Calendar>"
                   // the project's id may come after objects that need it
                   "<ObjectId> 4711 </ObjectId><ObjectId>4712</ObjectId>"
                   "<Relationship><ObjectId>7</ObjectId></Relationship>"
                   "<Project><ObjectId>8</ObjectId><ActivityExpense><ObjectId>9</ObjectId></ActivityExpense></Project>"
                   "<ResourceAssignment><ObjectId>10</ObjectId></ResourceAssignment>"
                   "<EPS><ObjectId>11</ObjectId><Name>ignored</Name></EPS>"
                   "</Project>"
                   "<Project><WBS><ObjectId>12</ObjectId></WBS></Project>"));
  // The nested project is a row of its own, listed after the one around it although it closes
  // first.
  ASSERT_EQ(set.projects.size(), 3u);
  // The first ObjectId counts, trimmed; the later 4712 is ignored.
  EXPECT_EQ(value(set.projects[0], "ObjectId"), "4711");
  EXPECT_EQ(value(set.projects[1], "ObjectId"), "8");
  EXPECT_FALSE(set.projects[2].contains("ObjectId"));
  ASSERT_EQ(set.wbs.size(), 4u);
  EXPECT_EQ(value(set.wbs[0], "ProjectObjectId"), "<absent>");
  // This WBS stands before the project's ObjectId in the text, so the id has to be filled in once
  // it is known.
  EXPECT_EQ(value(set.wbs[1], "ProjectObjectId"), "4711");
  EXPECT_EQ(value(set.wbs[2], "ProjectObjectId"), "99");
  // In a project without an ObjectId the field is there but empty, unlike the WBS outside a
  // project, which has no such field.
  EXPECT_EQ(value(set.wbs[3], "ProjectObjectId"), "");
  // A resource gets no project id even inside a project, whereas the calendar next to it does.
  EXPECT_EQ(value(set.resources[0], "ProjectObjectId"), "<absent>");
  EXPECT_EQ(value(set.calendars[0].fields, "ProjectObjectId"), "4711");
  EXPECT_EQ(value(set.relationships[0], "ProjectObjectId"), "4711");
  EXPECT_EQ(value(set.activity_expenses[0], "ProjectObjectId"), "8");
  // Comes after the nested project has closed, so the outer project's id must be in force again.
  EXPECT_EQ(value(set.resource_assignments[0], "ProjectObjectId"), "4711");
  // Inside a project, other elements are neither read nor counted.
  EXPECT_TRUE(set.warnings.empty());
}

TEST(P6XmlReader, CodeChildrenAndCodeTypes) {
  const P6ObjectSet set =
      read_ok(wrap("<Project><ObjectId>1</ObjectId>"
                   "<Activity><ObjectId> 100 </ObjectId>"
                   "<Code><TypeObjectId>5</TypeObjectId><ValueObjectId>50</ValueObjectId></Code>"
                   "<Code><TypeObjectId></TypeObjectId><ActivityCodeTypeObjectId>12</ActivityCodeTypeObjectId>"
                   "<ActivityCodeObjectId>120</ActivityCodeObjectId><Extra>x</Extra></Code>"
                   "<UDF><TypeObjectId>3</TypeObjectId><TextValue>u</TextValue></UDF></Activity>"
                   "<ActivityCodeType><ObjectId>5</ObjectId><Name>Phase</Name>"
                   "<ActivityCode><ObjectId>50</ObjectId><CodeValue>A</CodeValue></ActivityCode>"
                   "<ActivityCode><ObjectId>51</ObjectId><CodeTypeObjectId>6</CodeTypeObjectId></ActivityCode>"
                   "</ActivityCodeType></Project>"
                   "<ActivityCode><ObjectId>52</ObjectId></ActivityCode>"
                   "<ActivityCodeAssignment><ActivityObjectId>100</ActivityObjectId></ActivityCodeAssignment>"));
  ASSERT_EQ(set.activities.size(), 1u);
  EXPECT_EQ(value(set.activities[0], "ProjectObjectId"), "1");
  EXPECT_FALSE(set.activities[0].contains("Code"));
  EXPECT_FALSE(set.activities[0].contains("UDF"));
  ASSERT_EQ(set.activity_code_assignments.size(), 3u);
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  // TypeObjectId and ValueObjectId of the Code child are renamed, and the activity's trimmed
  // ObjectId is added.
  EXPECT_EQ(set.activity_code_assignments[0].entries(),
            (Entries{{"ActivityCodeObjectId", "50"}, {"ActivityCodeTypeObjectId", "5"}, {"ActivityObjectId", "100"}}));
  // The empty TypeObjectId does not count as a value, so the longer-named field supplies the 12.
  // The Extra field is dropped.
  EXPECT_EQ(
      set.activity_code_assignments[1].entries(),
      (Entries{{"ActivityCodeObjectId", "120"}, {"ActivityCodeTypeObjectId", "12"}, {"ActivityObjectId", "100"}}));
  EXPECT_EQ(value(set.activity_code_assignments[2], "ActivityObjectId"), "100");
  // The rows made from an activity's codes fit the block made for them, which the set's slabs hold.
  EXPECT_FALSE(set.activity_code_assignments[0].owns_block());
  EXPECT_FALSE(set.activity_code_assignments[1].owns_block());
  ASSERT_EQ(set.activity_code_types.size(), 1u);
  EXPECT_EQ(value(set.activity_code_types[0], "ProjectObjectId"), "1");
  ASSERT_EQ(set.activity_codes.size(), 3u);
  // Code 50 takes the id of the type around it, 51 keeps the 6 it states itself, and 52 stands at
  // the root and has no type to take one from.
  EXPECT_EQ(value(set.activity_codes[0], "CodeTypeObjectId"), "5");
  EXPECT_EQ(value(set.activity_codes[1], "CodeTypeObjectId"), "6");
  EXPECT_EQ(value(set.activity_codes[2], "CodeTypeObjectId"), "<absent>");
  // The project id stops at the code type; the codes inside it do not get one.
  EXPECT_EQ(value(set.activity_codes[0], "ProjectObjectId"), "<absent>");
}

// Layouts an export seldom has: fields out of order and repeated, comments and instructions among
// them, attributes, empty and self-closing objects, text directly in an object, and nested elements
// where a field or a code is expected.
TEST(P6XmlReader, UnusualLayoutsOfObjects) {
  const P6ObjectSet set = read_ok(
      wrap("<Project><ObjectId>1</ObjectId>"
           "<Activity a=\"1\"><Name>z</Name><!-- note --><Id>A1</Id><ObjectId>100</ObjectId><Id>A2</Id>"
           "<Name><Deep><Er>x</Er></Deep></Name><?pi data?><Code/><Code> <TypeObjectId> 5 </TypeObjectId>"
           "<!--c--><ValueObjectId>50</ValueObjectId></Code><Status><!--c-->Late</Status><Type>T<!--c-->U</Type>"
           "<Code><Other><TypeObjectId>6</TypeObjectId></Other></Code></Activity>"
           "<Activity/><Activity>loose text</Activity><Activity><!--only a comment--></Activity>"
           "<WBS>\n  <Name>W &amp; <![CDATA[<co>]]></Name>\n</WBS>"
           "<ActivityCodeType><ObjectId>7</ObjectId><ActivityCode/><ActivityCode><ObjectId>70</ObjectId>"
           "</ActivityCode></ActivityCodeType></Project>"
           "<Calendar><ObjectId>3</ObjectId><StandardWorkWeek/><StandardWorkWeek><StandardWorkHours>"
           "<DayOfWeek>Monday</DayOfWeek></StandardWorkHours></StandardWorkWeek><HolidayOrExceptions>"
           "<!--none--></HolidayOrExceptions></Calendar>"));
  using Entries = std::vector<std::pair<std::string_view, std::string_view>>;
  ASSERT_EQ(set.activities.size(), 4u);
  // The empty Code counts as a field, while the two Code elements with children do not. Id and
  // Name keep their first value. Text is read up to the first comment, which leaves Status empty
  // and cuts Type to T.
  EXPECT_EQ(set.activities[0].entries(), (Entries{{"Code", ""},
                                                  {"Id", "A1"},
                                                  {"Name", "z"},
                                                  {"ObjectId", "100"},
                                                  {"ProjectObjectId", "1"},
                                                  {"Status", ""},
                                                  {"Type", "T"}}));
  // An empty activity, one with loose text and one with just a comment still make rows, holding
  // nothing but the project's id.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(set.activities[i].entries(), (Entries{{"ProjectObjectId", "1"}}));
  // Every Code child is an assignment, a leaf one and one without the expected fields too.
  ASSERT_EQ(set.activity_code_assignments.size(), 3u);
  EXPECT_EQ(set.activity_code_assignments[0].entries(),
            (Entries{{"ActivityCodeObjectId", ""}, {"ActivityCodeTypeObjectId", ""}, {"ActivityObjectId", "100"}}));
  EXPECT_EQ(set.activity_code_assignments[1].entries(),
            (Entries{{"ActivityCodeObjectId", "50"}, {"ActivityCodeTypeObjectId", "5"}, {"ActivityObjectId", "100"}}));
  // The type id sits one level too deep, inside Other, and is not looked for there.
  EXPECT_EQ(set.activity_code_assignments[2].entries(),
            (Entries{{"ActivityCodeObjectId", ""}, {"ActivityCodeTypeObjectId", ""}, {"ActivityObjectId", "100"}}));
  ASSERT_EQ(set.wbs.size(), 1u);
  // Plain text, an entity and CDATA are joined into one value; a comment would have ended it.
  EXPECT_EQ(value(set.wbs[0], "Name"), "W & <co>");
  ASSERT_EQ(set.activity_codes.size(), 2u);
  // An empty code is still a row and still takes its type's id.
  EXPECT_EQ(set.activity_codes[0].entries(), (Entries{{"CodeTypeObjectId", "7"}}));
  EXPECT_EQ(value(set.activity_codes[1], "ObjectId"), "70");
  // Leaf children of the project are its fields, the empty objects among them.
  ASSERT_EQ(set.projects.size(), 1u);
  // The self-closing Activity comes before the one with loose text, so the first value, an empty
  // one, is kept. The Activity and WBS elements with children are not fields.
  EXPECT_EQ(set.projects[0].entries(), (Entries{{"Activity", ""}, {"ObjectId", "1"}}));
  // The first StandardWorkWeek is the week, here an empty one.
  ASSERT_EQ(set.calendars.size(), 1u);
  // The second week, which has a Monday, does not stand in for the empty first one.
  EXPECT_FALSE(set.calendars[0].work_week);
  EXPECT_TRUE(set.calendars[0].exceptions.empty());
  EXPECT_EQ(set.calendars[0].fields.entries(),
            (Entries{{"HolidayOrExceptions", ""}, {"ObjectId", "3"}, {"StandardWorkWeek", ""}}));
}

TEST(P6XmlReader, RootSectionsAndBaselinesAreCounted) {
  const P6ObjectSet set = read_ok(
      wrap("<EPS><ObjectId>1</ObjectId></EPS><OBS><ObjectId>1</ObjectId></OBS><EPS><ObjectId>2</ObjectId></EPS>"
           "<Currency><Id>USD</Id></Currency><EPS><ObjectId>3</ObjectId></EPS><TextOnly>abc</TextOnly><Empty/>"
           "<BaselineProject><ObjectId>9</ObjectId><Activity><ObjectId>1</ObjectId></Activity></BaselineProject>"
           "<Project><ObjectId>1</ObjectId><BaselineProject><ObjectId>10</ObjectId></BaselineProject>"
           "<EPS><ObjectId>4</ObjectId></EPS></Project>"));
  // One baseline lies at the root and one inside the project, and both count. Sections are sorted
  // by name, not by place. TextOnly and Empty have no child elements and are not listed, and the
  // EPS inside the project is not added, so EPS stays at 3.
  EXPECT_EQ(set.warnings,
            (std::vector<std::string>{"2 baseline project(s) in the file were not imported \xE2\x80\x94 Norvo reads "
                                      "baselines from P6 or from separate imports",
                                      "XML sections not used: Currency (1), EPS (3), OBS (1)"}));
  // The activity inside the skipped baseline must not turn up among the imported ones.
  EXPECT_TRUE(set.activities.empty());
  EXPECT_EQ(set.projects.size(), 1u);
}

TEST(P6XmlReader, CalendarWeekAndExceptions) {
  const P6ObjectSet set = read_ok(
      wrap("<Calendar xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><ObjectId>597</ObjectId>"
           "<BaseCalendarObjectId xsi:nil=\"true\" /><StandardWorkWeek>"
           "<StandardWorkHours><DayOfWeek>Sunday</DayOfWeek><WorkTime xsi:nil=\"true\" /></StandardWorkHours>"
           "<StandardWorkHours><DayOfWeek>Monday</DayOfWeek>"
           "<WorkTime><Start>13:00:00</Start><Finish>16:59:00</Finish></WorkTime>"
           "<WorkTime><Start>08:00:00</Start><Finish>11:59:00</Finish></WorkTime>"
           "<WorkTime><Start>12:00</Start><Finish>08:00</Finish></WorkTime></StandardWorkHours>"
           "<StandardWorkHours><DayOfWeek>Tuesday</DayOfWeek></StandardWorkHours>"
           "<StandardWorkHours><DayOfWeek/></StandardWorkHours>"
           "</StandardWorkWeek><HolidayOrExceptions>"
           "<HolidayOrException><Date> 2025-12-25T00:00:00 </Date></HolidayOrException>"
           "<HolidayOrException><Date>2025-12-27T00:00:00</Date>"
           "<WorkTime><Start>08:00</Start><Finish>12:00</Finish></WorkTime></HolidayOrException>"
           "<HolidayOrException><Date>2025-1-5</Date></HolidayOrException>"
           "<HolidayOrException><Date>2025-12-25</Date></HolidayOrException>"
           "</HolidayOrExceptions></Calendar>"
           "<Calendar><ObjectId>598</ObjectId><StandardWorkWeek><StandardWorkHours><DayOfWeek>Funday</DayOfWeek>"
           "</StandardWorkHours></StandardWorkWeek></Calendar>"));
  ASSERT_EQ(set.calendars.size(), 2u);
  const P6CalendarObject& c = set.calendars[0];
  EXPECT_EQ(value(c.fields, "BaseCalendarObjectId"), "");
  // A week with day entries is read into work_week and leaves no field behind.
  EXPECT_FALSE(c.fields.contains("StandardWorkWeek"));
  ASSERT_TRUE(c.work_week);
  // The week is indexed from Sunday as 0. A nil WorkTime adds no hours.
  EXPECT_TRUE((*c.work_week)[0].empty());
  // Times are minutes of the day, sorted by start. A finish at minute 59 means the end of that
  // minute: 11:59 gives 720 and 16:59 gives 1020. The entry from 12:00 to 08:00 ends before it
  // starts and is dropped.
  EXPECT_EQ((*c.work_week)[1], (std::vector<P6WorkTime>{{480, 720}, {780, 1020}}));
  EXPECT_TRUE((*c.work_week)[2].empty());
  // Four are written, but 2025-1-5 lacks the two-digit month and day and is left out.
  ASSERT_EQ(c.exceptions.size(), 3u);
  // Spaces and the time of day are dropped from the date. An exception without work times is kept
  // with an empty list.
  EXPECT_EQ(c.exceptions[0], (P6CalendarException{LocalDate{2025, 12, 25}, {}}));
  // A finish on the full hour is taken as it is: 12:00 gives 720, the same as 11:59.
  EXPECT_EQ(c.exceptions[1], (P6CalendarException{LocalDate{2025, 12, 27}, {{480, 720}}}));
  // A date that occurs twice is kept twice, in document order.
  EXPECT_EQ(c.exceptions[2].date, (LocalDate{2025, 12, 25}));
  // Its sole entry names no known day, so there is no week at all, not a week of empty days.
  EXPECT_FALSE(set.calendars[1].work_week);
}

TEST(P6XmlReader, EncodingsAreDetectedFromTheBytes) {
  const std::string utf8 = wrap("<Project><ObjectId>1</ObjectId><Name>Caf\xC3\xA9 \xE2\x82\xAC</Name></Project>");
  // UTF-16 little-endian with its byte-order mark, declaring itself as such.
  std::string utf16 = "\xFF\xFE";
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><APIBusinessObjects><Project>"
      u"<ObjectId>1</ObjectId><Name>Caf\u00E9 \u20AC</Name></Project></APIBusinessObjects>";
  // Writes each unit low byte first, as the FF FE mark announces: 20AC becomes AC 20. The text's
  // characters fit one unit each, so no surrogate pairs arise.
  for (char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  // windows-1252 without any declaration: é is E9, € is 80.
  const std::string cp1252 = wrap("<Project><ObjectId>1</ObjectId><Name>Caf\xE9 \x80</Name></Project>");
  // A UTF-8 byte-order mark before a declaration of another encoding.
  const std::string bom_utf8 = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + utf8;
  // The four inputs must give the same UTF-8 name. In the last one the byte-order mark has to win
  // over the declared windows-1252, which would turn each byte of the accented letter into a
  // character of its own.
  for (const std::string& bytes : {utf8, utf16, cp1252, bom_utf8}) {
    const P6ObjectSet set = read_ok(bytes);
    ASSERT_EQ(set.projects.size(), 1u);
    EXPECT_EQ(value(set.projects[0], "Name"), "Caf\xC3\xA9 \xE2\x82\xAC");
  }
}

TEST(P6XmlReader, HostileDocumentsFailCleanly) {
  std::string laughs = "<!DOCTYPE APIBusinessObjects [<!ENTITY a \"aaaaaaaaaa\">";
  std::string prev = "a";
  // Each entity refers to the one before it ten times. With a at 10 characters, e0 stands for 100
  // and e8 for 10 to the power of 10, from a document of a few hundred bytes, so the parser must
  // stop before expanding it.
  for (int i = 0; i < 9; ++i) {
    std::string name = "e";
    name += std::to_string(i);
    laughs.append("<!ENTITY ").append(name).append(" \"");
    for (int k = 0; k < 10; ++k) laughs.append("&").append(prev).append(";");
    laughs += "\">";
    prev = name;
  }
  laughs += "]><APIBusinessObjects><Project><Name>&" + prev + ";</Name></Project></APIBusinessObjects>";
  auto r = p6xml_read_objects(laughs);
  ASSERT_FALSE(r.ok());
  // Searching backwards from position 0 can match just at the start, so this compares the
  // beginning and leaves the rest of the message open.
  EXPECT_EQ(r.error().text().rfind("not a readable XML file: limit on input amplification factor", 0), 0u)
      << r.error().text();

  std::string deep = "<APIBusinessObjects>";
  // The elements are never closed, but the depth limit is passed long before the text ends, so the
  // error is about nesting and not about a missing end.
  for (int i = 0; i < 100000; ++i) deep += "<Project>";
  auto d = p6xml_read_objects(deep);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.error().text().rfind("not a readable XML file: elements nested deeper than 256 levels", 0), 0u)
      << d.error().text();

  // Entities declared in the document itself are expanded; nothing outside it is read.
  const P6ObjectSet set = read_ok(
      "<!DOCTYPE APIBusinessObjects [<!ENTITY co \"Acme\"><!ENTITY ext SYSTEM \"file:///etc/hostname\">]>"
      "<APIBusinessObjects><Project><Name>&co; [&ext;]</Name></Project></APIBusinessObjects>");
  // The inner entity is expanded, while the outside one leaves nothing between the brackets and
  // does not fail the read.
  EXPECT_EQ(value(set.projects[0], "Name"), "Acme []");
  EXPECT_EQ(set.warnings, (std::vector<std::string>{"the file refers to outside entities, which were not read"}));
}

// A file that names a DTD or entity outside itself reads without it, and says so.
TEST(P6XmlReader, OutsideEntitiesAreNamedInAWarning) {
  const std::string body = "<APIBusinessObjects><Project><Name>P</Name></Project></APIBusinessObjects>";
  struct Case {
    std::string doctype;
    bool warned;
  };
  // Naming something outside is enough for the warning: the body uses none of the entities. An
  // entity with its text in the document gives none, while an outside DTD, a general entity and a
  // parameter entity do.
  for (const Case& c : std::vector<Case>{
           {"", false},
           {"<!DOCTYPE APIBusinessObjects [<!ENTITY co \"Acme\">]>", false},
           {"<!DOCTYPE APIBusinessObjects SYSTEM \"p6apibo.dtd\">", true},
           {"<!DOCTYPE APIBusinessObjects PUBLIC \"-//P6//X\" \"http://example.com/p6.dtd\">", true},
           {"<!DOCTYPE APIBusinessObjects [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>", true},
           {"<!DOCTYPE APIBusinessObjects [<!ENTITY % p SYSTEM \"file:///etc/hostname\"> %p;]>", true},
       }) {
    const P6ObjectSet set = read_ok(c.doctype + body);
    ASSERT_EQ(set.projects.size(), 1u) << c.doctype;
    // The emptiness test comes first because warnings[0] on an empty list is undefined.
    const bool warned =
        !set.warnings.empty() && set.warnings[0] == "the file refers to outside entities, which were not read";
    EXPECT_EQ(warned, c.warned) << c.doctype;
    // Together with the text check above, this rules out a second warning and a different one in
    // the cases that expect none.
    EXPECT_EQ(set.warnings.size(), c.warned ? 1u : 0u) << c.doctype;
  }
}

}  // namespace
}  // namespace norvo::connectors
