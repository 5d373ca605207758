// A file is read in pieces of whole lines side by side; the joined result must be the reading of the
// whole, wherever the cuts fall.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "norvo/xer/reader.hpp"
#include "xer/reader_split.hpp"

namespace norvo {
namespace {

using xer_detail::read_xer_tables_in_pieces;

constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

// Everything a reading gives, as one text, so a difference shows where it is.
std::string describe(const Result<XerFile>& r) {
  if (!r.ok()) return "error: " + r.error().text();
  std::string s = "encoding " + r->encoding + "\n";
  for (std::size_t i = 0; i < r->header.size(); ++i) s += "header " + r->header[i].value_or("(none)") + "\n";
  for (const XerTable& t : r->tables) {
    s += "table [" + t.name + "]";
    for (const std::string& f : t.fields()) s += " {" + f + "}";
    s += "\n";
    for (const std::string& f : t.fields()) s += " index " + f + "=" + std::to_string(*t.field_position(f)) + "\n";
    for (XerRow row : t.rows()) {
      s += " row";
      for (const std::string& v : row.values()) s += " <" + v + ">";
      s += "\n";
    }
  }
  for (const std::string& w : r->warnings) s += "warning " + w + "\n";
  return s;
}

// Every piece size from one line per piece up to the whole file.
void expect_same_in_any_pieces(const std::string& bytes, const std::string& what) {
  const std::string whole = describe(read_xer_tables_in_pieces(bytes, kWhole));
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    const std::string cut = describe(read_xer_tables_in_pieces(bytes, piece));
    ASSERT_EQ(cut, whole) << what << ", pieces of " << piece << " bytes";
  }
}

TEST(XerReadPieces, SameResultWhereverTheCutsFall) {
  std::string many_tags;
  for (int i = 0; i < 30; ++i) many_tags += "%Q" + std::to_string(i) + "\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      // Rows filled up to a field count that a line in an earlier piece set, then a second %F.
      {"short rows and a second field line",
       "ERMHDR\t8.2\t\tx\r\n%T\tT\r\n%F\ta\tb\tc\r\n%R\t1\r\n%R\r\n%R\t1\t2\t3\t4\r\n\r\n%R\t5\t6\r\n"
       "%F\tb\tc\r\n%R\t7\r\n%R\t8\t9\r\n%T\tU\n%R\tno fields\n%F\tz\n%R\t\n%E\r\n"},
      // Rows, field lines and unknown tags before any table; more than fifty warnings across pieces.
      {"lines before any table and the warning cap", "ERMHDR\n%F\tignored\n%R\tearly\n" + many_tags + "%R\tagain\n\n" +
                                                         many_tags + "%R\tlast\n%T\tA\n" + many_tags + "%R\t1\n"},
      // Tags that only look like table and field lines, carriage returns, an end mark in the middle and
      // no line feed at the end.
      {"look-alike tags and line ends",
       "ERMHDR\r\r\n%T\r\r\n%F\r\n%R\ta\tb\r\n%T\r\tX\n%F \ta\n%R\tc\n%T\t A \n%E\n%R\tafter\rend\n%F\tp\tq\n"
       " %T\tB\n%R\t1\n%TT\tC\n%R\t2\t\t\t\n%R\tlast"},
      // A file that has no table, and one that is no XER file.
      {"no table", "ERMHDR\n%R\t1\n%F\ta\n%R\t2\n%E\n"},
      {"no header", "ERMHD\n%T\tT\n%R\t1\n"},
  };
  for (const auto& c : cases) expect_same_in_any_pieces(c.text, c.what);
}

TEST(XerReadPieces, EveryDecodingReadsAlikeInPieces) {
  const std::string text =
      "ERMHDR\t8.2\r\n%T\tT\r\n%F\tid\tname\tnote\r\n%R\t1\tcaf\xE9\r\n%R\t2\n%X\t\xE9\n%R\t3\t\xC0\t\x80\r\n%E\r\n";
  expect_same_in_any_pieces(text, "windows-1252");
  expect_same_in_any_pieces("\xEF\xBB\xBF\xEF\xBB\xBF" + text, "utf-8 with bad bytes");
  std::string le = "\xFF\xFE";
  for (const char ch : std::string("ERMHDR\n%T\tT\n%F\ta\tb\n%R\t1\n%R\t2\t3\n")) le += std::string{ch, '\0'};
  expect_same_in_any_pieces(le, "UTF-16LE");
  const Result<XerFile> f = read_xer_tables_in_pieces(text, 1);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->encoding, "windows-1252");
  EXPECT_EQ(xer_row_field(f->tables[0].row(0), "name"), "caf\xC3\xA9");
  EXPECT_EQ(f->tables[0].row(1).size(), 3u);
}

// The pieces of a large file are read on the pool's threads: the same as one piece.
TEST(XerReadPieces, LargeFileOnThePoolReadsAsOnePiece) {
  std::string text = "ERMHDR\t8.2\n%T\tT\n%F\tid\tname\tcode\n";
  for (int i = 0; i < 40000; ++i) {
    text += "%R\t" + std::to_string(i) + (i % 7 == 0 ? "\n" : "\tname " + std::to_string(i) + "\tc\n");
    if (i % 9000 == 0) text += "%Z\t" + std::to_string(i) + "\n%T\tT" + std::to_string(i) + "\n%F\tid\tname\n";
  }
  text += "%E\n";
  ASSERT_GT(text.size(), 4 * xer_detail::default_piece_bytes(0));
  const Result<XerFile> whole = read_xer_tables_in_pieces(text, kWhole);
  const Result<XerFile> read = read_xer_tables(text);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->tables.size(), 6u);
  EXPECT_EQ(describe(read), describe(whole));
}

}  // namespace
}  // namespace norvo
