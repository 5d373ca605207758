#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "norvo/xer/table.hpp"

namespace norvo {
namespace {

TEST(XerTable, FromRowsKeepsRowsUnchanged) {
  XerTable t = xer_table_from_rows(" T ", {"a", "b", "a"}, {{"1", " 2 "}, {}, {"x", "y", "z", "extra"}});
  EXPECT_EQ(t.name, " T ");  // the name is copied unchanged
  ASSERT_EQ(t.row_count(), 3u);
  EXPECT_EQ(t.row(0).size(), 2u);  // no filling up
  EXPECT_EQ(t.row(1).size(), 0u);
  EXPECT_EQ(t.row(2).size(), 4u);
  EXPECT_EQ(xer_row_field(t.row(0), "b"), " 2 ");
  EXPECT_EQ(xer_row_field(t.row(0), "a"), "");  // the later "a" is position 2, beyond the row
  EXPECT_EQ(xer_row_field(t.row(2), "a"), "z");
  EXPECT_EQ(xer_row_field(t.row(2), "A"), "");   // exact, case-sensitive
  EXPECT_EQ(xer_row_field(t.row(2), " b"), "");  // not trimmed
  EXPECT_EQ(xer_row_field(t.row(1), "b"), "");
}

TEST(XerTable, ValuesMayHoldTabsAndLineBreaks) {
  XerTable t = xer_table_from_rows("T", {"a", "b"}, {{"x\ty", "line\nbreak"}});
  EXPECT_EQ(t.row(0).values(), (std::vector<std::string>{"x\ty", "line\nbreak"}));
}

TEST(XerTable, TableWithoutFieldsGivesEmptyTexts) {
  XerTable t = xer_table_from_rows("T", {}, {{"1", "2"}});
  EXPECT_EQ(xer_row_field(t.row(0), ""), "");
  EXPECT_EQ(t.field_position(""), std::nullopt);
}

TEST(XerTable, SetFieldsRebuildsTheIndex) {
  XerTable t = xer_table_from_rows("T", {"a", "b"}, {{"1", "2", "3"}});
  set_fields(t, {"c", "d", "e"});
  EXPECT_EQ(xer_row_field(t.row(0), "a"), "");
  EXPECT_EQ(xer_row_field(t.row(0), "e"), "3");
  EXPECT_EQ(t.field_position("d"), 1u);
  EXPECT_EQ(t.field_position("a"), std::nullopt);
}

TEST(XerTable, ARowShorterThanItsFieldsGivesEmptyTexts) {
  XerTable t = xer_table_from_rows("SCHEDOPTIONS", {"a", "b", "c", "d"}, {{"1", "", "3"}});
  EXPECT_EQ(xer_row_field(t.row(0), "a"), "1");
  EXPECT_EQ(xer_row_field(t.row(0), "b"), "");
  EXPECT_EQ(xer_row_field(t.row(0), "c"), "3");
  EXPECT_EQ(xer_row_field(t.row(0), "d"), "");  // past the row's end
}

TEST(XerTable, RowsRangeAndTabSeparatedRows) {
  XerTable t("T");
  set_fields(t, {"a", "b", "c"});
  EXPECT_FALSE(t.append_tab_separated_row("1\t2\t3", 3));
  EXPECT_TRUE(t.append_tab_separated_row("4", 3));
  EXPECT_FALSE(t.append_tab_separated_row("", 0));
  std::vector<std::string> firsts;
  for (XerRow row : t.rows()) firsts.emplace_back(row[0]);
  EXPECT_EQ(firsts, (std::vector<std::string>{"1", "4", ""}));
  EXPECT_EQ(t.rows().size(), 3u);
  EXPECT_EQ(t.row(1).values(), (std::vector<std::string>{"4", "", ""}));
  EXPECT_EQ(t.row(2).size(), 1u);
  EXPECT_EQ(t.row(1)[99], "");
}

TEST(XerTable, ManyRowsOfEveryWidthReadBack) {
  // Enough rows and text for several slot and text blocks, narrow rows (some filled up) between
  // wide ones: a long text, and more values than 16 bits count.
  XerTable t("T");
  set_fields(t, {"a", "b", "c", "d"});
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) {
    std::string line = std::to_string(i);
    for (int k = 0; k < i % 6; ++k) {
      line.push_back('\t');
      line.append(static_cast<std::size_t>(i % 37), 'v');
      line += std::to_string(k);
    }
    if (i == 7000) line = std::string(70000, 'w') + "\tend";
    if (i == 13000) line = std::string(66000, '\t');
    lines.push_back(line);
    const auto values = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) + 1;
    EXPECT_EQ(t.append_tab_separated_row(line, 4), values < 4) << i;
  }
  t.append_row({"x", "", "z"});
  ASSERT_EQ(t.row_count(), lines.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t tab; (tab = lines[i].find('\t', start)) != std::string::npos; start = tab + 1)
      expected.push_back(lines[i].substr(start, tab - start));
    expected.push_back(lines[i].substr(start));
    while (expected.size() < 4) expected.emplace_back();
    ASSERT_EQ(t.row(i).values(), expected) << i;
  }
  EXPECT_EQ(t.row(lines.size()).values(), (std::vector<std::string>{"x", "", "z"}));
  EXPECT_EQ(t.row(7000)[1], "end");
  EXPECT_EQ(t.row(13000).size(), 66001u);
}

TEST(XerTable, TabsAreFoundAtEveryPlace) {
  // Tabs found eight bytes at a time: next to each other, at every place of a word, beside bytes one
  // bit away from a tab (backspace, newline, 0x89) and in texts of every length up to five words.
  const std::string bytes = std::string("\t\x08\n\x89") + "a\xC3\xA9";
  std::mt19937 rng(5);
  XerTable t("T");
  std::vector<std::string> lines;
  for (int k = 0; k < 3000; ++k) {
    std::string line;
    const std::size_t length = rng() % 41;
    for (std::size_t i = 0; i < length; ++i) line.push_back(bytes[rng() % bytes.size()]);
    lines.push_back(line);
    t.append_tab_separated_row(line);
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::vector<std::string> expected;
    std::size_t start = 0;
    for (std::size_t tab; (tab = lines[k].find('\t', start)) != std::string::npos; start = tab + 1)
      expected.push_back(lines[k].substr(start, tab - start));
    expected.push_back(lines[k].substr(start));
    ASSERT_EQ(t.row(k).values(), expected) << k;
  }
}

TEST(XerTable, ARowOfManyValuesReadsBackEachOfThem) {
  // Past the first thousand values a row keeps only a mark every few values: each value still reads
  // back, empty or not, at every place between two marks, also after its rows are taken by another
  // table with wide rows of its own, or by an empty one, and in a copy.
  std::vector<std::string> values;
  std::string line;
  for (int i = 0; i < 5000; ++i) {
    values.push_back(i % 7 == 3 ? std::string()
                                : std::string(static_cast<std::size_t>(i % 5), 'a') + std::to_string(i));
    if (i > 0) line.push_back('\t');
    line += values.back();
  }
  XerTable from("F");
  from.append_tab_separated_row("1");
  from.append_tab_separated_row(line, 6000);
  XerTable with_wide("W");
  with_wide.append_tab_separated_row(std::string(70000, 'w') + "\tend");
  with_wide.take_rows(XerTable(from));
  XerTable empty("E");
  empty.take_rows(XerTable(from));
  const XerTable copy = with_wide;
  for (const XerRow row : {from.row(1), with_wide.row(2), empty.row(1), copy.row(2)}) {
    ASSERT_EQ(row.size(), 6000u);
    std::vector<std::string> expected = values;
    expected.resize(6000);
    EXPECT_EQ(row.values(), expected);
    for (const std::size_t i :
         {std::size_t{1023}, std::size_t{1024}, std::size_t{1087}, std::size_t{1088}, std::size_t{4999}})
      EXPECT_EQ(row[i], values[i]) << i;
    EXPECT_EQ(row[5000], "");
  }
  EXPECT_EQ(with_wide.row(0)[1], "end");
}

TEST(XerTable, CopiesAreIndependent) {
  XerTable a = xer_table_from_rows("T", {"a"}, {{"1"}});
  XerTable b = a;
  b.append_row({"2"});
  EXPECT_EQ(a.row_count(), 1u);
  EXPECT_EQ(b.row_count(), 2u);
  EXPECT_EQ(xer_row_field(b.row(1), "a"), "2");
}

TEST(XerTable, TakenRowsReadBackAfterTheTablesOwn) {
  const std::string wide(70000, 'w');
  std::string many_values(70000, '\t');
  XerTable a("A");
  set_fields(a, {"x", "y"});
  a.append_tab_separated_row("1\t2");
  a.append_tab_separated_row(wide);
  XerTable b("B");
  set_fields(b, {"z"});
  b.append_tab_separated_row("3", 2);
  b.append_tab_separated_row(many_values);
  for (int i = 0; i < 5000; ++i) b.append_tab_separated_row(std::to_string(i) + "\tv");
  b.append_tab_separated_row(wide + "\t!");
  a.take_rows(std::move(b));
  EXPECT_EQ(b.row_count(), 0u);
  EXPECT_EQ(b.fields(), (std::vector<std::string>{"z"}));
  a.append_tab_separated_row("after");
  const XerTable copy = a;
  for (const XerTable* t : {static_cast<const XerTable*>(&a), &copy}) {
    ASSERT_EQ(t->row_count(), 5006u);
    EXPECT_EQ(t->row(0).values(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(t->row(1)[0], wide);
    EXPECT_EQ(t->row(2).values(), (std::vector<std::string>{"3", ""}));
    EXPECT_EQ(t->row(3).size(), 70001u);
    EXPECT_EQ(t->row(4003).values(), (std::vector<std::string>{"3999", "v"}));
    EXPECT_EQ(t->row(5004).values(), (std::vector<std::string>{wide, "!"}));
    EXPECT_EQ(t->row(5005).values(), (std::vector<std::string>{"after"}));
  }
  XerTable empty("E");
  empty.take_rows(std::move(a));
  EXPECT_EQ(empty.row_count(), 5006u);
  EXPECT_EQ(empty.row(5004)[1], "!");
}

// Tables filled on several threads from one supply: each block goes to one table, the rows read back,
// and a table keeps filling from the allocator once the supply is spent.
TEST(XerTable, TablesDrawBlocksFromOneSupply) {
  XerBlockSupply supply(6);
  std::vector<XerTable> tables(4);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    threads.emplace_back([&, k] {
      tables[k].draw_blocks_from(&supply);
      for (int i = 0; i < 20000; ++i) tables[k].append_tab_separated_row(std::to_string(k) + "\t" + std::to_string(i));
      tables[k].draw_blocks_from(nullptr);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(supply.take(), nullptr);
  for (std::size_t k = 0; k < tables.size(); ++k) {
    ASSERT_EQ(tables[k].row_count(), 20000u);
    for (int i = 0; i < 20000; i += 997)
      EXPECT_EQ(tables[k].row(i).values(), (std::vector<std::string>{std::to_string(k), std::to_string(i)}));
    const XerTable copy = tables[k];
    EXPECT_EQ(copy.row(19999)[1], "19999");
  }
}

// A table that starts small leaves the supply alone until it has grown to a block; one known to be long
// takes its first block from it.
TEST(XerTable, OnlyALongTableTakesItsFirstBlockFromTheSupply) {
  for (const bool from_the_first : {false, true}) {
    XerBlockSupply supply(1);
    XerTable t("T");
    t.draw_blocks_from(&supply, from_the_first);
    t.append_tab_separated_row("1\tfirst");
    t.draw_blocks_from(nullptr);
    EXPECT_EQ(supply.take() == nullptr, from_the_first);
    EXPECT_EQ(t.row(0).values(), (std::vector<std::string>{"1", "first"}));
    EXPECT_EQ(t.row_storage_bytes() >= XerBlockSupply::kBlockBytes, from_the_first);
  }
}

std::string numbered(char c, std::size_t i) {
  std::string s(1, c);
  s += std::to_string(i);
  return s;
}

// Taken rows land on this table's row numbers wherever its blocks of row places end.
TEST(XerTable, TakenRowsAtEveryBlockBound) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 5000},  {4096, 9000}, {4095, 4097}, {1, 8193},
                                                       {3000, 10}, {4000, 4096}, {8192, 1},    {5, 0}};
  for (const auto& [own, taken] : cases) {
    XerTable a("A"), b("B");
    for (std::size_t i = 0; i < own; ++i) a.append_tab_separated_row(numbered('a', i));
    for (std::size_t i = 0; i < taken; ++i) b.append_tab_separated_row(numbered('b', i) + "\tx");
    a.take_rows(std::move(b));
    a.append_tab_separated_row("last");
    ASSERT_EQ(a.row_count(), own + taken + 1) << own << "+" << taken;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < own; ++i) wrong += a.row(i)[0] != numbered('a', i);
    for (std::size_t i = 0; i < taken; ++i)
      wrong += a.row(own + i).values() != std::vector<std::string>{numbered('b', i), "x"};
    EXPECT_EQ(wrong, 0u) << own << "+" << taken;
    EXPECT_EQ(a.row(own + taken)[0], "last");
    const XerTable copy = a;
    EXPECT_EQ(copy.row(own + taken)[0], "last");
  }
}

}  // namespace
}  // namespace norvo
