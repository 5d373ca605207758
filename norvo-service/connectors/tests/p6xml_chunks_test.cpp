// The chunks read exactly what one walk of the whole export reads, or give way to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "connectors/p6xml_chunks.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/test_support/file_bytes.hpp"
#include "norvo/xer/decoding.hpp"

namespace norvo::connectors {
namespace {

// Small texts are walked whole, so this is the walk's reading.
P6ObjectSet walked(std::string_view text) {
  auto r = p6xml_read_objects(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? std::move(r).value() : P6ObjectSet{};
}

std::string activity(int id, bool with_project) {
  std::string a = "\n    <Activity>\n      <Id>A" + std::to_string(id) + "</Id>\n      <ObjectId>" +
                  std::to_string(id) + "</ObjectId>";
  if (with_project) a += "<ProjectObjectId>77</ProjectObjectId>";
  a += "<Code><TypeObjectId>5</TypeObjectId><ValueObjectId>50</ValueObjectId></Code>";
  a += "\n      <Name>Task &amp; <![CDATA[more <text>]]></Name>\n    </Activity>";
  return a;
}

// A project whose ObjectId comes after some of its objects, with every kind of object, a baseline
// inside it, and root sections around it.
std::string rich_document() {
  std::string d =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- exported -->\n<APIBusinessObjects "
      "xmlns=\"urn:p6\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "  <Currency><Id>USD</Id></Currency>\n"
      "  <Calendar><Name>Std</Name><ObjectId>1</ObjectId><StandardWorkWeek><StandardWorkHours>"
      "<DayOfWeek>Monday</DayOfWeek><WorkTime><Start>08:00</Start><Finish>16:59</Finish></WorkTime>"
      "</StandardWorkHours></StandardWorkWeek></Calendar>\n"
      "  <Resource><Id>R1</Id><ObjectId>9</ObjectId></Resource>\n"
      "  <ActivityCodeType><ObjectId>5</ObjectId><ActivityCode><ObjectId>50</ObjectId></ActivityCode>"
      "</ActivityCodeType>\n"
      "  <BaselineProject><ObjectId>500</ObjectId>" +
      activity(900, false) + activity(901, false) +
      "</BaselineProject>\n"
      "  <Project xmlns:x=\"urn:x\">\n    <Name>One</Name>\n    <WBS><ObjectId>11</ObjectId></WBS>";
  for (int i = 0; i < 40; ++i) d += activity(100 + i, i % 7 == 3);
  d += "\n    <ObjectId>77</ObjectId><GUID xsi:nil=\"true\" />\n    <BaselineProject />";
  d += "\n    <Calendar><Name>Own</Name><ObjectId>2</ObjectId></Calendar>";
  for (int i = 0; i < 30; ++i) {
    d += "\n    <Relationship><ObjectId>" + std::to_string(300 + i) +
         "</ObjectId><PredecessorActivityObjectId>100</PredecessorActivityObjectId></Relationship>";
    d += "\n    <ResourceAssignment><ObjectId>" + std::to_string(400 + i) + "</ObjectId></ResourceAssignment>";
  }
  d +=
      "\n    <ActivityExpense><ObjectId>600</ObjectId></ActivityExpense>\n    <Name>Second name</Name>\n  </Project>\n";
  d += "  <Project><Name>No id</Name>" + activity(700, false) + "\n  </Project>\n";
  d += "  <OBS><Name>Enterprise</Name></OBS>\n</APIBusinessObjects>\n<!-- end -->\n";
  return d;
}

TEST(P6XmlChunks, EveryCutReadsWhatTheWalkReads) {
  const std::string doc = rich_document();
  const P6ObjectSet whole = walked(doc);
  ASSERT_EQ(whole.projects.size(), 2u);
  ASSERT_EQ(whole.activities.size(), 41u);
  EXPECT_EQ(whole.activities[0].get("ProjectObjectId"), "77");
  EXPECT_EQ(whole.activities[40].get("ProjectObjectId"), "");
  EXPECT_EQ(whole.warnings.size(), 2u);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{13}, std::size_t{200}, std::size_t{1000}, doc.size()}) {
    const auto chunks = p6xml::read_chunked(doc, chunk).set;
    ASSERT_TRUE(chunks.has_value()) << chunk;
    EXPECT_EQ(*chunks, whole) << chunk;
  }
}

TEST(P6XmlChunks, PlainChunksAndOthersReadWhatTheWalkReads) {
  // Most objects in the plain form (scanned), a few with CDATA or a comment (left to expat), and
  // line ends of every kind.
  std::string doc = rich_document();
  const std::string cdata = "<![CDATA[more <text>]]>";
  int n = 0;
  for (std::size_t at = doc.find(cdata); at != std::string::npos; at = doc.find(cdata, at + 1), ++n) {
    if (n % 9 == 4) continue;
    doc.replace(at, cdata.size(),
                n % 3 == 0 ? "more &lt;text&gt;\r\n&#x2013;" : (n % 3 == 1 ? "\r<!-- c -->" : "\r\n"));
  }
  const P6ObjectSet whole = walked(doc);
  ASSERT_EQ(whole.activities.size(), 41u);
  EXPECT_EQ(whole.activities[1].get("Name"), "Task & more <text>\n\xE2\x80\x93");
  for (std::size_t chunk : {std::size_t{1}, std::size_t{13}, std::size_t{200}, std::size_t{1000}, doc.size()}) {
    const auto chunks = p6xml::read_chunked(doc, chunk).set;
    ASSERT_TRUE(chunks.has_value()) << chunk;
    EXPECT_EQ(*chunks, whole) << chunk;
  }
}

TEST(P6XmlChunks, WhatTheChunksDoNotReadIsLeftToTheWalk) {
  const std::string doc = rich_document();
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string d = doc;
    d.replace(d.find(from), from.size(), to);
    return d;
  };
  const std::vector<std::string> refused = {
      // a document type, a fault inside an object, a project inside a project, an empty project, a
      // prefixed project, another root, a cut that falls inside character data or a comment
      replaced("<!-- exported -->", "<!DOCTYPE x [<!ENTITY e \"v\">]>"),
      replaced("<Id>A105</Id>", "<Id>A105</Idx>"),
      replaced("<WBS><ObjectId>11</ObjectId></WBS>", "<Project><ObjectId>12</ObjectId></Project>"),
      replaced("<OBS><Name>Enterprise</Name></OBS>", "<Project/>"),
      replaced("<Project><Name>No id</Name>", "<x:Project xmlns:x=\"urn:x\"><Name>No id</Name>"),
      replaced("</APIBusinessObjects>\n", "</APIBusinessObjects><extra/>\n"),
      replaced("<Activity>\n      <Id>A110", "<![CDATA[ <Activity> ]]><Activity>\n      <Id>A110"),
      replaced("<Activity>\n      <Id>A120", "<!-- <Activity> --><Activity>\n      <Id>A120"),
  };
  for (const std::string& d : refused) {
    EXPECT_FALSE(p6xml::read_chunked(d, 1).set.has_value()) << d.substr(0, 200);
  }
  // The comment is only refused when a cut falls inside it; a whole chunk around it reads.
  EXPECT_TRUE(p6xml::read_chunked(refused.back(), refused.back().size()).set.has_value());
}

TEST(P6XmlChunks, ADamagedExportIsNeverReadDifferently) {
  // Bytes or lines of the export dropped, lines doubled, markup put in anywhere: whenever the chunks still read the
  // text, they read what the walk reads.
  const std::string doc = rich_document();
  const std::vector<std::string_view> inserts = {"<",    ">",   "</Project>", "<Project>",         "<Activity>",
                                                 "<!--", "]]>", "\"",         "<BaselineProject>", "</BaselineProject>",
                                                 "&",    "/"};
  std::mt19937 random(7);
  int read = 0;
  for (int round = 0; round < 400; ++round) {
    std::string d = doc;
    const std::size_t at = random() % d.size();
    const std::size_t line = d.rfind('\n', at) + 1;
    switch (random() % 4) {
      case 0:
        d.erase(at, 1 + random() % 12);
        break;
      case 1:  // a whole line twice: mostly an object or a field more
        d.insert(line, d.substr(line, d.find('\n', at) - line + 1));
        break;
      case 2:  // a line less
        d.erase(line, d.find('\n', at) - line + 1);
        break;
      default:
        d.insert(at, inserts[random() % inserts.size()]);
    }
    const auto whole = p6xml_read_objects(d);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{97}}) {
      const auto chunks = p6xml::read_chunked(d, chunk).set;
      if (!chunks) continue;
      ++read;
      ASSERT_TRUE(whole.ok()) << d;
      ASSERT_EQ(*chunks, *whole) << d;
    }
  }
  EXPECT_GT(read, 100);
}

TEST(P6XmlChunks, ALargeExportIsReadInChunksWithTheWalksResultAndErrors) {
  std::string big = "<APIBusinessObjects>\n  <Project>\n    <ObjectId>77</ObjectId>";
  while (big.size() < 3 * p6xml::kChunksFrom) big += activity(static_cast<int>(big.size()), false);
  big += "\n  </Project>\n</APIBusinessObjects>\n";
  const auto chunks = p6xml::read_chunked(big, p6xml::chunk_bytes_for(big.size())).set;
  ASSERT_TRUE(chunks.has_value());
  auto read = p6xml_read_objects(big);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, *chunks);
  EXPECT_GT(read->activities.size(), 1000u);

  // A fault late in the file is reported where it is, as the walk reports it.
  std::string broken = big;
  const std::size_t at = broken.rfind("</Name>");
  broken.replace(at, 7, "</Nam>");
  const auto line = 1 + std::count(broken.begin(), broken.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  auto failed = p6xml_read_objects(broken);
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().text().starts_with("not a readable XML file: mismatched tag at line " +
                                                std::to_string(line) + ", column "))
      << failed.error().text();
}

// The check in pieces decides as the check of the whole does, whatever lies across a piece's edge.
TEST(P6XmlChunks, Utf8IsCheckedInPiecesAsAWhole) {
  constexpr std::size_t kEdge = std::size_t{1} << 20;
  for (std::string_view around : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xE2\x82", "\xC3",
                                  "\x80\x80\x80\x80", "\xED\xA0\x80", "\xC0\xAF"}) {
    for (std::size_t before = 0; before <= 4; ++before) {
      const std::string text = std::string(kEdge - before, 'a') + std::string(around) + std::string(100, 'b');
      const bool whole = detect_encoding(text).decoder == Decoder::None;
      EXPECT_EQ(p6xml::utf8_text_on_pool(text).has_value(), whole) << before;
    }
  }
  const std::string marked = "\xEF\xBB\xBF" + std::string(3 * kEdge, 'a');
  EXPECT_EQ(p6xml::utf8_text_on_pool(marked), std::string_view(marked).substr(3));
}

// The search for the cuts checks the text as UTF-8 too: before the root, inside it and after it,
// whatever the size of the stretches, a text that is not UTF-8 is known as such and is not read.
TEST(P6XmlChunks, TheCutsSearchChecksUtf8) {
  const std::string doc = rich_document();
  for (const std::string_view marker : {"exported", "Second name", "end -->"}) {
    for (std::string_view bytes :
         {"\xC3\xA9", "\xF0\x9F\x98\x80", "\x80", "\xE2\x82", "\x80\x80\x80\x80", "\xC0\xAF"}) {
      std::string text = doc;
      text.insert(text.find(marker) + 3, bytes);
      const bool whole = detect_encoding(text).decoder == Decoder::None;
      for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{100000}}) {
        const auto read = p6xml::read_chunked(text, chunk);
        EXPECT_EQ(read.utf8, std::optional<bool>(whole)) << marker << " " << chunk;
        if (!whole) {
          EXPECT_FALSE(read.set.has_value()) << marker << " " << chunk;
        } else if (read.set) {
          EXPECT_EQ(*read.set, walked(text)) << marker << " " << chunk;
        }
      }
    }
  }
}

TEST(P6XmlChunks, TheRealExportReadsAlike) {
  const std::filesystem::path path = std::filesystem::path(NORVO_FIXTURES_DIR) / "rates.xml";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the real P6 exports are not here: " << path;
  const std::string doc = test_support::read_file_bytes(path);
  const P6ObjectSet whole = walked(doc);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{512}, std::size_t{4096}}) {
    const auto chunks = p6xml::read_chunked(doc, chunk).set;
    ASSERT_TRUE(chunks.has_value()) << chunk;
    EXPECT_EQ(*chunks, whole) << chunk;
  }
}

}  // namespace
}  // namespace norvo::connectors
