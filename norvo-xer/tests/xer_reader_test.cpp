/*
 * Feeds small XER files, written as byte strings, to the reader and checks the tables, header
 * values, warnings and errors that come out. Most tests go through a helper that expects success
 * and hands over the file, while refusals are compared by their error text. Encoding detection and
 * piecewise decoding are also run on their own, without the table reader, to check the exact text
 * produced. The last test builds one large text in several encodings and expects the same rows
 * from each, apart from the character that windows-1252 cannot hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "norvo/xer/decoding.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo {
namespace {

using namespace std::string_literals;

// The messages are spelled out here instead of being asked from the library, so a change of
// wording makes the tests fail.
const std::string kEmpty = "file is empty";
const std::string kMissingHeader =
    "missing ERMHDR header line \xE2\x80\x94 this does not look like a Primavera XER file";
const std::string kNoTables = "no tables found in XER file";
const std::string kNoEnd = "no %E end marker \xE2\x80\x94 the file may be truncated";

// A refused file is recorded as a failure with its error text, and the test goes on with an empty
// XerFile. On success the file is moved out of the result.
XerFile read_ok(const std::string& bytes) {
  Result<XerFile> r = read_xer_tables(bytes);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? std::move(r).value() : XerFile{};
}

// The text the reader reads a file's bytes as, piece by piece, and the label of the decoding it chose.
struct Decoded {
  std::string text;
  std::string encoding;
};
// Only the detection result is handed to the second step, so it has to give access to the bytes as
// well as the label. The callback returns true for each piece to keep the decoding going, and
// copies the piece before the next one arrives.
Decoded decoded(std::string_view bytes) {
  const DetectedEncoding d = detect_encoding(bytes);
  Decoded out{.text = {}, .encoding = d.label};
  for_each_decoded_piece(d, [&](std::string_view piece) {
    out.text.append(piece);
    return true;
  });
  return out;
}

// The text for a file that was read matches none of the expected messages, so an unwanted success
// shows up as a plain mismatch.
std::string read_error(const std::string& bytes) {
  Result<XerFile> r = read_xer_tables(bytes);
  return r.ok() ? "(read)" : r.error().text();
}

// The tag must be in capitals at the very start of the text: a line feed or a blank before it is
// enough for a refusal. A file with nothing but a byte order mark is not empty, so it fails for
// its missing header instead. Rows and field lines without a %T line make no table.
TEST(XerRead, RefusesFilesThatAreNoXer) {
  EXPECT_EQ(read_error(""), kEmpty);
  EXPECT_EQ(read_error("\xEF\xBB\xBF"), kMissingHeader);
  EXPECT_EQ(read_error("\nERMHDR\t8.2\n%T\tA\n"), kMissingHeader);
  EXPECT_EQ(read_error("ermhdr\t8.2\n%T\tA\n"), kMissingHeader);
  EXPECT_EQ(read_error(" ERMHDR\n%T\tA\n"), kMissingHeader);
  EXPECT_EQ(read_error("ERMHDR\t8.2\n%E\n"), kNoTables);
  EXPECT_EQ(read_error("ERMHDR\t8.2\n%R\tx\n%F\ta\n"), kNoTables);
  EXPECT_EQ(xer_error_text(XerError::NoTables), kNoTables);
}

// The array counts from 0 and header_value() from 1, so header[0] is header_value(1). Numbers
// outside 1 to 8, such as 0 and 9, give nullopt, just as an empty field does.
TEST(XerRead, HeaderValues) {
  {
    XerFile f = read_ok("ERMHDR\t8.2\t2013-09-18\tProject\tadmin\t\tdb\tPM\tEP\textra\n%T\tA\n%E\n");
    EXPECT_EQ(f.header[0], "8.2");
    EXPECT_EQ(f.header[1], "2013-09-18");
    EXPECT_EQ(f.header[4], std::nullopt);  // empty field
    EXPECT_EQ(f.header[7], "EP");          // the last value kept; later fields are ignored
    EXPECT_EQ(f.header_value(1), "8.2");
    EXPECT_EQ(f.header_value(9), std::nullopt);
    EXPECT_EQ(f.header_value(0), std::nullopt);
  }
  {
    XerFile f = read_ok("ERMHDR\n%T\tA\n");
    for (const auto& v : f.header) EXPECT_FALSE(v.has_value());
  }
  {
    XerFile f = read_ok("ERMHDR\t 8.2 \t\n%T\tA\n");
    EXPECT_EQ(f.header[0], " 8.2 ");  // as written, not trimmed
    EXPECT_FALSE(f.header[1].has_value());
  }
  // Other letters may follow the tag directly.
  XerFile f = read_ok("ERMHDRX\t9\n%T\tA\n");
  // Only the start of the line is compared with the tag; the first value begins after the first
  // tab, wherever that is.
  EXPECT_EQ(f.header[0], "9");
}

// Table and field names are trimmed but row values are not, so " Dig " keeps its blanks. All
// carriage returns at the end of a line are dropped, and an empty line is skipped. Two tables of
// the same name stay separate, and a row longer than its field list brings no warning.
TEST(XerRead, TablesFieldsAndRows) {
  XerFile f = read_ok(
      "ERMHDR\t8.2\r\n"
      "%T\t TASK \r\n"
      "%F\ttask_id\t task_name\r\n"
      "%R\t1\t Dig \r\r\n"
      "%R\t2\tmid\rvalue\n"
      "\n"
      "%T\tTASK\n"
      "%F\ta\n"
      "%R\tx\ty\tz\n"
      "%E\n");
  ASSERT_EQ(f.tables.size(), 2u);
  const XerTable& t = f.tables[0];
  EXPECT_EQ(t.name, "TASK");
  EXPECT_EQ(t.fields(), (std::vector<std::string>{"task_id", "task_name"}));
  ASSERT_EQ(t.row_count(), 2u);
  EXPECT_EQ(t.row(0).values(), (std::vector<std::string>{"1", " Dig "}));
  EXPECT_EQ(xer_row_field(t.row(1), "task_name"), "mid\rvalue");  // an inner carriage return stays
  EXPECT_EQ(f.tables[1].name, "TASK");
  EXPECT_EQ(f.tables[1].row(0).values(), (std::vector<std::string>{"x", "y", "z"}));  // long row kept whole
  EXPECT_TRUE(f.warnings.empty());
  EXPECT_EQ(f.encoding, "utf-8");
}

// Padding is reported once for the file with a count, not once per row. Of the three rows here the
// first two are short, so the count is 2.
TEST(XerRead, ShortRowsAreFilledUp) {
  XerFile f = read_ok("ERMHDR\n%T\tT\n%F\ta\tb\tc\n%R\t1\n%R\n%R\t1\t2\t3\n%E\n");
  const XerTable& t = f.tables[0];
  EXPECT_EQ(t.row(0).values(), (std::vector<std::string>{"1", "", ""}));
  EXPECT_EQ(t.row(1).values(), (std::vector<std::string>{"", "", ""}));  // an empty rest is one empty value
  EXPECT_EQ(t.row(2).size(), 3u);
  EXPECT_EQ(f.warnings, (std::vector<std::string>{"2 rows had fewer values than fields and were padded"}));
}

// Each row is filled up to the field count in force when it is read. The last %F names three
// fields, yet the rows before it keep their 1 and 2 values.
TEST(XerRead, SecondFieldLineReplacesTheFirst) {
  XerFile f = read_ok("ERMHDR\n%T\tT\n%F\ta\n%R\t1\n%F\tb\tc\n%R\t2\n%F\ta\tb\ta\n%E\n");
  const XerTable& t = f.tables[0];
  EXPECT_EQ(t.row(0).size(), 1u);  // read before the second %F: not filled up later
  EXPECT_EQ(t.row(1).size(), 2u);
  EXPECT_EQ(t.fields(), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(t.field_position("a"), 2u);  // a later duplicate wins
}

// Line numbers start at 1 with the header line. A tag is all the text before the first tab,
// compared with its case and leading blanks, so "%t" and " %R" are unknown. Only its first 12
// characters are quoted: "%" and the letters A to K. Warnings about lines come first, then the
// missing end mark, then the padding count.
TEST(XerRead, LineWarningsInOrder) {
  XerFile f = read_ok(
      "ERMHDR\n"
      "%F\tignored\n"              // line 2: field line before any table, silently ignored
      "%R\tearly\n"                // line 3
      "%X\tfoo\n"                  // line 4
      "%t\tlower\n"                // line 5
      " %R\tblank\n"               // line 6
      "%ABCDEFGHIJKLMNOPQRS\tx\n"  // line 7, a 20-character tag
      "%\t\tx\n"                   // line 8, the tag ends at the first tab
      "%T\tA\n"
      "%F\ta\tb\tc\n"
      "%R\t1\n");
  EXPECT_EQ(f.warnings, (std::vector<std::string>{
                            "line 3: %R row before any %T table",
                            "line 4: unrecognised record tag '%X'",
                            "line 5: unrecognised record tag '%t'",
                            "line 6: unrecognised record tag ' %R'",
                            "line 7: unrecognised record tag '%ABCDEFGHIJK'",
                            "line 8: unrecognised record tag '%'",
                            kNoEnd,
                            "1 rows had fewer values than fields and were padded",
                        }));
}

TEST(XerRead, TagWarningsStopAtFifty) {
  std::string text = "ERMHDR\n";
  for (int i = 0; i < 60; ++i) text += "%Q\n";
  text += "%R\tlate\n%T\tA\n%E\n";
  XerFile f = read_ok(text);
  ASSERT_EQ(f.warnings.size(), 51u);
  EXPECT_EQ(f.warnings[49], "line 51: unrecognised record tag '%Q'");
  EXPECT_EQ(f.warnings[50], "line 62: %R row before any %T table");
}

// Each character here takes two bytes, so the 12 kept are 24 bytes long. A cut at 12 bytes would
// leave only six of them.
TEST(XerRead, TagIsCutByCharactersNotBytes) {
  XerFile f = read_ok(
      "ERMHDR\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "\n%T\tA\n%E\n");
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0],
            "line 2: unrecognised record tag "
            "'\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9'");
}

// The end mark does not close the current table: the row after it still joins A, and B can start
// as usual. Having been seen anywhere, it also prevents the truncation warning.
TEST(XerRead, LinesAfterTheEndMarkAreRead) {
  XerFile f = read_ok("ERMHDR\n%T\tA\n%F\ta\n%E\n%R\t1\n%T\tB\n");
  ASSERT_EQ(f.tables.size(), 2u);
  EXPECT_EQ(f.tables[0].row_count(), 1u);
  EXPECT_TRUE(f.warnings.empty());
}

TEST(XerDecode, DetectsTheEncoding) {
  struct Case {
    std::string bytes;
    std::string text;
    std::string label;
  };
  // Without a mark, one invalid byte turns the whole file to windows-1252; after a UTF-8 mark, the
  // bad byte becomes U+FFFD and the label stays. A UTF-16 mark right behind a UTF-8 one decides.
  // Literals are split after an escape where the next letter is a hex digit, since "\xBFE" would
  // be read as one escape, and the s suffix keeps the zero bytes.
  const Case cases[] = {
      {"ERMHDR caf\xC3\xA9", "ERMHDR caf\xC3\xA9", "utf-8"},
      {"\xEF\xBB\xBF"
       "ERMHDR",
       "ERMHDR", "utf-8"},
      // Valid UTF-8 but for one byte: all of it is windows-1252.
      {"caf\xC3\xA9 \xE9", "caf\xC3\x83\xC2\xA9 \xC3\xA9", "windows-1252"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\xFF",
       "a\xEF\xBF\xBD", "utf-8"},
      {"\xFF\xFE"
       "E\0R\0"s,
       "ER", "UTF-16LE"},
      {"\xFE\xFF\0E\0R"s, "ER", "UTF-16BE"},
      {"\xEF\xBB\xBF\xFF\xFE"
       "A\0"s,
       "A", "UTF-16LE"},
      {"\x80", "\xE2\x82\xAC", "windows-1252"},
  };
  for (const Case& c : cases) {
    const Decoded d = decoded(c.bytes);
    EXPECT_EQ(d.text, c.text) << c.bytes;
    EXPECT_EQ(d.encoding, c.label) << c.bytes;
  }
}

TEST(XerRead, ReadsEveryEncoding) {
  {
    XerFile f = read_ok("ERMHDR\t8.2\n%T\tT\n%F\tname\n%R\tcaf\xE9\n%E\n");
    EXPECT_EQ(f.encoding, "windows-1252");
    EXPECT_EQ(f.tables[0].row(0)[0], "caf\xC3\xA9");
  }
  {
    // Despite the name, this holds the byte E9. Putting a zero byte after each byte still gives
    // correct UTF-16LE, because U+00E9 has the same number as that byte.
    const std::string ascii = "ERMHDR\t8.2\r\n%T\tT\r\n%F\tname\r\n%R\t\xE9t\xE9\r\n%E\r\n";
    std::string le = "\xFF\xFE";
    for (const char c : ascii) {
      le.push_back(c);
      le.push_back('\0');
    }
    XerFile f = read_ok(le);
    EXPECT_EQ(f.encoding, "UTF-16LE");
    EXPECT_EQ(f.header[0], "8.2");
    EXPECT_EQ(f.tables[0].row(0)[0], "\xC3\xA9t\xC3\xA9");
  }
  XerFile f = read_ok(
      "\xEF\xBB\xBF"
      "ERMHDR\n%T\tT\n%E\n");
  EXPECT_EQ(f.encoding, "utf-8");
  EXPECT_EQ(f.tables.size(), 1u);
}

TEST(XerRead, WideRowsAndManyValues) {
  // A row longer than 64 KiB and one with more than 65535 values take the wide storage.
  const std::string big(70000, 'x');
  // The 70000 tabs follow the one after the tag, so they separate 70001 empty values, the last at
  // index 70000. The short row behind them shows that ordinary rows still read properly after wide
  // ones.
  std::string many;
  for (int i = 0; i < 70000; ++i) many += "\t";
  XerFile f = read_ok("ERMHDR\n%T\tT\n%F\ta\tb\n%R\t" + big + "\n%R\t" + many + "\n%R\t1\n%E\n");
  const XerTable& t = f.tables[0];
  EXPECT_EQ(t.row(0)[0], big);
  EXPECT_EQ(t.row(0).size(), 2u);
  EXPECT_EQ(t.row(1).size(), 70001u);
  EXPECT_EQ(t.row(1)[70000], "");
  EXPECT_EQ(t.row(2).values(), (std::vector<std::string>{"1", ""}));
}

// Files that need decoding are decoded piece by piece; lines across the piece boundaries must
// come out as from a decoding of the whole.
TEST(XerRead, LargeFilesReadAlikeInEveryEncoding) {
  std::string text = "ERMHDR\t8.2\r\n%T\tT\r\n%F\tid\tname\r\n";
  const std::size_t rows = 120000;
  for (std::size_t i = 0; i < rows; ++i) {
    text += "%R\t" + std::to_string(i) + "\tcaf\xC3\xA9 \xF0\x9F\x98\x80 " + std::to_string(i * 7) + "\r\n";
  }
  text += "%E\r\n";
  // Guards the purpose of the test: a text that shrank below 3 MiB might no longer be decoded in
  // several pieces.
  ASSERT_GT(text.size(), 3u << 20);

  // Encodes the text as UTF-16 without the library's help, so an error there cannot cancel itself
  // out. The lead byte gives the length, and nothing is checked because the text is known to be
  // valid UTF-8. For C3 A9, the low bits 03 and 29 join to E9.
  auto utf16 = [&](bool le) {
    std::u32string cps;
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      char32_t c;
      std::size_t n;
      if (b < 0x80) {
        c = b;
        n = 1;
      } else if (b < 0xE0) {
        c = b & 0x1F;
        n = 2;
      } else if (b < 0xF0) {
        c = b & 0x0F;
        n = 3;
      } else {
        c = b & 0x07;
        n = 4;
      }
      for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      cps.push_back(c);
      i += n;
    }
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    auto unit = [&](char16_t u) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out.push_back(le ? lo : hi);
      out.push_back(le ? hi : lo);
    };
    for (const char32_t c : cps) {
      // Above U+FFFF a pair is needed. U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give
      // D83D and its lower ten bits 0x200 give DE00.
      if (c >= 0x10000) {
        unit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        unit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      } else {
        unit(static_cast<char16_t>(c));
      }
    }
    return out;
  };
  std::string cp1252;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // é as one byte; the emoji has no windows-1252 form, so it is left out.
    if (text.compare(i, 2, "\xC3\xA9") == 0) {
      cp1252 += '\xE9';
      ++i;
    } else if (text.compare(i, 4, "\xF0\x9F\x98\x80") == 0) {
      cp1252 += '?';
      // Together with the loop's own step this passes all four bytes. A question mark takes the
      // emoji's place, and the windows-1252 case expects it in each name.
      i += 3;
    } else
      cp1252 += text[i];
  }

  struct Case {
    std::string bytes;
    std::string label;
    std::string emoji;
    std::string decoded;
  };
  // E9 is the only byte above 7F in this text, so replacing it alone gives the full expected
  // decoding.
  std::string cp1252_decoded;
  for (const char ch : cp1252) {
    if (ch == '\xE9')
      cp1252_decoded += "\xC3\xA9";
    else
      cp1252_decoded += ch;
  }
  const std::string emoji = "\xF0\x9F\x98\x80";
  // The second case ends in a stray FF after the %E line. It becomes a last line of its own and
  // leaves the table as it was.
  const Case cases[] = {
      {text, "utf-8", emoji, text},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + text + "\xFF", "utf-8", emoji, text + "\xEF\xBF\xBD"},
      {utf16(true), "UTF-16LE", emoji, text},
      {utf16(false), "UTF-16BE", emoji, text},
      {cp1252, "windows-1252", "?", cp1252_decoded},
  };
  for (const Case& c : cases) {
    XerFile f = read_ok(c.bytes);
    EXPECT_EQ(f.encoding, c.label);
    ASSERT_EQ(f.tables.size(), 1u) << c.label;
    const XerTable& t = f.tables[0];
    ASSERT_EQ(t.row_count(), rows) << c.label;
    // Mismatches are counted and checked once, so a failure does not print a message for each of
    // the 120000 rows.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string name = "caf\xC3\xA9 " + c.emoji + " " + std::to_string(i * 7);
      if (xer_row_field(t.row(i), "id") != std::to_string(i) || xer_row_field(t.row(i), "name") != name) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << c.label;
    // Compared as a bool on purpose: EXPECT_EQ would print both texts, megabytes each, when they
    // differ.
    EXPECT_TRUE(decoded(c.bytes).text == c.decoded) << c.label;
  }
}

}  // namespace
}  // namespace norvo
