// One real project exported by P6 Professional 20.12 both as P6 XML and as XER: mapped from the XML,
// it must agree with the XER read, but for the differences named here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "norvo/analytics/compare.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::connectors {
namespace {

using analytics::compare_schedules;
using analytics::CompareResult;
using test_support::read_file_bytes;

std::filesystem::path fixture(const char* name) { return std::filesystem::path(NORVO_FIXTURES_DIR) / name; }

TEST(P6XmlFixture, RatesXmlAgreesWithRatesXer) {
  if (!std::filesystem::exists(fixture("rates.xml")) || !std::filesystem::exists(fixture("rates.xer"))) {
    GTEST_SKIP() << "the real P6 exports are not here (" << fixture("") << "); they sit beside the repository";
  }
  auto objects = p6xml_read_objects(read_file_bytes(fixture("rates.xml")));
  ASSERT_TRUE(objects.ok()) << objects.error().text();
  auto mapped =
      p6_objects_to_schedule(*objects, P6SourceText{"p6xml", "rates.xml", "P6 XML export"}, PercentForm::Fractions);
  ASSERT_TRUE(mapped.ok()) << mapped.error().text();
  Schedule xml = std::move(mapped).value();
  auto tables = read_xer_tables(read_file_bytes(fixture("rates.xer")));
  ASSERT_TRUE(tables.ok()) << tables.error().text();
  const Schedule xer = build_schedule(*tables, "rates.xer");

  // GUIDs: the XML writes P6's GUIDs in hex with braces, the XER in base 64; both read in the XER's form.
  // The XML's project GUID is the GUID of the project's own WBS node, which the XER keeps apart from its
  // PROJECT row's GUID: both key the project by its node, so the two imports are one project.
  ASSERT_EQ(xml.projects.size(), 1u);
  ASSERT_EQ(xer.projects.size(), 1u);
  EXPECT_EQ(xml.projects[0].guid, "L56sQzMw10CHnm54Jbc87A");
  EXPECT_EQ(xer.projects[0].guid, "K4DbcwgvfkKz8ytf+MZzHA");
  EXPECT_EQ(base::make_project_key(xer, 368), "guid:L56sQzMw10CHnm54Jbc87A");
  EXPECT_EQ(base::make_project_key(xml, 368), base::make_project_key(xer, 368));
  EXPECT_EQ(base::superseded_project_key(xer, 368), "guid:K4DbcwgvfkKz8ytf+MZzHA");
  EXPECT_FALSE(base::superseded_project_key(xml, 368));
  ASSERT_EQ(xml.activities.size(), 1u);
  ASSERT_EQ(xer.activities.size(), 1u);
  EXPECT_EQ(xml.activities[0].guid, "Srku3cUgVU2awGSJDttRVQ");
  EXPECT_EQ(xml.activities[0].guid, xer.activities[0].guid);
  const CompareResult compared = compare_schedules("XER", xer, 368, "XML", xml, 368);
  EXPECT_EQ(compared.summary.matched, 1u);
  EXPECT_EQ(compared.summary.matched_by_guid, 1u);
  EXPECT_EQ(compared.summary.added + compared.summary.deleted, 0u);
  xml.projects[0].guid = xer.projects[0].guid;

  // The project and its activity: dates, durations, status, type, percent type, calendar, WBS.
  EXPECT_EQ(xml.projects, xer.projects);
  EXPECT_EQ(xml.activities, xer.activities);
  EXPECT_EQ(xml.activities[0].duration_type, "DT_FixedDUR2");
  EXPECT_EQ(xml.activities[0].wbs_id, 3680);

  // The five assignments (units, costs, resource type), the resource and the calendar week.
  EXPECT_EQ(xml.assignments.size(), 5u);
  EXPECT_EQ(xml.assignments, xer.assignments);
  EXPECT_EQ(xml.resources, xer.resources);
  ASSERT_EQ(xml.calendars.size(), 1u);
  EXPECT_EQ(xml.calendars, xer.calendars);

  // Rates: the two dated rates of the resource, as the XER's RSRCRATE gives them.
  ASSERT_EQ(xer.resource_rates.size(), 2u);
  EXPECT_EQ(xml.resource_rates, xer.resource_rates);

  // Scheduling options: the XER export has no SCHEDOPTIONS table; the XML's project names none of them,
  // so its one options record is empty.
  EXPECT_TRUE(xer.schedule_options.empty());
  ASSERT_EQ(xml.schedule_options.size(), 1u);
  EXPECT_EQ(xml.schedule_options[0].project_id, 368);
  EXPECT_FALSE(xml.schedule_options[0].retained_logic);
  EXPECT_FALSE(xml.schedule_options[0].float_type);

  // Warnings: each names its own source.
  ASSERT_FALSE(xml.warnings.empty());
  EXPECT_EQ(xml.warnings[0], "read from P6 XML export");
  EXPECT_EQ(xml.warnings[1],
            "XML sections not used: Currency (1), DisplayCurrency (1), FinancialPeriodTemplate (1), OBS (1), "
            "Role (1), RoleLimit (2), RoleRate (1), RoleRateNew (2)");
  EXPECT_EQ(xer.warnings[0], "decoded as windows-1252");
  EXPECT_EQ(xml.source.kind, "p6xml");
  EXPECT_EQ(xml.source.file_name, "rates.xml");
}

}  // namespace
}  // namespace norvo::connectors
