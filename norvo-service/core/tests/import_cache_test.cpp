// An import leaves the schedule it stored in the dataset cache, exactly as a load from the store would
// give it, by the cache's own rule; a failed write, a later delete or replace leave no stale entry.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

#include "core/stored_form.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/core/service.hpp"
#include "norvo/test_support/xer_generator.hpp"
#include "schedule_fixture.hpp"
#include "test_support.hpp"

namespace norvo::core {
namespace {

using testing::TempDir;

// The path is fixed at build time by a macro. The files in it are optional: a test skips the ones
// it does not find.
const std::filesystem::path kFixtures = NORVO_FIXTURES_DIR;

// Compares two views of the same dataset: what the cache holds, through entry_of, and what the
// store decodes, through from_store. The tests import, change or delete through the service and
// then check that the two agree.
class ImportCache : public ::testing::Test {
 protected:
  void SetUp() override {
    service = testing::open_service(tmp.path());
    ASSERT_TRUE(service);
  }
  // Imports the bytes and answers the new dataset's id (0 when the import failed or was a duplicate).
  int64_t import(std::string_view bytes, const std::string& name) {
    auto r = import_schedule_file(*service, bytes, name);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
    // Anything but an explicit false counts as not newly stored: a missing "duplicate" would read
    // as null, which also differs from false, and give 0.
    if (!r || (*r)["duplicate"] != false) return 0;
    return (*r)["datasetId"].get<int64_t>();
  }
  std::vector<int64_t> cached() {
    std::vector<int64_t> out;
    for (auto& [id, entry] : (*service->dataset_cache.lock())->entries) out.push_back(id);
    return out;
  }
  // Looks without loading: a dataset that is not cached gives nullptr and stays uncached. The
  // returned pointer shares ownership, so the schedule outlives the lock and even the removal of
  // its entry.
  std::shared_ptr<const Schedule> entry_of(int64_t id) {
    auto cache = service->dataset_cache.lock();
    auto it = (*cache)->entries.find(id);
    return it == (*cache)->entries.end() ? nullptr : it->second.schedule;
  }
  // Goes round the cache and decodes the stored payload afresh, which makes it the reference the
  // cached entries are held to.
  Result<Schedule> from_store(int64_t id) {
    auto store = service->store.lock();
    return store_load_schedule(**store, id);
  }
  // The cached entry of the dataset is the schedule the store gives, at the dataset's current revision,
  // and load_dataset hands out that very entry.
  void expect_cached_as_stored(int64_t id, const std::string& what) {
    SCOPED_TRACE(what);
    // The entry has to be taken before load_dataset_revision runs. That call may fill the cache
    // itself, and the check would then pass for an import that cached nothing.
    const auto entry = entry_of(id);
    ASSERT_TRUE(entry) << "not cached";
    auto stored = from_store(id);
    ASSERT_TRUE(stored.ok()) << stored.error().text();
    EXPECT_TRUE(*entry == *stored);
    auto loaded = load_dataset_revision(*service, id);
    ASSERT_TRUE(loaded.ok());
    // Compares addresses, not contents: an equal schedule decoded again from the store would mean
    // the entry had not been used.
    EXPECT_EQ(loaded->schedule.get(), entry.get());
    EXPECT_EQ(loaded->revision, *current_dataset_revision(*service, id));
  }
  std::string generated(int n) {
    bench::XerSize size;
    size.tasks = 300;
    size.relationships = 500;
    size.wbs_nodes = 20;
    std::string bytes = bench::generate_xer(size);
    // "PLANT-EXP-" has 10 characters, so the four digits after it are replaced; n = 1 gives
    // PLANT-EXP-1001. Adding 1000 keeps the width at four digits for n up to 8999. Different n
    // give different bytes, so the imports are not taken for duplicates of each other.
    bytes.replace(bytes.find("PLANT-EXP-2024") + 10, 4, std::to_string(1000 + n));
    return bytes;
  }

  TempDir tmp;
  std::shared_ptr<Service> service;
};

// A small export whose floats the number reader takes as not finite: the payload writes them as null.
const std::string kOddFloats =
    "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
    "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n"
    "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\ttotal_float_hr_cnt\tfree_float_hr_cnt\n"
    "%R\t11\t1\tA1\tone\tnan\t1e999\n%R\t12\t1\tA2\ttwo\t-inf\t-0\n%E\n";

TEST_F(ImportCache, TheStoredScheduleIsCachedAsTheStoreGivesIt) {
  const int64_t odd = import(kOddFloats, "odd.xer");
  expect_cached_as_stored(odd, "floats that are not finite");
  // A fatal failure inside expect_cached_as_stored only leaves that helper, so the entry is
  // checked again before it is dereferenced.
  ASSERT_TRUE(entry_of(odd));
  // The file says nan, which JSON cannot hold. The payload writes null, which reads back as no
  // value, so the cached schedule must have none either.
  EXPECT_EQ(entry_of(odd)->activities.at(0).total_float_hrs, std::nullopt);
  // The file's -0 has to keep its sign. The fallback 1.0 has no sign bit, so a missing value fails
  // the check as well.
  EXPECT_TRUE(std::signbit(entry_of(odd)->activities.at(1).free_float_hrs.value_or(1.0)));

  expect_cached_as_stored(import(generated(1), "generated.xer"), "a generated export");
  const std::string two_projects =
      "ERMHDR\t8.2\t2024-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n"
      "%T\tPROJECT\n%F\tproj_id\tproj_short_name\n%R\t1\tA\n%R\t2\tB\n"
      "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\n%R\t11\t1\tA1\tone\n%R\t21\t2\tB1\ttwo\n%E\n";
  const int64_t both = import(two_projects, "two.xer");
  expect_cached_as_stored(both, "two projects");
  ASSERT_TRUE(entry_of(both));
  EXPECT_EQ(entry_of(both)->projects.size(), 2u);
  for (const char* name : {"takt.xer", "wk2.xer", "rates.xer", "rates.xml"}) {
    const auto path = kFixtures / name;
    if (!std::filesystem::exists(path)) continue;  // a clone without the real exports
    auto r = import_file_path(*service, path.string());
    ASSERT_TRUE(r.ok()) << r.error().text();
    expect_cached_as_stored((*r)["datasetId"].get<int64_t>(), name);
  }
}

TEST_F(ImportCache, ImportsFollowTheCachesRule) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(import(generated(i), "g.xer"));
  EXPECT_EQ(cached(), ids);
  // The cache holds three datasets by now. The fourth import empties it and then goes in alone,
  // instead of pushing out just the oldest.
  const int64_t fourth = import(generated(3), "g.xer");
  EXPECT_EQ(cached(), std::vector<int64_t>{fourth});
  // A duplicate stores and caches nothing.
  EXPECT_EQ(import(generated(0), "again.xer"), 0);
  EXPECT_EQ(cached(), std::vector<int64_t>{fourth});
  // This dataset was dropped from the cache by the fourth import, so the load has to fetch it from
  // the store again.
  auto again = load_dataset(*service, ids[0]);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(**again == *from_store(ids[0]));
}

TEST_F(ImportCache, AFailedWriteCachesNothing) {
  {
    auto store = service->store.lock();
    // The refusal comes at a project row, after the dataset row has gone in. ABORT undoes only the
    // failing statement, so the import itself has to roll back the dataset row. A TEMP trigger
    // belongs to one connection, so it has to be created on the service's own.
    ASSERT_TRUE((*store)
                    ->db
                    .exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON dataset_projects "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .ok());
  }
  auto r = import_schedule_file(*service, generated(1), "g.xer");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("refused"), std::string::npos) << r.error().text();
  EXPECT_TRUE(cached().empty());
  // No dataset row may be left either, or a later import of the same bytes would be answered as a
  // duplicate.
  EXPECT_TRUE(testing::stored_datasets(*service).empty());
}

TEST_F(ImportCache, ADeleteOrReplaceAfterTheImportIsNeverHiddenByTheEntry) {
  const int64_t deleted = import(generated(1), "g.xer");
  ASSERT_TRUE(delete_dataset(*service, {{"datasetId", deleted}}).ok());
  EXPECT_EQ(load_dataset(*service, deleted).error().message, "dataset " + std::to_string(deleted) + " not found");

  const int64_t replaced = import(generated(2), "g.xer");
  ASSERT_TRUE(replace_dataset(*service, replaced, testing::two_project_schedule()).ok());
  auto fresh = load_dataset(*service, replaced);
  ASSERT_TRUE(fresh.ok());
  EXPECT_TRUE(**fresh == testing::two_project_schedule());

  // An entry offered at a revision the dataset has moved on from is refused.
  const int64_t moved = import(generated(3), "g.xer");
  // Copies the schedule by value, so it can still be offered after the entry is removed and the
  // dataset replaced.
  const Schedule kept = **load_dataset(*service, moved);
  // With the entry gone, only the cache_written_schedule call below could bring one back, so the
  // final nullptr shows that it was refused.
  remove_cached_dataset(*service, moved);
  // The revision has to be read before the replace. Afterwards it stands for content that is no
  // longer in the store, like that of an import overtaken by another writer.
  const uint64_t revision = *current_dataset_revision(*service, moved);
  ASSERT_TRUE(replace_dataset(*service, moved, testing::two_project_schedule()).ok());
  cache_written_schedule(*service, moved, revision, kept);
  EXPECT_EQ(entry_of(moved), nullptr);
}

// Imports on four threads while two others delete what was imported: every dataset left reads as the
// store holds it, every deleted one is gone, whichever of the cache and the store answers.
TEST_F(ImportCache, ConcurrentImportsAndDeletesStayCoherent) {
  std::vector<std::string> files, names;
  for (int i = 0; i < 16; ++i) {
    files.push_back(generated(i));
    std::string name = "g";  // built step by step: g++ 12 misreads "g" + std::to_string(i) at -O3
    name += std::to_string(i);
    names.push_back(name + ".xer");
  }
  // Guards both imported and deleted, which the importing and the deleting threads share.
  std::mutex mutex;
  std::vector<int64_t> imported, deleted;
  std::atomic<bool> importing{true};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread t takes files t, t + 4, t + 8 and t + 12, so each file is imported exactly once and
      // no counter has to be shared.
      for (int i = t; i < 16; i += 4) {
        auto r = import_schedule_file(*service, files[i], names[i]);
        // A failed import adds no id, which the size check after the joins turns into a test
        // failure.
        if (!r) continue;
        std::lock_guard lock(mutex);
        imported.push_back((*r)["datasetId"].get<int64_t>());
      }
    });
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (;;) {
        // The flag is read before looking for a victim. Read afterwards, an import that finished
        // between the two steps could be missed; in this order, finding nothing after the flag has
        // dropped means nothing more will come.
        const bool last_round = !importing.load();
        int64_t victim = 0;
        {
          std::lock_guard lock(mutex);
          // Keeps four imports back: with all 16 in, deleting stops after 12. The length of
          // deleted is also the index of the next victim, so the two threads work through imported
          // from the oldest and never pick the same one.
          if (imported.size() > deleted.size() + 4) {
            victim = imported[deleted.size()];
            deleted.push_back(victim);
          }
        }
        if (victim) {
          (void)load_dataset(*service, victim);
          (void)delete_dataset(*service, {{"datasetId", victim}});
        } else if (last_round) {
          return;
        } else {
          std::this_thread::yield();
        }
      }
    });
  for (int t = 0; t < 4; ++t) threads[t].join();
  // The flag may drop only after the four importers have been joined, and it has to drop before
  // the deleters are joined, as they leave their loop only once they see it.
  importing = false;
  for (size_t t = 4; t < threads.size(); ++t) threads[t].join();

  ASSERT_EQ(imported.size(), files.size());
  ASSERT_FALSE(deleted.empty());
  for (int64_t id : imported) {
    const bool gone = std::find(deleted.begin(), deleted.end(), id) != deleted.end();
    auto loaded = load_dataset(*service, id);
    if (gone) {
      // A load racing with the delete may have had the schedule in hand, and it must not have put
      // it back into the cache for this call to find.
      EXPECT_FALSE(loaded.ok()) << id;
      continue;
    }
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    EXPECT_TRUE(**loaded == *from_store(id)) << id;
  }
  EXPECT_LE(cached().size(), kDatasetCacheCapacity);
}

// What settling gives is what the payload reads back, value for value; what cannot read back is refused.
TEST(StoredForm, SettlesAScheduleAsItsPayloadReadsBack) {
  // A change made to a valid schedule and whether the result can be read back. Each case's answer
  // has to hold for settle_as_stored and for decoding the payload alike, so neither can become
  // stricter or looser alone.
  struct Case {
    const char* what;
    void (*change)(Schedule&);
    bool reads_back;
  };
  const Case cases[] = {
      {"as built", [](Schedule&) {}, true},
      {"edge numbers",
       [](Schedule& s) {
         Activity& a = s.activities.at(0);
         // The smallest positive double; it has to survive the trip through decimal text without
         // becoming zero.
         a.original_duration_hrs = 5e-324;
         a.remaining_duration_hrs = 1e300;
         a.total_float_hrs = -0.0;
         // This is 2^53 + 1, which a double cannot hold, so the value is already 9007199254740992
         // before it is encoded.
         a.free_float_hrs = 9007199254740993.0;
         s.assignments.push_back(ResourceAssignment{});
         s.assignments.back().budgeted_units = 123456789012345678901234.0;
       },
       true},
      {"optional numbers not finite",
       [](Schedule& s) {
         // These fields are optional, so a number that is not finite settles to no value. A
         // required number has no such way out and makes the schedule unreadable in a later case.
         s.activities.at(0).total_float_hrs = std::numeric_limits<double>::quiet_NaN();
         s.activities.at(0).physical_percent_complete = -std::numeric_limits<double>::infinity();
         s.calendars.push_back(Calendar{});
         s.calendars.back().hours_per_day = std::numeric_limits<double>::infinity();
       },
       true},
      {"nanoseconds past a second",
       [](Schedule& s) { s.activities.at(0).early_start = LocalDateTime{2025, 1, 2, 8, 0, 0, 4'000'000'000u}; }, true},
      {"far years",
       [](Schedule& s) {
         // Years beyond four digits and before zero must read back as well. February 29 is valid
         // here, as 123456 is divisible by 4 and not by 100.
         s.activities.at(0).late_start = LocalDateTime{-40000, 3, 1, 0, 0, 0, 0};
         s.activities.at(0).late_finish = LocalDateTime{123456, 2, 29, 23, 59, 59, 1};
       },
       true},
      {"texts with escapes", [](Schedule& s) { s.activities.at(0).name = std::string("a\0\"\\\n\x1f\xc3\xa9", 9); },
       true},
      {"a required number not finite",
       [](Schedule& s) { s.relationships.push_back(Relationship{.lag_hrs = std::numeric_limits<double>::infinity()}); },
       false},
      {"a text that is not UTF-8", [](Schedule& s) { s.activities.at(0).code = "A\xff"; }, false},
      {"an option key that is not UTF-8",
       [](Schedule& s) {
         // 0xc3 starts a two-byte UTF-8 character whose second byte is missing. It sits in a map
         // key, so keys have to be checked as well as values.
         s.schedule_options.push_back(ScheduleOptions{});
         s.schedule_options.back().raw["\xc3"] = "x";
       },
       false},
      {"a date that does not exist",
       [](Schedule& s) { s.activities.at(0).actual_start = LocalDateTime{2025, 2, 30, 8, 0, 0, 0}; }, false},
      {"an hour past the day",
       [](Schedule& s) { s.activities.at(0).actual_finish = LocalDateTime{2025, 2, 3, 24, 0, 0, 0}; }, false},
      {"a work exception on a date that does not exist",
       [](Schedule& s) {
         s.calendars.push_back(Calendar{});
         s.calendars.back().exceptions[LocalDate{2025, 13, 1}] = {};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Schedule s = testing::two_project_schedule();
    c.change(s);
    auto payload = encode_schedule_payload(s);
    // Encoding succeeds even for schedules that cannot be read back; the refusal shows only when
    // the payload is decoded.
    ASSERT_TRUE(payload.ok());
    auto read = decode_schedule_payload(*payload);
    // Settling changes the schedule in place, so it works on a copy of the one that was encoded.
    Schedule settled = s;
    const bool reads_back = settle_as_stored(settled);
    EXPECT_EQ(reads_back, c.reads_back);
    EXPECT_EQ(read.ok(), c.reads_back) << (read.ok() ? "" : read.error().text());
    // After a refusal there is no decoded schedule to compare with, and what settling leaves
    // behind is not checked.
    if (!read.ok() || !reads_back) continue;
    EXPECT_TRUE(settled == *read);
    // Equal to the bit: a negative zero stays one.
    EXPECT_EQ(std::bit_cast<uint64_t>(settled.activities.at(0).total_float_hrs.value_or(1.0)),
              std::bit_cast<uint64_t>(read->activities.at(0).total_float_hrs.value_or(1.0)));
  }
}

}  // namespace
}  // namespace norvo::core
