// The real bridge on the real JVM against the stand-in P6 Integration API library: sign-in, project list,
// project load mapped to the same schedule as the equivalent XML export, the bridge's own errors and
// warnings, sign-out.
#include <gtest/gtest.h>
#include <signal.h>

#include "bridge_support.hpp"
#include "norvo/base/project_key.hpp"
#include "norvo/connectors/javaapi_bridge.hpp"
#include "norvo/connectors/javaapi_setup.hpp"
#include "norvo/connectors/p6_mapper.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace norvo::connectors {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// The stand-in library's project as a P6 XML export.
const std::string kEquivalentXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<APIBusinessObjects>\n"
    "<Calendar><ObjectId>1</ObjectId><Name>Standard</Name><Type>Global</Type><IsDefault>true</IsDefault>"
    "<HoursPerDay>8</HoursPerDay><HoursPerWeek>40</HoursPerWeek><StandardWorkWeek>"
    "<StandardWorkHours><DayOfWeek>Sunday</DayOfWeek></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Monday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>12:00</Finish></"
    "WorkTime><WorkTime><Start>13:00</Start><Finish>17:00</Finish></WorkTime></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Tuesday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>12:00</Finish></"
    "WorkTime><WorkTime><Start>13:00</Start><Finish>17:00</Finish></WorkTime></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Wednesday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>12:00</Finish></"
    "WorkTime><WorkTime><Start>13:00</Start><Finish>17:00</Finish></WorkTime></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Thursday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>12:00</Finish></"
    "WorkTime><WorkTime><Start>13:00</Start><Finish>17:00</Finish></WorkTime></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Friday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>12:00</Finish></"
    "WorkTime><WorkTime><Start>13:00</Start><Finish>17:00</Finish></WorkTime></StandardWorkHours>"
    "<StandardWorkHours><DayOfWeek>Saturday</DayOfWeek></StandardWorkHours>"
    "</StandardWorkWeek></Calendar>\n"
    "<Resource><ObjectId>500</ObjectId><Id>CREW</Id><Name>Crew</Name><ResourceType>Labor</ResourceType>"
    "<IsActive>true</IsActive><PricePerUnit>50</PricePerUnit></Resource>\n"
    "<ActivityCodeType><ObjectId>700</ObjectId><Name>Phase</Name><Scope>Global</Scope></ActivityCodeType>\n"
    "<ActivityCode><ObjectId>710</ObjectId><CodeTypeObjectId>700</CodeTypeObjectId><CodeValue>P1</CodeValue>"
    "<Description>Phase 1</Description></ActivityCode>\n"
    "<ActivityCodeAssignment><ActivityObjectId>1000</ActivityObjectId><ActivityCodeObjectId>710</ActivityCodeObjectId>"
    "<ActivityCodeTypeObjectId>700</ActivityCodeTypeObjectId></ActivityCodeAssignment>\n"
    "<Project><ObjectId>10</ObjectId><Id>PLANT</Id><Name>Plant</Name><DataDate>2025-01-06T08:00:00</DataDate>"
    "<PlannedStartDate>2025-01-06T08:00:00</PlannedStartDate><ActivityDefaultCalendarObjectId>1</"
    "ActivityDefaultCalendarObjectId>"
    "<WBSObjectId>100</WBSObjectId><GUID>{43AC9E2F-3033-40D7-879E-6E7825B73CEC}</GUID>\n"
    "<WBS><ObjectId>101</ObjectId><ProjectObjectId>10</ProjectObjectId><ParentObjectId>100</ParentObjectId><Code>CIV</"
    "Code>"
    "<Name>Civil</Name><SequenceNumber>1</SequenceNumber></WBS>\n"
    "<Activity><ObjectId>1000</ObjectId><Id>A1</Id><Name>Dig</Name><ProjectObjectId>10</"
    "ProjectObjectId><WBSObjectId>101</WBSObjectId>"
    "<CalendarObjectId>1</CalendarObjectId><Type>Task Dependent</Type><Status>Not "
    "Started</Status><PlannedDuration>16</PlannedDuration>"
    "<RemainingDuration>16</RemainingDuration><PlannedStartDate>2025-01-06T08:00:00</PlannedStartDate>"
    "<PlannedFinishDate>2025-01-07T17:00:00</PlannedFinishDate><DurationType>Fixed Duration and Units</DurationType>"
    "<PercentCompleteType>Duration</PercentCompleteType></Activity>\n"
    "<Activity><ObjectId>1001</ObjectId><Id>A2</Id><Name>Pour</Name><ProjectObjectId>10</"
    "ProjectObjectId><WBSObjectId>101</WBSObjectId>"
    "<CalendarObjectId>1</CalendarObjectId><Type>Task Dependent</Type><Status>Not "
    "Started</Status><PlannedDuration>8</PlannedDuration>"
    "<RemainingDuration>8</RemainingDuration><DurationType>Fixed Duration and Units</DurationType>"
    "<PercentCompleteType>Duration</PercentCompleteType></Activity>\n"
    "<Activity><ObjectId>1002</ObjectId><Id>A3</Id><Name>Cure&#9;slab</Name><ProjectObjectId>10</"
    "ProjectObjectId><WBSObjectId>101</WBSObjectId>"
    "<CalendarObjectId>1</CalendarObjectId><Type>Task Dependent</Type><Status>Not "
    "Started</Status><PlannedDuration>24</PlannedDuration>"
    "<RemainingDuration>24</RemainingDuration><DurationType>Fixed Duration and Units</DurationType>"
    "<PercentCompleteType>Duration</PercentCompleteType></Activity>\n"
    "<Relationship><ObjectId>2000</ObjectId><PredecessorActivityObjectId>1000</PredecessorActivityObjectId>"
    "<SuccessorActivityObjectId>1001</SuccessorActivityObjectId><Type>Finish to "
    "Start</Type><Lag>0</Lag></Relationship>\n"
    "<Relationship><ObjectId>2001</ObjectId><PredecessorActivityObjectId>1001</PredecessorActivityObjectId>"
    "<SuccessorActivityObjectId>1002</SuccessorActivityObjectId><Type>Finish to "
    "Start</Type><Lag>8</Lag></Relationship>\n"
    "<ResourceAssignment><ObjectId>4000</ObjectId><ActivityObjectId>1001</ActivityObjectId><ResourceObjectId>500</"
    "ResourceObjectId>"
    "<ProjectObjectId>10</ProjectObjectId><ResourceType>Labor</ResourceType><PlannedUnits>8</PlannedUnits>"
    "<RemainingUnits>8</RemainingUnits><PlannedCost>400</PlannedCost><RemainingCost>400</RemainingCost></"
    "ResourceAssignment>\n"
    "</Project></APIBusinessObjects>\n";

// The database is left unset, so a test that cares sets it on the returned copy. The runtime path
// is empty when the build found no JDK, which is why the callers skip first.
wire::JavaConfig standin_config(const fs::path& home, std::string user = "planner") {
  wire::JavaConfig c;
  c.home = home.string();
  c.java = testing::real_java();
  c.username = std::move(user);
  return c;
}

// Everything the mapper built from the objects, without the source description and notes.
std::string schedule_content(Schedule s) {
  // The schedule is taken by value, so clearing these parts leaves the caller's copy whole. They
  // hold what rightly differs between two sources, such as the source labels and the bridge's own
  // warnings, and would spoil a text comparison.
  s.source = {};
  s.warnings.clear();
  s.tables.clear();
  return write_schedule_json(s);
}

TEST(JavaApiJvm, SignsInListsLoadsAndSignsOutOnTheRealJvm) {
  if (testing::real_java().empty()) GTEST_SKIP() << "no JDK was found at build time";
  TempDir tmp;
  const fs::path home = testing::standin_copy(tmp.path(), "");
  // The default deadlines apply here, because a real JVM needs longer to start than a scripted
  // fake.
  auto started = bridge_start(standin_config(home), "s3cret", tmp.path() / "data");
  ASSERT_TRUE(started.ok()) << started.error().text();
  BridgeSession& session = **started;
  EXPECT_EQ(session.database, "PMDB");  // the first database instance when none is named

  auto projects = bridge_list_projects(session);
  ASSERT_TRUE(projects.ok()) << projects.error().text();
  ASSERT_EQ(projects->size(), 2u);
  EXPECT_EQ((*projects)[0]["Id"], "PLANT");
  EXPECT_EQ((*projects)[0]["ParentEPSName"], "Sites");
  EXPECT_EQ((*projects)[1]["ObjectId"].get<int64_t>(), 3000000000LL);  // past 32 bits

  auto objects = bridge_load_project(session, 10);
  ASSERT_TRUE(objects.ok()) << objects.error().text();
  ASSERT_EQ(objects->activities.size(), 3u);
  // The tab has to survive the JSON that carries it out of the JVM. The XML writes the same
  // character as &#9;, so both sources must give the same name.
  EXPECT_EQ(objects->activities[2].get("Name"), "Cure\tslab");
  // A null value is dropped instead of being stored as an empty field. The XML leaves the element
  // out altogether, and the two have to look alike to the mapper.
  EXPECT_FALSE(objects->activities[2].contains("PhysicalPercentComplete"));  // NaN is written as null
  // A loader that the library lacks costs one warning and its own rows; the rest of the project
  // still loads.
  ASSERT_EQ(objects->warnings.size(), 1u);
  EXPECT_EQ(objects->warnings[0],
            "ActivityExpenses not read: NoSuchMethodException: loadActivityExpenses is not "
            "available in this P6 Integration API");

  // The two mapper calls differ in their objects and in these labels, and the labels are among the
  // parts that schedule_content clears.
  auto from_bridge = p6_objects_to_schedule(*objects, P6SourceText{"javaapi", std::nullopt, "P6 Integration API"});
  ASSERT_TRUE(from_bridge.ok()) << from_bridge.error().text();
  auto xml_objects = p6xml_read_objects(kEquivalentXml);
  ASSERT_TRUE(xml_objects.ok()) << xml_objects.error().text();
  auto from_xml = p6_objects_to_schedule(*xml_objects, P6SourceText{"p6xml", std::nullopt, "P6 XML export"});
  ASSERT_TRUE(from_xml.ok()) << from_xml.error().text();
  // The counts are checked before the text, so two schedules that lost the same rows could not
  // pass as equal, and a failure shows which table is short.
  EXPECT_EQ(from_bridge->activities.size(), 3u);
  EXPECT_EQ(from_bridge->relationships.size(), 2u);
  EXPECT_EQ(from_bridge->assignments.size(), 1u);
  EXPECT_EQ(from_bridge->code_assignments.size(), 1u);
  // Compares the whole serialised schedule, so a field that one path fills and the other leaves
  // empty shows up here even if no check names it.
  EXPECT_EQ(schedule_content(*from_bridge), schedule_content(*from_xml));
  // One key for the project from either source, the text its XER export gives.
  EXPECT_EQ(base::make_project_key(*from_bridge, 10), "guid:L56sQzMw10CHnm54Jbc87A");
  EXPECT_EQ(base::make_project_key(*from_xml, 10), "guid:L56sQzMw10CHnm54Jbc87A");

  auto hidden = bridge_load_project(session, 11);
  ASSERT_FALSE(hidden.ok());
  EXPECT_EQ(hidden.error().text(), "IllegalStateException: project 11 was not found, or this user cannot see it");

  const pid_t pid = session.pid;
  // Ending the session must also wait for the JVM: a child that had exited but was not yet reaped
  // would still be found by the check below.
  started->reset();
  EXPECT_NE(::kill(pid, 0), 0);
}

TEST(JavaApiJvm, BridgeErrorsAndFallbacks) {
  if (testing::real_java().empty()) GTEST_SKIP() << "no JDK was found at build time";
  TempDir tmp;
  // Two settings, one per line: reads that ask for GUID are rejected, and the project with id
  // 3000000000, the second one in the plain list, is hidden.
  const fs::path home = testing::standin_copy(tmp.path(), "reject=GUID\nhidden=3000000000\n");

  // The bridge itself starts well here, so the message speaks of the sign-in. Each bridge_start in
  // this test launches its own JVM on the same data folder.
  auto wrong = bridge_start(standin_config(home), "nope", tmp.path() / "data");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text(), "P6 sign-in failed: ServerException: invalid user name or password");

  wire::JavaConfig other_db = standin_config(home);
  // The spaces are trimmed before the name is sent, as the error below shows by quoting plain
  // OTHER.
  other_db.database = " OTHER ";
  auto unknown = bridge_start(other_db, "s3cret", tmp.path() / "data");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().text(), "P6 sign-in failed: ServerException: unknown database OTHER");

  // Follows two failed sign-ins on the same data folder, so a failure must leave nothing behind
  // that stops a later start.
  auto started = bridge_start(standin_config(home), "s3cret", tmp.path() / "data");
  ASSERT_TRUE(started.ok()) << started.error().text();
  auto projects = bridge_list_projects(**started);
  ASSERT_TRUE(projects.ok());
  EXPECT_EQ(projects->size(), 1u);  // the hidden project is not listed
  auto objects = bridge_load_project(**started, 10);
  ASSERT_TRUE(objects.ok()) << objects.error().text();
  // GUID is an optional field of projects and activities: both read their core fields only.
  ASSERT_EQ(objects->warnings.size(), 3u);
  EXPECT_EQ(objects->warnings[0],
            "Projects: some optional fields were rejected (ServerException: "
            "InvalidFieldException: GUID is not a field of Project); read the core fields only");
  EXPECT_EQ(objects->warnings[1].rfind("Activities: some optional fields were rejected (", 0), 0u);
  // The retry with core fields loses every optional field, not just the rejected one: DurationType
  // goes although GUID was the cause, while PlannedDuration is a core field and stays.
  EXPECT_FALSE(objects->activities[0].contains("DurationType"));
  EXPECT_TRUE(objects->activities[0].contains("PlannedDuration"));
  // Requests the bridge cannot run are its own error replies.
  auto unknown_cmd = bridge_call(**started, nlohmann::json{{"cmd", "write"}}, std::chrono::seconds(30));
  ASSERT_FALSE(unknown_cmd.ok());
  EXPECT_EQ(unknown_cmd.error().text(), "IllegalArgumentException: unknown command write");
  auto no_cmd = bridge_call(**started, nlohmann::json::object(), std::chrono::seconds(30));
  // A request without "cmd" is read as a Java null, which prints as the word null in the message.
  EXPECT_EQ(no_cmd.error().text(), "IllegalArgumentException: unknown command null");
}

// What runs is one complete bridge_start with a folder that does not exist. The error belongs to
// the sign-in and not to the start, so the ping was answered without any P6 class being loaded.
TEST(JavaApiJvm, RequestsBeforeSignInAreRefused) {
  if (testing::real_java().empty()) GTEST_SKIP() << "no JDK was found at build time";
  TempDir tmp;
  // No P6 library at all: the bridge starts, and the sign-in names the missing classes.
  auto started = bridge_start(standin_config(tmp.path() / "no-such-folder"), "s3cret", tmp.path() / "data");
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().text(),
            "P6 sign-in failed: ClassNotFoundException: com.primavera.integration.client.Session");
}

// One configuration is changed step by step, from no folder through a folder without the client
// jar to a good one, and then the runtime is broken. Each step builds on the files and settings of
// the one before, so the order matters.
TEST(JavaApiSetup, ChecksTheFolderTheJarsAndTheRuntime) {
  TempDir tmp;
  const fs::path fake = testing::write_fake_java(tmp.path(), {});
  wire::JavaConfig c;
  c.java = " " + fake.string() + " ";

  auto empty = javaapi_check_setup(c);
  // The whole array is compared, so a missing folder must give exactly one problem and no
  // follow-on complaints about jars.
  EXPECT_EQ(empty["problems"], nlohmann::json::array({"Choose the P6 Integration API install folder."}));
  EXPECT_EQ(empty["javaPath"], fake.string());
  // The runtime is examined even though the folder is missing; this text can only come from
  // running the fake java.
  EXPECT_EQ(empty["javaVersion"], "openjdk version \"17.0.99\" 2026-01-01");
  EXPECT_EQ(empty["ok"], false);

  c.home = (tmp.path() / "missing").string();
  EXPECT_EQ(javaapi_check_setup(c)["problems"][0], "Folder not found: " + c.home);

  // No lib folder: the install folder's own jars count; a folder named like a jar counts too.
  const fs::path home = tmp.path() / "api";
  fs::create_directories(home / "tools.jar");
  c.home = home.string();
  auto no_client = javaapi_check_setup(c);
  // Without a lib folder the reported library folder is the install folder itself, the same choice
  // that integration_lib_dir makes.
  EXPECT_EQ(no_client["libDir"], home.string());
  EXPECT_EQ(no_client["jarCount"], 1);
  EXPECT_EQ(no_client["intgclient"], false);
  EXPECT_EQ(no_client["problems"][0], "intgclient.jar was not found in " + home.string() +
                                          " \u2014 pick the P6 Integration API install folder (it contains "
                                          "lib/intgclient.jar).");

  // Once lib exists it replaces the install folder, so tools.jar one level up is no longer
  // counted.
  fs::create_directories(home / "lib");
  // The upper-case name must still be recognised both as a jar and as the client library. The file
  // is empty, so the check goes by name and does not need its contents.
  std::ofstream(home / "lib" / "INTGCLIENT.JAR") << "";
  std::ofstream(home / "lib" / "readme.txt") << "";
  auto good = javaapi_check_setup(c);
  EXPECT_EQ(good["libDir"], (home / "lib").string());
  // One jar: INTGCLIENT.JAR counts, readme.txt does not.
  EXPECT_EQ(good["jarCount"], 1);
  EXPECT_EQ(good["intgclient"], true);
  EXPECT_EQ(good["problems"], nlohmann::json::array());
  EXPECT_EQ(good["ok"], true);

  // The folder is good by now, so the runtime's problem moves to the first position in the list.
  c.java = (tmp.path() / "none" / "java").string();
  auto no_java = javaapi_check_setup(c);
  EXPECT_EQ(no_java["javaVersion"], nullptr);
  // The path that was tried is still reported when it cannot be started, so the user can see what
  // to correct, while the version becomes null.
  EXPECT_EQ(no_java["javaPath"], c.java.value());
  EXPECT_EQ(no_java["problems"][0], "Java could not be started (" + *c.java +
                                        "): No such file or directory. "
                                        "Install a Java runtime supported by your P6 version or set its path.");
}

TEST(JavaApiSetup, RealRuntimeReportsItsVersion) {
  if (testing::real_java().empty()) GTEST_SKIP() << "no JDK was found at build time";
  wire::JavaConfig c;
  c.home = testing::standin_home();
  c.java = testing::real_java();
  auto report = javaapi_check_setup(c);
  // The report is printed on failure, because a bare false would not say which problem was found.
  EXPECT_EQ(report["ok"], true) << report.dump();
  ASSERT_TRUE(report["javaVersion"].is_string());
  // The wording differs between Java vendors and releases, so the test looks for the word
  // "version" and no particular number.
  EXPECT_NE(report["javaVersion"].get<std::string>().find("version"), std::string::npos);
}

}  // namespace
}  // namespace norvo::connectors
