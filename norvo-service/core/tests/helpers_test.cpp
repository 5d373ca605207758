/*
 * Checks how SQL cells are turned into text and how the source keys of loaded datasets become
 * markers for one source.
 */
#include "norvo/core/helpers.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace norvo::core {
namespace {

TEST(SqlCells, TextReadings) {
  base::Db db = base::Db::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
  base::Statement q = db.prepare(
                            "SELECT NULL, 42, -2.7, 2.5, '+12', ' 12', 'x', x'41ff', '', 1e300, -1e300, '-', 3.0, "
                            "'99999999999999999999'")
                          .value();
  ASSERT_TRUE(*q.step());
  EXPECT_EQ(sql_value_text(q, 0), "");
  EXPECT_EQ(sql_value_text(q, 1), "42");
  EXPECT_EQ(sql_value_text(q, 2), "-2.7");
  // 0x41 is the letter A, while 0xff cannot occur in UTF-8 and becomes the replacement character
  // U+FFFD, written EF BF BD.
  EXPECT_EQ(sql_value_text(q, 7), "A\xEF\xBF\xBD");
  EXPECT_EQ(sql_value_text(q, 12), "3");
}

TEST(Helpers, LoadedMarkers) {
  std::vector<wire::DatasetRecord> list(4);
  list[0].id = 4;
  list[0].imported_at = "t4";
  list[0].source_key = "p6sqlite|c:/a.db|12";
  list[1].id = 3;
  list[1].source_key = "eppm:x|y|1";
  list[2].id = 2;  // an imported file: no key
  list[3].id = 1;
  list[3].imported_at = "t1";
  list[3].source_key = "p6sqlite|c:/a.db|7";
  // The prefix selects the keys and is cut off them, leaving "12" and "7" in list order. Another
  // source's key and a dataset without one are passed over.
  auto markers = loaded_dataset_markers(list, "p6sqlite|c:/a.db|");
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0].first, "12");
  EXPECT_EQ(markers[0].second, (nlohmann::json{{"datasetId", 4}, {"loadedAt", "t4"}}));
  EXPECT_EQ(markers[1].first, "7");
}

}  // namespace
}  // namespace norvo::core
