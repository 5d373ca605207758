/*
 * Imports schedule files through both entry points, import_file_path for a path and
 * import_schedule_file for bytes in memory, and checks the JSON answer and the rows left in the
 * store. Each fixture test opens a fresh service in its own temporary folder, so dataset counts
 * start from zero. A file is recognised by the digest of its bytes, which the tests approach from
 * several sides: same bytes under a new name, one changed byte, a match on a baseline, and four
 * imports at once. Refused or stopped imports must leave the dataset list empty. The last test
 * checks the pure naming and format-detection functions, which need no service.
 */
#include "norvo/core/import.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "norvo/base/codec.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/xer/reader.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using testing::TempDir;

// The macro must be defined as a path string when the tests are built. The folder may lack the
// exports, so tests that need them check for the files first and skip.
const std::filesystem::path kFixtures = NORVO_FIXTURES_DIR;

// Binary mode keeps the bytes exactly as given, which matters because imports are matched by
// digest. The stream closes on return, so the file is complete before a test imports it.
void write_file(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gets the digest from the sha256sum command as a check independent of the service's own hashing.
// The tool prints 64 hex digits before the file name, so reading 64 bytes leaves the name out. An
// empty string means the command could not be started.
std::string sha256sum_of(const std::filesystem::path& p) {
  std::string cmd = "sha256sum '" + p.string() + "'";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return {};
  char buf[128] = {};
  size_t n = std::fread(buf, 1, 64, f);
  ::pclose(f);
  return std::string(buf, n);
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = testing::open_service(tmp.path() / "data");
    ASSERT_TRUE(service);
  }
  // Why the real P6 exports cannot be used here, or empty when they are present. A test skips in its
  // own body: a skip in a helper would end only the helper.
  static std::string fixtures_missing() {
    if (std::filesystem::exists(kFixtures / "takt.xer") && std::filesystem::exists(kFixtures / "wk2.xer")) return {};
    return "P6 fixtures not found at " + kFixtures.string();
  }
  // A failed import is recorded and gives a null json. Indexing that null yields null values, so
  // the caller's later expectations fail instead of throwing.
  json import_path(const std::filesystem::path& p) {
    auto r = import_file_path(*service, p.string());
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    return r.ok() ? *r : json();
  }
  std::vector<DatasetRecord> datasets() { return testing::stored_datasets(*service); }

  // Members are destroyed in reverse order: the fixture lets go of the service before the folder
  // holding its data is removed. Keep this order.
  TempDir tmp;
  std::shared_ptr<Service> service;
};

TEST_F(ImportTest, ImportsAnXerFileAndRecognisesItAgain) {
  if (const std::string why = fixtures_missing(); !why.empty()) GTEST_SKIP() << why;
  const auto path = kFixtures / "takt.xer";
  json first = import_path(path);
  EXPECT_EQ(first["duplicate"], false);
  // Checked with ASSERT because get<double>() on a value that is not a number would throw.
  ASSERT_TRUE(first["parseMs"].is_number());
  EXPECT_GE(first["parseMs"].get<double>(), 0.0);
  EXPECT_EQ(first["activities"], 25);
  EXPECT_EQ(first["relationships"], 40);
  ASSERT_EQ(first["projects"].size(), 1u);
  EXPECT_EQ(first["projects"][0].size(), 3u);
  EXPECT_TRUE(first["warnings"].is_array());
  // The seven keys are datasetId and the six checked above, so a field added to the answer fails
  // here.
  EXPECT_EQ(first.size(), 7u);

  json again = import_path(path);
  // A repeated import answers with these two keys alone: the id of the dataset already stored, and
  // no counts or parse time.
  EXPECT_EQ(again, (json{{"datasetId", first["datasetId"]}, {"duplicate", true}}));

  // The same bytes under another name are the same file.
  write_file(tmp.path() / "copy.xer", testing::read_file_bytes(path));
  EXPECT_EQ(import_path(tmp.path() / "copy.xer")["duplicate"], true);

  auto list = datasets();
  ASSERT_EQ(list.size(), 1u);
  const DatasetRecord& d = list[0];
  EXPECT_EQ(d.id, first["datasetId"].get<int64_t>());
  EXPECT_EQ(d.kind, "original");
  EXPECT_EQ(d.name, "takt");
  EXPECT_EQ(d.source_kind, "xer");
  EXPECT_EQ(d.file_name, std::optional<std::string>("takt.xer"));
  EXPECT_EQ(d.sha256, std::optional<std::string>(sha256sum_of(path)));
  // The source key stays empty for an imported file; the digest is what identifies it.
  EXPECT_FALSE(d.source_key.has_value());
  ASSERT_EQ(d.projects.size(), 1u);
  EXPECT_EQ(d.projects[0].activity_count, 25);

  // The payload is gzip of the compact schedule JSON, and it reads back to what the reader built.
  std::string bytes = testing::read_file_bytes(path);
  // Repeats the import by hand: read the tables, build the schedule, then add the digest, which
  // has to be set separately for the comparison to hold.
  Schedule expected = build_schedule(*read_xer_tables(bytes), std::string_view("takt.xer"));
  expected.source.sha256 = sha256sum_of(path);
  std::vector<uint8_t> blob;
  {
    // The block frees the statement first and then the lock, before load_dataset runs. With the
    // lock checks on, a thread that locks the store a second time while holding it ends the
    // process.
    auto store = service->store.lock();
    // No WHERE is needed: the list above was asserted to hold exactly one dataset.
    auto q = (*store)->db.prepare("SELECT payload FROM datasets");
    ASSERT_TRUE(*q->step());
    blob = *q->get_blob(0);
  }
  // Compares the text byte for byte, so a change in key order or spacing of the stored JSON fails
  // here even when the schedule read back is equal.
  EXPECT_EQ(*base::gzip_decompress(blob), write_schedule_json(expected));
  auto loaded = load_dataset(*service, d.id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(**loaded, expected);
}

TEST_F(ImportTest, ChangedBytesOrABaselineMatchMakeANewDataset) {
  if (const std::string why = fixtures_missing(); !why.empty()) GTEST_SKIP() << why;
  std::string bytes = testing::read_file_bytes(kFixtures / "wk2.xer");
  auto first = import_schedule_file(*service, bytes, "wk2.xer");
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ((*first)["activities"], 198);
  EXPECT_EQ((*first)["relationships"], 301);
  // Swaps the last byte for a different whitespace character. The length stays the same and only
  // the digest tells the two files apart.
  bytes.back() = bytes.back() == '\n' ? ' ' : '\n';
  auto changed = import_schedule_file(*service, bytes, "wk2.xer");
  ASSERT_TRUE(changed.ok()) << changed.error().text();
  EXPECT_EQ((*changed)["duplicate"], false);

  // A digest that only a baseline has does not count.
  {
    auto store = service->store.lock();
    // Turns both stored datasets into baselines. The next import repeats the second file's bytes,
    // whose digest now belongs to a baseline only, so it is stored as a third dataset.
    ASSERT_TRUE((*store)->db.exec("UPDATE datasets SET kind='baseline'").ok());
  }
  auto after = import_schedule_file(*service, bytes, "wk2.xer");
  ASSERT_TRUE(after.ok());
  EXPECT_EQ((*after)["duplicate"], false);
  EXPECT_EQ(datasets().size(), 3u);
}

TEST_F(ImportTest, ReadingFailuresStoreNothing) {
  struct Case {
    std::string bytes;
    std::string file_name;
    std::string message;
  };
  // The 5000 spaces push the XML marker beyond the part of the file that is_p6xml_file searches,
  // and .txt gives no hint either, so the text is read as XER and fails on its header.
  std::string late_xml = std::string(5000, ' ') + "<APIBusinessObjects/>";
  // The format follows from content or name. XML content in export.xer goes to the XML reader,
  // which finds no projects; XER content in plan.Xml goes there too because of its ending, and
  // fails at the first character. Each message starts with the file name as passed in.
  for (const Case& c : {
           Case{"", "plan.xer", "plan.xer: file is empty"},
           Case{"hello\tworld\n", "plan.xer",
                "plan.xer: missing ERMHDR header line \xE2\x80\x94 this does not look like a Primavera XER file"},
           Case{late_xml, "late.txt",
                "late.txt: missing ERMHDR header line \xE2\x80\x94 this does not look like a Primavera XER file"},
           Case{"<?xml version=\"1.0\"?><APIBusinessObjects/>", "export.xer",
                "export.xer: no projects found in the P6 XML export data"},
           Case{"ERMHDR\t8.2\n", "plan.Xml", "plan.Xml: not a readable XML file: syntax error at line 1, column 1"},
       }) {
    auto r = import_schedule_file(*service, c.bytes, c.file_name);
    ASSERT_FALSE(r.ok()) << c.file_name;
    EXPECT_EQ(r.error().text(), c.message);
  }
  auto missing = import_file_path(*service, (tmp.path() / "nope.xer").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "reading " + (tmp.path() / "nope.xer").string());
  // The path is in the message and the system's reason is a separate cause; text() joins the two
  // with a colon.
  EXPECT_EQ(missing.error().causes, (std::vector<std::string>{"No such file or directory"}));
  auto folder = import_file_path(*service, tmp.path().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "reading " + tmp.path().string());
  EXPECT_TRUE(datasets().empty());
}

// Only regular files are read, and only up to the cap: a FIFO (no writer: opening it must not wait), a
// device that never ends and a file over the cap are refused before a byte is read.
TEST_F(ImportTest, OnlyRegularFilesUpToTheCapAreRead) {
  const std::filesystem::path fifo = tmp.path() / "pipe.xer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path big = tmp.path() / "big.xer";
  { std::ofstream(big) << "ERMHDR"; }
  // One byte over the cap is enough for a refusal.
  std::filesystem::resize_file(big, kMaxImportBytes + 1);  // sparse: no disk space used
  struct Case {
    std::string path;
    std::string cause;
  };
  for (const Case& c : {Case{fifo.string(), "not a regular file"}, Case{"/dev/zero", "not a regular file"},
                        Case{big.string(), "the file is larger than 1 GiB, the most an import reads"}}) {
    auto r = import_file_path(*service, c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().text(), "reading " + c.path + ": " + c.cause);
  }
  EXPECT_TRUE(datasets().empty());
}

// A stop requested before the import commits stores nothing.
TEST_F(ImportTest, AStoppedImportStoresNothing) {
  const std::filesystem::path file = tmp.path() / "plan.xer";
  write_file(file, "ERMHDR\t8.2\n%T\tPROJECT\n%F\tproj_id\n%R\t1\n%E\n");
  std::stop_source stop;
  // The stop is requested before either call starts, so the outcome does not depend on timing and
  // no second thread is needed.
  stop.request_stop();
  auto r = import_file_path(*service, file.string(), stop.get_token());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "reading " + file.string() + ": cancelled: Norvo is shutting down");
  // The same stop through the other entry point: the error names the file as passed in, where the
  // path version says "reading" and the full path.
  auto bytes = import_schedule_file(*service, testing::read_file_bytes(file), "plan.xer", stop.get_token());
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().text(), "plan.xer: cancelled: Norvo is shutting down");
  EXPECT_TRUE(datasets().empty());
  // The same file imports once no stop is requested, which shows that the refusals above came from
  // the token and not from the content.
  EXPECT_TRUE(import_file_path(*service, file.string()).ok());
}

TEST_F(ImportTest, ProjectWithoutNameAndCountsOfTheWholeSchedule) {
  // Two projects with one task each and no relationship table. The counts are taken over the whole
  // file, so activities is 1 + 1 = 2 and relationships is 0 rather than absent.
  std::string xer =
      "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
      "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n%R\t2\tB\n"
      "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\n%R\t11\t1\tA1\tone\n%R\t21\t2\tB1\ttwo\n%E\n";
  auto r = import_schedule_file(*service, xer, "two.xer");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ((*r)["activities"], 2);
  EXPECT_EQ((*r)["relationships"], 0);
  ASSERT_EQ((*r)["projects"].size(), 2u);
  // A project without a long name keeps the name key with null, so the entry has the same three
  // keys as one with a name.
  EXPECT_EQ((*r)["projects"][0], (json{{"id", 1}, {"shortName", "A"}, {"name", nullptr}}));
}

TEST_F(ImportTest, TwoImportsOfOneFileAtOnceGiveOneDataset) {
  if (const std::string why = fixtures_missing(); !why.empty()) GTEST_SKIP() << why;
  std::string bytes = testing::read_file_bytes(kFixtures / "wk2.xer");
  // Sized before the threads start and not resized after, so each thread can write its own element
  // without a lock. The elements are read only after the joins.
  std::vector<json> answers(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([&, i] {
      auto r = import_schedule_file(*service, bytes, "wk2.xer");
      // An error becomes a JSON string, so the is_object() check below fails and prints its text.
      answers[i] = r.ok() ? *r : json(r.error().text());
    });
  for (auto& t : threads) t.join();
  int fresh = 0;
  for (const json& a : answers) {
    ASSERT_TRUE(a.is_object()) << a.dump();
    EXPECT_EQ(a["datasetId"], answers[0]["datasetId"]);
    // The comparison adds 1 for an answer that is not a duplicate. Whichever thread stores the
    // file first is the one fresh import; the other three must get its id.
    fresh += a["duplicate"] == false;
  }
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(datasets().size(), 1u);
}

TEST(ImportNames, FileAndDatasetNames) {
  // The last part of the path is the name, and a trailing slash is ignored. Where no usable name
  // is left, as for "/", ".." or bytes that are not UTF-8, the fallback is schedule.xer.
  EXPECT_EQ(import_file_name("/a/b/plan.xer"), "plan.xer");
  EXPECT_EQ(import_file_name("plan.xer"), "plan.xer");
  EXPECT_EQ(import_file_name("/a/b/"), "b");
  EXPECT_EQ(import_file_name("/"), "schedule.xer");
  EXPECT_EQ(import_file_name("/a/.."), "schedule.xer");
  EXPECT_EQ(import_file_name("/a/\xff.xer"), "schedule.xer");
  // In these cases .xer endings are removed first and .xml ones after: "plan.xml.XER" loses both,
  // but "plan.xer.XML" loses only the last. Endings count in all lower or all upper case, so
  // "plan.Xer" stays whole, and ".xer" leaves an empty name.
  for (auto [file, name] : std::vector<std::pair<std::string, std::string>>{{"plan.xer", "plan"},
                                                                            {"plan.xer.xer", "plan"},
                                                                            {"plan.xml.XER", "plan"},
                                                                            {"plan.Xer", "plan.Xer"},
                                                                            {"plan.XML.xer", "plan"},
                                                                            {"plan.xer.XML", "plan.xer"},
                                                                            {".xer", ""}}) {
    EXPECT_EQ(import_dataset_name(file), name) << file;
  }
  EXPECT_TRUE(is_p6xml_file("<x><APIBusinessObjects>", "a.xer"));
  // For choosing the reader the .xml ending matches in any mix of case, unlike the endings removed
  // above, but the dot is required.
  EXPECT_TRUE(is_p6xml_file("", "a.XmL"));
  EXPECT_TRUE(is_p6xml_file("", ".xml"));
  EXPECT_FALSE(is_p6xml_file("", "xml"));
  // The marker has 18 letters and would end at byte 4108. It is not found, so the search stops
  // before that point.
  EXPECT_FALSE(is_p6xml_file(std::string(4090, ' ') + "APIBusinessObjects", "a.xer"));
  // UTF-16 text does not hold the searched text byte for byte.
  EXPECT_FALSE(is_p6xml_file(std::string("A\0P\0I\0", 6), "a.xer"));
}

}  // namespace
}  // namespace norvo::core
