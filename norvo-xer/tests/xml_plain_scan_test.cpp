// The plain scanner: what it reads it reads exactly as expat does, call by call, and on anything
// outside its form it gives up so that expat reads the text. It reads a text as the content of an
// element of its own, as the chunks of a large export are read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "norvo/xml/xml.hpp"
#include "xml_walk_recorder.hpp"

namespace {

using namespace norvo;
using xml_test::Recorder;

// The recorder takes an element as the second letter of its name says: "Rw" is walked, "Rf" read
// as fields, "Rs" skipped, "Rt" built whole.
struct Case {
  const char* label;
  std::string text;
};

// The content read by the scanner, the whole element by expat.
bool plain_walk(std::string_view content, Recorder& r, const xml::ParseOptions& options = {}) {
  return xml::walk_plain_content(content, "chunk", r, options);
}
Status expat_walk(std::string_view content, Recorder& r) {
  return xml::walk_document("<chunk>" + std::string(content) + "</chunk>", r);
}

std::string big_nesting(std::size_t depth) {
  std::string t;
  for (std::size_t i = 0; i < depth; ++i) t += "<a>";
  for (std::size_t i = 0; i < depth; ++i) t += "</a>";
  return t;
}

TEST(XmlPlainScan, ReadsItsFormExactlyAsExpatDoes) {
  const Case cases[] = {
      {"one element", "<Rw/>"},
      {"white space around an element", " \r\n\t<Rw></Rw>\n\n"},
      {"white space alone", "  "},
      {"nothing", ""},
      {"text before and after elements", "x<a/>y"},
      {"two elements", "<a/><b/>"},
      {"a byte-order mark, which is U+FEFF here", "\xEF\xBB\xBF<a/>"},
      {"fields with text", "<Rw><Rf><Id>A1</Id><Name>Pour slab</Name><Empty/><Blank></Blank></Rf></Rw>"},
      {"every take",
       "<Rw>\n  <Rf>t<F>1</F><G><H>x</H></G>u</Rf>\n  <Rs><X>1</X></Rs>\n  <Rt>a<Rw>b<Rf/>c</Rw></Rt>\n  <Rx/>\n</Rw>"},
      {"a field that holds an element", "<Rw><Rf><F>before<I>in</I>after</F></Rf></Rw>"},
      {"attributes", "<Rw x=\"1\" y = '2' z=\"a'b\" w='a\"b' v=\"\"><Rf q:r=\"&lt;&amp;&gt;\"/></Rw>"},
      {"a prefix", "<p:Rw xmlns:p=\"urn:x\"><p:Rf><p:F>1</p:F></p:Rf></p:Rw>"},
      {"names with digits, dashes, dots and underscores", "<_w><rf-1.c_d><x.y>1</x.y></rf-1.c_d></_w>"},
      {"entities", "<Rw><Rf><F>&lt;&gt;&amp;&quot;&apos;</F></Rf>&amp;</Rw>"},
      {"character references", "<Rw><Rf><F>&#65;&#x42;&#x00043;&#8211;&#x1F600;&#9;&#13;&#10;</F></Rf></Rw>"},
      {"line ends", "<Rw>a\r\nb\rc\n\r\r\nd<Rf><F>x\ry\r\n</F></Rf></Rw>"},
      {"a line end before the end of a run", "<Rw><Rf><F>x\r</F><G>\r\n</G></Rf></Rw>"},
      {"brackets and quotes in text", "<Rw>] ]] ]>\"'> >></Rw>"},
      {"UTF-8 text and attributes",
       "<Rw n=\"\xC3\xA9\xE2\x82\xAC\"><Rf><F>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD</F></Rf></Rw>"},
      {"the delete byte", "<Rw>\x7F</Rw>"},
      {"a walker's nesting at its limit", big_nesting(255)},  // with the element it is the content of
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recorder plain, expat;
    ASSERT_TRUE(plain_walk(c.text, plain));
    ASSERT_TRUE(expat_walk(c.text, expat).ok());
    EXPECT_EQ(plain.events, expat.events);
  }
}

TEST(XmlPlainScan, ReadsAChunkAsTheContentOfAnElementOfItsOwn) {
  const std::string content = "\n<Rf><Id>A</Id></Rf>\r\n<Rs/>text &amp; more<Rf><F>1</F></Rf>\n";
  Recorder plain, expat;
  ASSERT_TRUE(xml::walk_plain_content(content, "chunk", plain));
  ASSERT_TRUE(xml::walk_document("<chunk>" + content + "</chunk>", expat).ok());
  EXPECT_EQ(plain.events, expat.events);

  // The content may not close the element it is the content of, nor leave one open.
  for (const char* bad : {"<a/></chunk><chunk>", "</chunk>", "<a>", "<a></b>"}) {
    SCOPED_TRACE(bad);
    Recorder r;
    EXPECT_FALSE(xml::walk_plain_content(bad, "chunk", r));
  }
}

// Names are searched sixteen bytes at a time: every byte, at every place of a name or a text longer
// than two such steps, is read as expat reads it, or left to expat when outside the form.
TEST(XmlPlainScan, EveryByteAtEveryPlaceOfALongRun) {
  auto name_char = [](int b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-' ||
           b == '.';
  };
  auto plain_text = [](int b) {
    return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x80 && b != '<' && b != '&');
  };
  for (int b = 0; b < 256; ++b) {
    for (std::size_t at = 0; at < 40; ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << b << " at " << at);
      std::string run(40, 'x');
      run[at] = static_cast<char>(b);
      const std::string name = "N" + run;
      const std::string texts[] = {"<Rw><Rf><F>" + run + "</F></Rf>" + run + "</Rw>",
                                   "<Rw><Rf><" + name + ">1</" + name + "></Rf></Rw>"};
      for (std::size_t k = 0; k < 2; ++k) {
        Recorder plain, expat;
        const bool read = plain_walk(texts[k], plain);
        // Other bytes in a name may still make a document of another shape (a prefix, a tag's end).
        EXPECT_TRUE(k == 0 ? read == plain_text(b) : read || !name_char(b));
        if (read) {
          ASSERT_TRUE(expat_walk(texts[k], expat).ok());
          EXPECT_EQ(plain.events, expat.events);
        }
      }
    }
  }
}

TEST(XmlPlainScan, GivesUpOnAnythingOutsideItsForm) {
  const Case cases[] = {
      // Outside the form, though well-formed: expat reads these.
      {"an XML declaration", "<?xml version=\"1.0\"?><a/>"},
      {"a processing instruction", "<a><?pi x?></a>"},
      {"a comment", "<a><!-- c --></a>"},
      {"CDATA", "<a><![CDATA[x]]></a>"},
      {"a document type declaration", "<!DOCTYPE a><a/>"},
      {"a non-ASCII name", "<\xC3\xA9/>"},
      {"two colons in a name", "<a:b:c/>"},
      {"a name ending in a colon", "<a:/>"},
      {"a name beginning with a colon", "<:a/>"},
      {"a line end in an attribute value", "<a x=\"1\n2\"/>"},
      {"a tab in an attribute value", "<a x=\"1\t2\"/>"},
      {"a character reference past its digits", "<a>&#x0000000041;</a>"},
      {"nesting past the limit", big_nesting(256)},  // with the element it is the content of
      // Faults: expat words them.
      {"a control byte in text", std::string("<a>\x01</a>")},
      {"a NUL byte", std::string("<a>\0</a>", 8)},
      {"]]> in text", "<a>]]></a>"},
      {"a reference to NUL", "<a>&#0;</a>"},
      {"a reference to a surrogate", "<a>&#xD800;</a>"},
      {"a reference to U+FFFE", "<a>&#xFFFE;</a>"},
      {"a reference past U+10FFFF", "<a>&#x110000;</a>"},
      {"a hexadecimal reference with a capital X", "<a>&#X41;</a>"},
      {"an empty reference", "<a>&#;</a>"},
      {"an unknown entity", "<a>&nbsp;</a>"},
      {"a bare ampersand", "<a>a & b</a>"},
      {"a duplicate attribute", "<a x=\"1\" x=\"2\"/>"},
      {"attributes without white space between", "<a x=\"1\"y=\"2\"/>"},
      {"an unquoted value", "<a x=1/>"},
      {"a \"<\" in a value", "<a x=\"<\"/>"},
      {"mismatched tags", "<a><b></a></b>"},
      {"an unclosed element", "<a><b></b>"},
      {"a blank before a name", "< a/>"},
      {"a blank inside an empty-element tag's end", "<a / >"},
      {"a name beginning with a digit", "<1a/>"},
      {"an overlong UTF-8 form", "<a>\xC0\xAF</a>"},
      {"an encoded surrogate", "<a>\xED\xA0\x80</a>"},
      {"U+FFFF encoded", "<a>\xEF\xBF\xBF</a>"},
      {"a truncated character", "<a>\xE2\x82</a>"},
      {"a stray continuation byte", "<a>\x80</a>"},
      {"the text ending inside a tag", "<a><b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recorder r;
    EXPECT_FALSE(plain_walk(c.text, r));
  }
}

TEST(XmlPlainScan, GivesUpOnAWalkersErrorAndOnTheSizeCap) {
  // A name beginning "E" is refused by the recorder: expat reports that error, the scanner leaves it to it.
  Recorder r;
  EXPECT_FALSE(plain_walk("<Rw><Ex/></Rw>", r));
  Recorder e;
  EXPECT_FALSE(expat_walk("<Rw><Ex/></Rw>", e).ok());

  // The cap is on the whole text, the element's own tags included.
  xml::ParseOptions small;
  small.max_input_bytes = 16;
  Recorder s;
  EXPECT_TRUE(xml::walk_plain_content("<a></a>", "c", s, small));      // "<c><a></a></c>": 14 bytes
  EXPECT_FALSE(xml::walk_plain_content("<a> </a>  ", "c", s, small));  // 17 bytes
  small.max_input_bytes = 8;
  EXPECT_FALSE(xml::walk_plain_content("", "chunk", s, small));  // "<chunk></chunk>" is past the cap
}

}  // namespace
