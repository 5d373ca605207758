// Importing P6 XML exports through the service's import.
#include <gtest/gtest.h>

#include <string>

#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/import.hpp"
#include "test_support.hpp"

namespace norvo::connectors {
namespace {

using core::testing::TempDir;

// Each test gets its own service on its own temporary directory, so datasets stored by one test
// cannot show up in another. Members are destroyed in reverse order of declaration, so service is
// released before tmp; keep tmp declared first.
class P6XmlImport : public ::testing::Test {
 protected:
  void SetUp() override {
    service = core::testing::open_service(tmp.path());
    // A fatal failure in SetUp makes gtest skip the test body, so the tests dereference service
    // without checking it again.
    ASSERT_TRUE(service);
  }
  TempDir tmp;
  std::shared_ptr<core::Service> service;
};

// A small export with one calendar, one project, two activities and one relationship; the counts
// expected below follow from it. A1 names its calendar, while A2 leaves it out and has only the
// project's default calendar.
const std::string kExport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<APIBusinessObjects xmlns=\"http://xmlns.oracle.com/Primavera/P6/V23.12/API/BusinessObjects\">\n"
    "<Calendar><ObjectId>1</ObjectId><Name>Std</Name><HoursPerDay>8</HoursPerDay><StandardWorkWeek>"
    "<StandardWorkHours><DayOfWeek>Monday</DayOfWeek><WorkTime><Start>08:00:00</Start><Finish>16:59:00</Finish>"
    "</WorkTime></StandardWorkHours></StandardWorkWeek></Calendar>\n"
    "<Project><ObjectId>10</ObjectId><Id>PLANT</Id><Name>Plant</Name><WBSObjectId>100</WBSObjectId>"
    "<DataDate>2025-01-06T08:00:00</DataDate><ActivityDefaultCalendarObjectId>1</ActivityDefaultCalendarObjectId>\n"
    "<Activity><ObjectId>1000</ObjectId><Id>A1</Id><Name>Dig</Name><CalendarObjectId>1</CalendarObjectId>"
    "<PlannedDuration>16</PlannedDuration><RemainingDuration>16</RemainingDuration>"
    "<PhysicalPercentComplete>1</PhysicalPercentComplete><Status>Completed</Status></Activity>\n"
    "<Activity><ObjectId>1001</ObjectId><Id>A2</Id><Name>Pour</Name><PlannedDuration>8</PlannedDuration>"
    "<Status>Not Started</Status></Activity>\n"
    "<Relationship><PredecessorActivityObjectId>1000</PredecessorActivityObjectId>"
    "<SuccessorActivityObjectId>1001</SuccessorActivityObjectId><Type>Finish to Start</Type></Relationship>\n"
    "</Project></APIBusinessObjects>\n";

TEST_F(P6XmlImport, StoresADatasetOnceAndReadsItBack) {
  auto first = core::import_schedule_file(*service, kExport, "plant.xml");
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ((*first)["duplicate"], false);
  EXPECT_EQ((*first)["activities"], 2);
  EXPECT_EQ((*first)["relationships"], 1);
  EXPECT_EQ((*first)["projects"][0]["shortName"], "PLANT");
  EXPECT_EQ((*first)["projects"][0]["name"], "Plant");
  // The first warning tells which reader took the file, so it is there even for an export with
  // nothing wrong in it.
  EXPECT_EQ((*first)["warnings"][0], "read from P6 XML export");

  const auto datasets = core::testing::stored_datasets(*service);
  ASSERT_EQ(datasets.size(), 1u);
  EXPECT_EQ(datasets[0].source_kind, "p6xml");
  EXPECT_EQ(datasets[0].file_name, "plant.xml");
  // The dataset is named after the file without its extension, while file_name keeps the full
  // name.
  EXPECT_EQ(datasets[0].name, "plant");

  auto loaded = core::load_dataset(*service, datasets[0].id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const Schedule& s = **loaded;
  EXPECT_EQ(s.source.kind, "p6xml");
  EXPECT_TRUE(s.source.sha256);
  ASSERT_EQ(s.activities.size(), 2u);
  // P6 XML's 1 is a completed activity's 100 %.
  EXPECT_EQ(s.activities[0].physical_percent_complete, 100.0);
  EXPECT_EQ(s.activities[0].calendar_id, 1);
  ASSERT_EQ(s.calendars.size(), 1u);
  // Monday is at index 1 and periods are in minutes from midnight: 08:00 gives 8 * 60 = 480. The
  // export's finish of 16:59 names the last working minute, so the period ends one later, at 1019
  // + 1 = 1020.
  EXPECT_EQ(s.calendars[0].week[1], (std::vector<WorkPeriod>{{480, 1020}}));

  // The same bytes again, under any name, are the stored dataset.
  auto second = core::import_schedule_file(*service, kExport, "copy.xml");
  ASSERT_TRUE(second.ok()) << second.error().text();
  EXPECT_EQ((*second)["duplicate"], true);
  EXPECT_EQ((*second)["datasetId"], datasets[0].id);
  // The listing is read again because the answer alone would not show that no second row was
  // written.
  EXPECT_EQ(core::testing::stored_datasets(*service).size(), 1u);
}

TEST_F(P6XmlImport, UnreadableExportsFailAndStoreNothing) {
  // Builds nested entities: l1 is ten times l0, l2 ten times l1, and so on up to l9. Expanding l9
  // in full would give 10^9 copies of a 12-character text, about 12 billion characters from a very
  // short file.
  std::string laughs = "<!DOCTYPE APIBusinessObjects [<!ENTITY l0 \"lollollollol\">";
  for (int i = 1; i <= 9; ++i) {
    laughs.append("<!ENTITY l").append(std::to_string(i)).append(" \"");
    for (int k = 0; k < 10; ++k) laughs.append("&l").append(std::to_string(i - 1)).append(";");
    laughs.append("\">");
  }
  laughs += "]><APIBusinessObjects><Project><Name>&l9;</Name></Project></APIBusinessObjects>";
  // Opens 100000 nested elements and closes them all, so the text is well formed and only the
  // depth limit can reject it.
  std::string deep = "<APIBusinessObjects>";
  for (int i = 0; i < 100000; ++i) deep += "<WBS>";
  for (int i = 0; i < 100000; ++i) deep += "</WBS>";
  deep += "</APIBusinessObjects>";

  struct Case {
    std::string bytes;
    std::string name;
    std::string message;
  };
  // The name picks the reader whatever the case of its extension: plan.Xml holds the start of an
  // XER file and still gets the XML error. In cut.xml, 20 + 9 characters of opening tags and "</"
  // put the mismatched name at column 32.
  for (const Case& c : {
           Case{laughs, "laughs.xml",
                "laughs.xml: not a readable XML file: limit on input amplification factor (from DTD and entities) "
                "breached at line 1, column "},
           Case{deep, "deep.xml",
                "deep.xml: not a readable XML file: elements nested deeper than 256 levels at line 1, column "},
           Case{"<Project/>", "plan.xml",
                "plan.xml: this XML file is not a Primavera P6 XML export (root element is <Project>, expected "
                "<APIBusinessObjects>)"},
           Case{"<APIBusinessObjects><Project></APIBusinessObjects>", "cut.xml",
                "cut.xml: not a readable XML file: mismatched tag at line 1, column 32"},
           Case{"<APIBusinessObjects><EPS><Name>x</Name></EPS></APIBusinessObjects>", "eps.xml",
                "eps.xml: no projects found in the P6 XML export data"},
           Case{"ERMHDR\t8.2\n", "plan.Xml", "plan.Xml: not a readable XML file: syntax error at line 1, column 1"},
       }) {
    auto r = core::import_schedule_file(*service, c.bytes, c.name);
    ASSERT_FALSE(r.ok()) << c.name;
    // Only the start of the text is compared, because some expected messages stop before a column
    // number that depends on the XML parser.
    EXPECT_EQ(r.error().text().substr(0, c.message.size()), c.message) << c.name;
  }
  // All the cases ran against the same service, so one check at the end covers every one of them.
  EXPECT_TRUE(core::testing::stored_datasets(*service).empty());
}

}  // namespace
}  // namespace norvo::connectors
