/*
 * Exercises the dataset store on a real SQLite file: inserting, listing, looking up, replacing,
 * loading and deleting schedules, and the gzip-compressed JSON payload they are kept as. Most
 * tests start from an empty database, add schedules through one helper and read them back through
 * the store's functions. Where those functions cannot produce a state, such as an old import time,
 * a damaged payload or a dependent dataset, raw SQL writes it straight into the tables. Payloads
 * are checked against the plain JSON writer, which serves as the reference. The last test goes
 * through the service instead, where the cache has to follow the store.
 */
#include "norvo/core/datasets.hpp"

#include <gtest/gtest.h>

#include "core/dataset_store.hpp"
#include "norvo/base/codec.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/model/schedule_json.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "norvo/xer/reader.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using nlohmann::json;
using test_support::at;
using testing::TempDir;
using testing::two_project_schedule;

// The database file lies inside tmp. The store is declared after it and so is destroyed first,
// before the directory that holds its file.
class DatasetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store_open(tmp.path() / "norvo.db");
    ASSERT_TRUE(s.ok()) << s.error().text();
    store = std::move(s).value();
  }
  // Returns the new id, or 0 after recording a failure. The checks are not fatal because gtest's
  // ASSERT macros can only be used in functions that return void.
  int64_t insert(const Schedule& schedule, const char* kind = "original", const char* name = "plan") {
    auto id = store_insert_dataset(store, kind, name, schedule, std::nullopt);
    EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error().text());
    return id.ok() ? *id : 0;
  }
  // Reads the first column of the first row, so the SQL has to yield at least one row with an
  // integer there, as a count(*) does.
  int64_t count(const std::string& sql) {
    auto q = store.db.prepare(sql);
    EXPECT_TRUE(q.ok());
    EXPECT_TRUE(*q->step());
    return q->raw_int(0);
  }
  TempDir tmp;
  Store store;
};

TEST_F(DatasetsTest, InsertWritesTheDatasetAndOneRowPerProject) {
  Schedule s = two_project_schedule();
  // Has the length of a SHA-256 digest in hex. The store takes the digest from the schedule as
  // given and does not compute it.
  s.source.sha256 = std::string(64, 'a');
  int64_t id = insert(s);
  auto list = store_list_datasets(store);
  ASSERT_TRUE(list.ok()) << list.error().text();
  ASSERT_EQ(list->size(), 1u);
  const DatasetRecord& d = list->front();
  EXPECT_EQ(d.id, id);
  EXPECT_EQ(d.kind, "original");
  EXPECT_EQ(d.name, "plan");
  EXPECT_EQ(d.source_kind, "xer");
  EXPECT_EQ(d.file_name, std::optional<std::string>("plan.xer"));
  EXPECT_EQ(d.sha256, s.source.sha256);
  EXPECT_EQ(d.p6_version, std::optional<std::string>("8.2"));
  // The time itself changes with each run, so only its length is checked: "2024-03-04 08:00:00"
  // has 19 characters.
  EXPECT_EQ(d.imported_at.size(), 19u);
  EXPECT_FALSE(d.parent_dataset_id.has_value());
  EXPECT_FALSE(d.source_key.has_value());
  // Projects by short name: P0 (no activities, no data date) before P1.
  ASSERT_EQ(d.projects.size(), 2u);
  EXPECT_EQ(d.projects[0], (DatasetProjectRow{20, "P0", std::nullopt, 0, std::nullopt}));
  EXPECT_EQ(d.projects[1], (DatasetProjectRow{10, "P1", "Plant one", 3, "2024-03-04 08:00:00"}));

  // The payload is gzip of the compact schedule JSON and its length is payloadBytes.
  auto q = store.db.prepare("SELECT payload FROM datasets WHERE id=?1");
  ASSERT_TRUE(q->bind(1, id).ok());
  ASSERT_TRUE(*q->step());
  auto blob = *q->get_blob(0);
  EXPECT_EQ(static_cast<int64_t>(blob.size()), d.payload_bytes);
  // Compares the decompressed text and not the gzip bytes, since the same text can be compressed
  // in many valid ways.
  EXPECT_EQ(*base::gzip_decompress(blob), write_schedule_json(s));
  auto loaded = store_load_schedule(store, id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(*loaded, s);
}

TEST_F(DatasetsTest, DataDateText) {
  // The last argument is in nanoseconds. A zero fraction is left out, 500'000'000 fits in
  // milliseconds and gives .500, and 1'000 needs microseconds and gives .000001. Years are padded
  // to four digits, so the texts sort in date order.
  EXPECT_EQ(data_date_text(at(2024, 3, 1, 8)), "2024-03-01 08:00:00");
  EXPECT_EQ(data_date_text(at(2024, 3, 1, 8, 5, 9, 500'000'000)), "2024-03-01 08:05:09.500");
  EXPECT_EQ(data_date_text(at(2024, 3, 1, 8, 5, 9, 1'000)), "2024-03-01 08:05:09.000001");
  EXPECT_EQ(data_date_text(at(812, 1, 2)), "0812-01-02 00:00:00");
}

TEST_F(DatasetsTest, ListingIsNewestFirst) {
  int64_t a = insert(two_project_schedule(), "original", "a");
  int64_t b = insert(two_project_schedule(), "baseline", "b");
  auto list = store_list_datasets(store);
  // Both inserts usually fall within the same second and import times have no finer part, so the
  // order has to come out right on a tie too.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].id, b);
  EXPECT_EQ((*list)[0].kind, "baseline");
  EXPECT_EQ((*list)[1].id, a);
}

TEST_F(DatasetsTest, FindBySha256CountsOnlyOriginals) {
  Schedule s = two_project_schedule();
  s.source.sha256 = "d1";
  // A baseline with the same digest must not make a later import of that file look like a
  // duplicate, so the lookup passes it over.
  insert(s, "baseline");
  EXPECT_FALSE(store_find_original_by_sha256(store, "d1")->has_value());
  int64_t id = insert(s);
  EXPECT_EQ(*store_find_original_by_sha256(store, "d1"), std::optional<int64_t>(id));
}

TEST_F(DatasetsTest, ReplaceKeepsIdentityAndRenewsPayloadAndProjects) {
  int64_t id = insert(two_project_schedule());
  // The source key is set apart from the insert and is not part of the schedule, so a replace that
  // rebuilt the whole row would lose it.
  ASSERT_TRUE(store_set_source_key(store, id, "eppm:x|db|10").ok());
  // Moves the import time far back, so that its renewal shows even when insert and replace happen
  // within one second.
  ASSERT_TRUE(store.db.exec("UPDATE datasets SET imported_at='2000-01-01 00:00:00'").ok());
  uint64_t before = store.dataset_revision(id);
  Schedule next = two_project_schedule();
  next.projects.pop_back();  // P0 dropped
  next.source.p6_version = "23.12";
  // The schedule and its encoded payload are passed separately, and the project rows and source
  // fields come from the first. Both have to be made from the same schedule, or the listing and
  // the loaded dataset would disagree.
  ASSERT_TRUE(store_replace_dataset_encoded(store, id, next, *encode_schedule_payload(next)).ok());
  EXPECT_NE(store.dataset_revision(id), before);
  auto d = store_list_datasets(store)->front();
  EXPECT_EQ(d.id, id);
  EXPECT_EQ(d.name, "plan");
  EXPECT_EQ(d.source_key, std::optional<std::string>("eppm:x|db|10"));
  EXPECT_EQ(d.p6_version, std::optional<std::string>("23.12"));
  EXPECT_NE(d.imported_at, "2000-01-01 00:00:00");
  ASSERT_EQ(d.projects.size(), 1u);
  EXPECT_EQ(d.projects[0].short_name, "P1");
  EXPECT_EQ(*store_load_schedule(store, id), next);
  // A dataset that is not there is not silently "replaced".
  const uint64_t revision = store.dataset_revision(id + 1);
  EXPECT_EQ(store_replace_dataset_encoded(store, id + 1, next, *encode_schedule_payload(next)).error().text(),
            "dataset " + std::to_string(id + 1) + " not found");
  // The failed replace must leave the revision alone, since a change of revision tells the cache
  // that the content changed.
  EXPECT_EQ(store.dataset_revision(id + 1), revision);
}

TEST_F(DatasetsTest, SourceKeyLookupTakesTheNewest) {
  int64_t a = insert(two_project_schedule());
  int64_t b = insert(two_project_schedule());
  // Two datasets may share one source key; the store does not refuse the second. The lookup then
  // has to choose, and the later one wins.
  ASSERT_TRUE(store_set_source_key(store, a, "k").ok());
  ASSERT_TRUE(store_set_source_key(store, b, "k").ok());
  EXPECT_EQ(*store_dataset_by_source_key(store, "k"), std::optional<int64_t>(b));
  EXPECT_FALSE(store_dataset_by_source_key(store, "other")->has_value());
}

TEST_F(DatasetsTest, LoadFailures) {
  EXPECT_EQ(store_load_schedule(store, 42).error().message, "dataset 42 not found");
  // Written by raw SQL because the insert function encodes its own payload. These five bytes do
  // not begin with gzip's 1f 8b, so the load fails at decompression.
  ASSERT_TRUE(store.db
                  .exec("INSERT INTO datasets(id,kind,name,source_kind,imported_at,payload) "
                        "VALUES(7,'original','x','xer','t',x'0102030405')")
                  .ok());
  EXPECT_FALSE(store_load_schedule(store, 7).ok());
  // Valid gzip of something that is not a schedule.
  auto packed = base::gzip_compress(std::string_view("{\"source\": 5}"), 1);
  auto q = store.db.prepare("UPDATE datasets SET payload=?1 WHERE id=7");
  ASSERT_TRUE(q->bind(1, base::BlobRef{*packed}).ok());
  ASSERT_TRUE(q->run().ok());
  // Decompression and JSON parsing both succeed here, so it is the schedule reader that has to
  // refuse a number where the source object belongs.
  EXPECT_FALSE(store_load_schedule(store, 7).ok());
}

TEST_F(DatasetsTest, LargePayloadIsStoredInMembersAndEarlierSingleStreamsStillLoad) {
  // Large enough for several members: long texts, one of them control bytes only.
  Schedule s = two_project_schedule();
  for (Activity& a : s.activities) a.name = std::string(700000, 'n') + a.code;
  s.activities[0].name = std::string(300000, '\0');
  const int64_t id = insert(s);
  auto q = store.db.prepare("SELECT payload FROM datasets WHERE id=?1");
  ASSERT_TRUE(q->bind(1, id).ok());
  ASSERT_TRUE(*q->step());
  const auto blob = *q->get_blob(0);
  std::size_t members = 0;
  // Counts gzip headers: the two magic bytes, method 8 for deflate and a flags byte of 0. Writing
  // i + 3 < size, and not i < size - 3, keeps a blob shorter than three bytes from wrapping the
  // unsigned subtraction.
  for (std::size_t i = 0; i + 3 < blob.size(); ++i)
    if (blob[i] == 0x1f && blob[i + 1] == 0x8b && blob[i + 2] == 8 && blob[i + 3] == 0) ++members;
  EXPECT_GT(members, 2u);
  EXPECT_EQ(*base::gzip_decompress(blob), write_schedule_json(s));
  auto loaded = store_load_schedule(store, id);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  EXPECT_EQ(*loaded, s);

  // Payloads compressed by zlib, as earlier versions stored them: one gzip stream of the whole text, and
  // members of its pieces in a row.
  const std::string text = write_schedule_json(s);
  auto single = base::gzip_compress(text, 1);
  std::vector<uint8_t> zlib_members;
  // Cuts the text every 512 << 10 = 524288 bytes, without regard to JSON tokens. substr shortens
  // the last piece by itself. Gzip allows members in a row, and together they decompress to the
  // joined text.
  for (std::size_t at = 0; at < text.size(); at += 512 << 10) {
    auto member = base::gzip_compress(std::string_view(text).substr(at, 512 << 10), 1);
    zlib_members.insert(zlib_members.end(), member->begin(), member->end());
  }
  auto update = store.db.prepare("UPDATE datasets SET payload=?1 WHERE id=?2");
  for (const std::vector<uint8_t>* earlier : {&*single, &zlib_members}) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so the reset
    // comes before each further use.
    ASSERT_TRUE(update->reset().ok());
    ASSERT_TRUE(update->bind_all(base::BlobRef{*earlier}, id).ok());
    ASSERT_TRUE(update->run().ok());
    loaded = store_load_schedule(store, id);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    EXPECT_EQ(*loaded, s);
  }

  // Damage after a good start is the decompressor's error, not the reader's.
  std::vector<uint8_t> cut(single->begin(), single->begin() + static_cast<long>(single->size() / 2));
  ASSERT_TRUE(update->reset().ok());
  ASSERT_TRUE(update->bind_all(base::BlobRef{cut}, id).ok());
  ASSERT_TRUE(update->run().ok());
  EXPECT_EQ(store_load_schedule(store, id).error().text(), "gzip: unexpected end of compressed data");
}

TEST(DatasetPayload, LongListsWrittenOnWorkersGiveTheSameBytesOnAnyNumberOfThreads) {
  // Lists longer than one run of elements are written on the compressing threads.
  bench::XerSize size;
  size.tasks = 1500;
  size.relationships = 2200;
  size.wbs_nodes = 400;
  auto file = read_xer_tables(bench::generate_xer(size));
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file->warnings.empty()) << file->warnings.front();
  const Schedule schedule = build_schedule(*file, "generated.xer");
  // Guards the test itself: with short lists the parallel path would not be taken and the
  // comparisons below would prove nothing.
  ASSERT_GT(schedule.activities.size(), 1000u);
  // The generated calendars read whole: a work week and holidays, as the benchmarks expect.
  ASSERT_FALSE(schedule.calendars.empty());
  for (const auto& calendar : schedule.calendars) {
    EXPECT_EQ(calendar.week[1].size(), 2u) << calendar.id;
    EXPECT_FALSE(calendar.exceptions.empty()) << calendar.id;
    EXPECT_TRUE(calendar.parse_warnings.empty()) << calendar.id;
  }
  // Writes the schedule with a given number of threads and returns the whole payload. finish() has
  // to come after the JSON has been appended, as it collects the compressed members. The 64 << 10
  // = 65536 byte size is the same for every thread count, so only the number of threads differs.
  auto encode = [&](unsigned threads) {
    base::GzipMemberWriter members(1, threads, 64 << 10);
    std::string buffer;
    append_schedule_json(norvo::json::JsonOut(buffer, members, 64 << 10), schedule);
    return members.finish();
  };
  const auto one = encode(1);
  ASSERT_TRUE(one.ok());
  for (unsigned threads : {2u, 5u, 8u}) EXPECT_EQ(*encode(threads), *one) << threads;
  // Equal bytes on all thread counts could still be equally wrong, so one result is also checked
  // against the plain writer.
  EXPECT_EQ(*base::gzip_decompress(*one), write_schedule_json(schedule));
  auto payload = encode_schedule_payload(schedule);
  ASSERT_TRUE(payload.ok());
  auto back = decode_schedule_payload(*payload);
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(*back, schedule);
}

TEST_F(DatasetsTest, DeleteRefusesDependentsAndScenarioBases) {
  int64_t parent = insert(two_project_schedule());
  int64_t child = insert(two_project_schedule(), "baseline", "child");
  // Links the two datasets directly in the table, which makes the parent undeletable while the
  // child exists.
  ASSERT_TRUE(store.db
                  .exec("UPDATE datasets SET parent_dataset_id=" + std::to_string(parent) +
                        " WHERE id=" + std::to_string(child))
                  .ok());
  auto refused = store_delete_dataset(store, parent);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "dataset " + std::to_string(parent) + " has dependent baselines/scenarios; delete those first");

  // Both scenarios rest on the child, which gives the 2 in the refusal below. The child has no
  // dependents of its own, so the scenarios alone block it.
  ASSERT_TRUE(store.db
                  .exec("INSERT INTO scenarios(project_key,dataset_id,project_id,kind,name,payload,version,created_at,"
                        "updated_at) VALUES('k'," +
                        std::to_string(child) + ",10,'k','a','{}',1,'t','t'),('k'," + std::to_string(child) +
                        ",10,'k','b','{}',1,'t','t')")
                  .ok());
  auto base = store_delete_dataset(store, child);
  ASSERT_FALSE(base.ok());
  EXPECT_EQ(base.error().message,
            "this schedule is the base of 2 saved scenario(s); delete them in Scenario Manager first");
  // Neither refused delete may have removed anything, so both datasets are still there.
  EXPECT_EQ(count("SELECT count(*) FROM datasets"), 2);

  ASSERT_TRUE(store.db.exec("DELETE FROM scenarios").ok());
  ASSERT_TRUE(store_delete_dataset(store, child).ok());
  EXPECT_EQ(count("SELECT count(*) FROM dataset_projects WHERE dataset_id=" + std::to_string(child)), 0);
  // Deleting an id that does not exist succeeds, so repeating a delete does no harm.
  EXPECT_TRUE(store_delete_dataset(store, 9999).ok());
}

TEST(DatasetCommands, DeleteDatasetAnswersAndDropsTheCacheEntry) {
  TempDir tmp;
  auto service = testing::open_service(tmp.path());
  ASSERT_TRUE(service);
  int64_t id = 0;
  {
    // The inner scope gives the store's lock back before the calls below reach the same store
    // through the service.
    auto store = service->store.lock();
    id = *store_insert_dataset(**store, "original", "plan", two_project_schedule(), std::nullopt);
  }
  // Loads the dataset before the delete so the cache has had the chance to hold it; otherwise the
  // entry count of 0 below would show nothing.
  auto first = load_dataset(*service, id);
  ASSERT_TRUE(first.ok());
  auto answer = delete_dataset(*service, json{{"datasetId", id}});
  ASSERT_TRUE(answer.ok()) << answer.error().text();
  EXPECT_EQ(*answer, (json{{"deleted", id}}));
  EXPECT_EQ((*service->dataset_cache.lock())->entries.count(id), 0u);
  EXPECT_EQ(load_dataset(*service, id).error().message, "dataset " + std::to_string(id) + " not found");
  EXPECT_EQ(delete_dataset(*service, json::object()).error().message, "missing argument 'datasetId'");
  EXPECT_EQ(*list_datasets(*service), json::array());
}

}  // namespace
}  // namespace norvo::core
