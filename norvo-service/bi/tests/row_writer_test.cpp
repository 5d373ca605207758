// The row writer and the value texts of BI rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bi_test_support.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/row_writer.hpp"
#include "norvo/bi/value_texts.hpp"
#include "test_support.hpp"

namespace norvo::bi {
namespace {

using nlohmann::json;

// Checks how values become stored BI rows and how numbers, day counts, dates and JSON values
// become texts and cells. The row tests open a database in a temporary directory, write through a
// BiWriteContext that carries the project key, the database and the row counts, and read the
// tables back as text with plain SQL. The value tests call the converters directly and need no
// database. The directory is declared before the database, so on destruction the handle goes
// before the folder it lives in.
struct Fixture {
  core::testing::TempDir dir;
  base::Db db;
  Fixture() {
    auto opened = bi_open_at(dir.path());
    EXPECT_TRUE(opened.ok());
    db = std::move(opened).value();
  }
  // Flattens the result row after row with no marker between rows, so an expected list is read in
  // groups of the selected column count.
  std::vector<std::string> cells(const std::string& sql) {
    auto st = db.prepare(sql);
    EXPECT_TRUE(st.ok()) << st.error().text();
    std::vector<std::string> out;
    while (*st->step())
      for (int i = 0; i < st->column_count(); ++i) out.push_back(testing::cell_text(*st, i));
    return out;
  }
};

TEST(BiRowWriter, ReplacesOnlyTheProjectsRowsAndStoresEachKindOfCell) {
  Fixture f;
  // This row of another project goes in first, so that the later writes under "1-2" can show that
  // they leave it in place.
  BiWriteContext other{"1-1", &f.db, {}};
  ASSERT_TRUE(bi_write_table_rows(other, "progress_curve", {{std::string("2024-01"), 1.0, 2.0}}).ok());
  BiWriteContext ctx{"1-2", &f.db, {}};
  ASSERT_TRUE(bi_write_table_rows(ctx, "progress_curve", {{std::string("old")}}).ok());
  const LocalDateTime t{2024, 3, 5, 14, 30, 59, 750'000'000};
  // One write covers three rules: infinity is stored as NULL, the 750 ms are dropped and not
  // rounded up to the next second, and a row shorter than the table is filled with NULL. The
  // earlier "old" row of the project is gone afterwards.
  ASSERT_TRUE(
      bi_write_table_rows(ctx, "progress_curve", {{t, std::numeric_limits<double>::infinity(), 0.5}, {BiNull{}}}).ok());
  EXPECT_EQ(ctx.row_counts.at("progress_curve"), 2u);
  EXPECT_EQ(f.cells("SELECT pk, month, baseline_pct, forecast_pct FROM progress_curve ORDER BY rowid"),
            (std::vector<std::string>{"1-1", "2024-01", "1", "2", "1-2", "2024-03-05 14:30:59", "NULL", "0.5", "1-2",
                                      "NULL", "NULL", "NULL"}));
  // An empty string stays an empty string here and does not turn into NULL; true is stored as the
  // integer 1.
  ASSERT_TRUE(bi_write_table_rows(ctx, "baselines", {{int64_t{7}, std::string(), int64_t{2}, true}}).ok());
  EXPECT_EQ(f.cells("SELECT baseline_id, baseline_name, version, approved, typeof(approved) FROM baselines"),
            (std::vector<std::string>{"7", "", "2", "1", "integer"}));
  // An empty list still clears the project's rows and records a count of 0. The one row left
  // belongs to "1-1".
  ASSERT_TRUE(bi_write_table_rows(ctx, "progress_curve", {}).ok());
  EXPECT_EQ(ctx.row_counts.at("progress_curve"), 0u);
  EXPECT_EQ(f.cells("SELECT count(*) FROM progress_curve"), std::vector<std::string>{"1"});
}

TEST(BiRowWriter, RefusesAnOverLongRowAndAnUnknownTable) {
  Fixture f;
  BiWriteContext ctx{"1-2", &f.db, {}};
  auto st = bi_write_table_rows(ctx, "progress_curve", {{1.0, 2.0, 3.0, 4.0}});
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().text(), "progress_curve: expected 3 values, got 4");
  // A refused write leaves no entry in the counts, which sets it apart from a successful write of
  // no rows.
  EXPECT_EQ(ctx.row_counts.count("progress_curve"), 0u);
  // The table name is checked even when there is nothing to write.
  EXPECT_EQ(bi_write_table_rows(ctx, "nope", {}).error().text(), "unknown table nope");
}

TEST(BiValueTexts, GroupedNumbersAndSignedDays) {
  struct Case {
    double x;
    unsigned decimals;
    const char* text;
  };
  // Ties go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2. Grouping follows
  // rounding, so -999.6 gains a separator as -1,000, and a negative that rounds to zero loses its
  // sign.
  const Case cases[] = {
      {1234567.891, 1, "1,234,567.9"},
      {-999.6, 0, "-1,000"},
      {-0.3, 0, "0"},
      {-0.0, 0, "0"},
      {999, 0, "999"},
      {0.5, 0, "0"},
      {1.5, 0, "2"},
      {2.5, 0, "2"},
      {1000, 0, "1,000"},
      {123456, 1, "123,456.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_grouped_number(c.x, c.decimals), c.text) << c.x;
  EXPECT_EQ(format_grouped_number(std::nan(""), 0), "\xE2\x80\x94");
  EXPECT_EQ(signed_days_text(12.4), "+12 d");
  EXPECT_EQ(signed_days_text(-3), "-3 d");
  EXPECT_EQ(signed_days_text(0), "0 d");
  // The sign comes from the value before rounding: 0.3 rounds to 0 but keeps its plus, while an
  // exact 0 has no sign.
  EXPECT_EQ(signed_days_text(0.3), "+0 d");
}

TEST(BiValueTexts, CellsFromJson) {
  EXPECT_EQ(text_cell_from_json(json("")), BiValue(BiNull{}));
  EXPECT_EQ(text_cell_from_json(json(false)), BiValue(std::string("false")));
  EXPECT_EQ(text_cell_from_json(json(3.0)), BiValue(std::string("3.0")));
  EXPECT_EQ(text_cell_from_json(json(12)), BiValue(std::string("12")));
  EXPECT_EQ(text_cell_from_json(json::array()), BiValue(BiNull{}));
  // The JSON type decides, not the value: 3.0 is a float and gives null. The largest uint64 is an
  // integer but does not fit int64_t, so it gives null too.
  EXPECT_EQ(integer_cell_from_json(json(3.0)), BiValue(BiNull{}));
  EXPECT_EQ(integer_cell_from_json(json(-4)), BiValue(int64_t{-4}));
  EXPECT_EQ(integer_cell_from_json(json(std::numeric_limits<uint64_t>::max())), BiValue(BiNull{}));
  EXPECT_EQ(real_cell_from_json(json(7u)), BiValue(7.0));
  EXPECT_EQ(real_cell_from_json(json("7")), BiValue(BiNull{}));
  EXPECT_EQ(date_cell_from_json(json("2024-03-05")), BiValue(LocalDateTime{2024, 3, 5}));
  EXPECT_EQ(date_cell_from_json(json("2024-03-05T08:15:00")), BiValue(LocalDateTime{2024, 3, 5, 8, 15}));
  EXPECT_EQ(date_cell_from_json(json("soon")), BiValue(BiNull{}));
  EXPECT_EQ(short_date_text(json("2024-11-30"), false), "30-Nov-24");
  EXPECT_EQ(short_date_text(json("2024-03-05 14:30"), true), "05-Mar-24 14:30");
  EXPECT_EQ(short_date_text(json(), false), "\xE2\x80\x94");
  EXPECT_EQ(short_date_text(json("not a date"), false), "\xE2\x80\x94");
}

TEST(BiValueTexts, RoundingAndDayDifferences) {
  // 4.625 is exact in binary, so this is a true tie. It goes away from zero, unlike the ties in
  // format_grouped_number.
  EXPECT_DOUBLE_EQ(round_two_decimals(4.625), 4.63);
  EXPECT_DOUBLE_EQ(round_two_decimals(-4.625), -4.63);
  const LocalDateTime a{2024, 3, 6, 12, 0}, b{2024, 3, 5, 0, 0};
  // The result is the first date minus the second: 36 hours are 1.5 days.
  EXPECT_EQ(bi_days_between(a, b), BiValue(1.5));
  EXPECT_EQ(bi_days_between(b, a), BiValue(-1.5));
  EXPECT_EQ(bi_days_between(a, std::nullopt), BiValue(BiNull{}));
}

}  // namespace
}  // namespace norvo::bi
