/*
 * These tests drive the XML parser along two paths. parse_document returns a whole tree, whose
 * names, texts, byte ranges and lookups are compared with the source text. walk_document and
 * Parser instead call a Walker, which picks for each opened element how its content is delivered;
 * the test walkers turn those calls into strings, so that order, depth and ranges can be compared
 * as lists. Parser takes its text through feed in pieces and needs finish at the end. Further
 * tests pin down error messages, size and depth limits, and the handling of entities.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "norvo/test_support/temp_dir.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::xml {
namespace {

// A failed parse is recorded and an empty Element returned, so the calling test goes on. EXPECT is
// used because the ASSERT macros of GoogleTest only work in functions that return void.
Element parse_ok(std::string_view text, const ParseOptions& options = {}) {
  auto r = parse_document(text, options);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text());
  return r.ok() ? std::move(r).value() : Element{};
}

// Returns an empty text if the parse unexpectedly succeeds, so the caller's comparison with a
// message fails as well.
std::string parse_error(std::string_view text, const ParseOptions& options = {}) {
  auto r = parse_document(text, options);
  EXPECT_FALSE(r.ok());
  return r.ok() ? std::string() : r.error().text();
}

TEST(XmlCore, TreeKeepsNamesAttributesAndChildrenInOrder) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<p:Root xmlns:p=\"urn:x\" a=\"1\" p:b=\"two &amp; more\">"
      "<First>one</First><!--note--><Second/><?pi data?>tail</p:Root>";
  const Element root = parse_ok(text);
  EXPECT_EQ(root.name, "p:Root");
  EXPECT_EQ(root.local_name(), "Root");
  ASSERT_EQ(root.attributes.size(), 3u);
  // The xmlns:p declaration counts as an ordinary attribute and sits at index 0, which puts p:b at
  // index 2. Its value has the &amp; already resolved.
  EXPECT_EQ(root.attributes[2], (Attribute{"p:b", "two & more"}));
  EXPECT_EQ(root.attribute("a"), "1");
  // The five children are First, the comment, Second, the instruction and the trailing text.
  // Comments and instructions take up positions, so Second is at index 2 here although it is the
  // second child element.
  ASSERT_EQ(root.children.size(), 5u);
  EXPECT_EQ(root.children[0].kind, NodeKind::Element);
  EXPECT_EQ(root.children[1].kind, NodeKind::Comment);
  EXPECT_EQ(root.children[1].text, "note");
  EXPECT_EQ(root.children[3].kind, NodeKind::ProcessingInstruction);
  EXPECT_EQ(root.children[3].text, "pi data");
  EXPECT_EQ(root.children[4].text, "tail");
  std::vector<std::string> names;
  for (const Element& e : root.child_elements()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  // Comparing addresses shows that child() returns a pointer into the tree, not to a copy. Such a
  // pointer is valid only as long as the tree it came from.
  EXPECT_EQ(root.child("Second"), &*root.children[2].element);
  EXPECT_EQ(root.child("Third"), nullptr);
  EXPECT_TRUE(root.has_child_elements());
  EXPECT_FALSE(root.child("Second")->has_child_elements());
  // An element without text gives no value at all, which callers can tell apart from an empty
  // text.
  EXPECT_FALSE(root.child("Second")->first_text());
}

TEST(XmlCore, EveryElementInDocumentOrderAndTheFirstOfAName) {
  const Element root = parse_ok("<r><a><p:b xmlns:p=\"urn:x\">x</p:b></a><b/><c><b/></c></r>");
  std::vector<std::string> seen;
  // The callback gets a null parent for the root, written here as "-". A parent is reported before
  // its children, so p:b inside a comes ahead of the sibling b.
  each_element(root, [&](const Element& e, const Element* parent) {
    seen.push_back(e.name + "<" + (parent ? parent->name : std::string("-")));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"r<-", "a<r", "p:b<a", "b<r", "c<r", "b<c"}));
  const Element* b = first_named(root, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "p:b");  // by local name, the first in document order
  EXPECT_EQ(first_named(root, "r"), &root);
  // The search compares local names only, so a name with a prefix finds nothing even though an
  // element is written that way.
  EXPECT_EQ(first_named(root, "p:b"), nullptr);
}

TEST(XmlCore, ByteRangesCoverWholeElements) {
  const std::string text = "<a>\n  <b x=\"1\">t</b><c/>\n  <d></d>\n</a>";
  const Element root = parse_ok(text);
  // Ranges are half-open byte offsets into the source, from the opening "<" to just past the last
  // ">". Here b covers [6,20) and c, which closes itself, covers [20,24).
  auto slice = [&](const Element& e) { return text.substr(e.range.begin, e.range.end - e.range.begin); };
  EXPECT_EQ(slice(root), text);
  EXPECT_EQ(slice(*root.child("b")), "<b x=\"1\">t</b>");
  EXPECT_EQ(slice(*root.child("c")), "<c/>");
  EXPECT_EQ(slice(*root.child("d")), "<d></d>");
}

TEST(XmlCore, CharacterDataIsOneResolvedText) {
  // Plain text, a CDATA section, a declared entity, a character reference and &lt; all run
  // together into one text node. Markup characters that come from CDATA or references stay text
  // and open no element. The outer spaces are kept.
  const Element root = parse_ok("<!DOCTYPE a [<!ENTITY co \"Acme\">]><a> x <![CDATA[<raw> & ]]>&co;&#x41;&lt; </a>");
  EXPECT_EQ(root.first_text(), " x <raw> & AcmeA< ");
  EXPECT_EQ(root.children.size(), 1u);
}

TEST(XmlCore, DeclaredEncodingDoesNotChangeHowTextIsRead) {
  // The bytes C3 A9 are one letter in UTF-8 but would be two characters in windows-1252. Getting
  // them back unchanged shows that the declared name is not used to convert the text.
  for (std::string decl : {"windows-1252", "UTF-16", "ISO-8859-1"}) {
    const Element root = parse_ok("<?xml version=\"1.0\" encoding=\"" + decl + "\"?><a>caf\xC3\xA9</a>");
    EXPECT_EQ(root.first_text(), "caf\xC3\xA9") << decl;
  }
}

TEST(XmlCore, FaultsAreDescribedWithTheirPosition) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Lines and columns count from 1. A mismatched end tag is reported at its name, column 9, not at
  // its "<" in column 7, and a text that ends too early is reported one past its last character.
  const std::vector<Case> cases = {
      {"<a><b></a>", "mismatched tag at line 1, column 9"},
      {"<a>\n&nope;</a>", "undefined entity at line 2, column 1"},
      {"", "no element found at line 1, column 1"},
      {"<a>", "no element found at line 1, column 4"},
      {"<a/><b/>", "junk after document element at line 1, column 5"},
      {"<a>\xFF</a>", "not well-formed (invalid token) at line 1, column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST(XmlCore, EntityAmplificationFails) {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each entity refers ten times to the one before it, and the first refers to lol. Fully
  // expanded, lol9 would hold 10^9 copies of a three-byte text, about 3 GB, from a very short
  // input, so the parse has to stop during expansion.
  for (int i = 1; i <= 9; ++i) {
    text += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) text += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    text += "\">\n";
  }
  text += "]>\n<lolz>&lol9;</lolz>";
  const std::string message = parse_error(text);
  EXPECT_NE(message.find("amplification"), std::string::npos) << message;
}

TEST(XmlCore, NothingOutsideTheTextIsLoaded) {
  // A file that would be read if external entities were followed.
  const test_support::TempDir dir;
  const std::string secret = (dir.path() / "norvo_xml_secret.txt").string();
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the parses below. If the file were absent, an empty result would prove nothing.
  std::ofstream(secret) << "SECRET";
  const std::string url = "file://" + secret;
  {
    // An external general entity is dropped without an error, which leaves just the brackets
    // around it. The two blocks below do the same for a parameter entity and for an external DTD.
    const Element root = parse_ok("<!DOCTYPE a [<!ENTITY ext SYSTEM \"" + url + "\">]><a>[&ext;]</a>");
    EXPECT_EQ(root.first_text(), "[]");
  }
  {
    const Element root = parse_ok("<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a>x</a>");
    EXPECT_EQ(root.first_text(), "x");
  }
  {
    const Element root = parse_ok("<!DOCTYPE a SYSTEM \"" + url + "\"><a>y</a>");
    EXPECT_EQ(root.first_text(), "y");
  }
}

TEST(XmlCore, LimitsEndTheParseCleanly) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  // Each start tag takes three bytes, so 256 levels fill columns 1 to 768 and the 257th tag begins
  // at column 769.
  EXPECT_EQ(parse_error(deep), "elements nested deeper than 256 levels at line 1, column 769");

  ParseOptions small;
  small.max_input_bytes = 10;
  EXPECT_EQ(parse_error("<a>0123456789</a>", small), "the XML text is larger than the limit of 10 bytes");
  // The text is exactly 17 bytes long, so the limit is inclusive: a text of that size is still
  // accepted.
  small.max_input_bytes = 17;
  EXPECT_TRUE(parse_document("<a>0123456789</a>", small).ok());

  ParseOptions no_dtd;
  // The refusal comes at the "[" in column 13, before any entity is declared. An XML declaration
  // is not a DTD and still passes.
  no_dtd.refuse_dtd = true;
  EXPECT_EQ(parse_error("<!DOCTYPE a [<!ENTITY x \"y\">]><a/>", no_dtd),
            "document type declarations are not accepted here at line 1, column 13");
  EXPECT_TRUE(parse_document("<?xml version=\"1.0\"?><a/>", no_dtd).ok());
}

// Records what a walk hands over.
class RecordingWalker final : public Walker {
 public:
  std::vector<std::string> events;
  // Must be set before a walk that opens any element not named "stop", since calling an empty
  // std::function throws.
  std::function<Take(const ElementHead&, std::size_t)> choose;

  Result<Take> open(const ElementHead& head, std::size_t depth) override {
    // The event is noted before the decision, so an element that ends the walk with an error still
    // shows up in the list.
    events.push_back("open " + head.name + " " + std::to_string(depth));
    if (head.name == "stop") return Error("stopped by the walker");
    return choose(head, depth);
  }
  Status element(Element&& e, std::size_t depth) override {
    events.push_back("whole " + e.name + " " + std::to_string(depth) + " children " +
                     std::to_string(e.children.size()));
    return ok_status();
  }
  Status close(const ElementHead& head, std::size_t depth, ByteRange range, bool had) override {
    events.push_back("close " + head.name + " " + std::to_string(depth) + " [" + std::to_string(range.begin) + "," +
                     std::to_string(range.end) + ") " + (had ? "with" : "without"));
    return ok_status();
  }
};

TEST(XmlCore, WalkerChoosesPerElement) {
  const std::string text = "<r><w><x>1</x><s/></w><s><deep><er/></deep></s><e>text</e><x><y/>t</x></r>";
  RecordingWalker walker;
  walker.choose = [](const ElementHead& h, std::size_t) {
    if (h.name == "r" || h.name == "w" || h.name == "e") return Take::Walk;
    if (h.name == "s") return Take::Skip;
    return Take::Whole;
  };
  ASSERT_TRUE(walk_document(text, walker).ok());
  // A walked element gives open, its children's events and then close, while a whole one gives
  // open and element but no close. A skipped one gives open and close with nothing in between, yet
  // its close still tells whether it held child elements: the s at [22,47) says "with" because of
  // deep. Text alone, as in e, counts as "without".
  const std::vector<std::string> expected = {
      "open r 1",
      "open w 2",
      "open x 3",
      "whole x 3 children 1",
      "open s 3",
      "close s 3 [14,18) without",
      "close w 2 [3,22) with",
      "open s 2",
      "close s 2 [22,47) with",
      "open e 2",
      "close e 2 [47,58) without",
      "open x 2",
      "whole x 2 children 2",
      "close r 1 [0,74) with",
  };
  EXPECT_EQ(walker.events, expected);

  // Fed in pieces of every size, the walk is the same.
  for (std::size_t piece : {1u, 2u, 7u}) {
    RecordingWalker again;
    again.choose = walker.choose;
    Parser parser(again);
    // Pieces of one byte split every tag and name across calls, and each substring is gone before
    // the next feed. The expected offsets therefore have to count from the start of the document,
    // not of the piece.
    for (std::size_t pos = 0; pos < text.size(); pos += piece) ASSERT_TRUE(parser.feed(text.substr(pos, piece)).ok());
    ASSERT_TRUE(parser.finish().ok());
    EXPECT_EQ(again.events, expected) << piece;
  }
}

TEST(XmlCore, WalkerErrorEndsTheParse) {
  RecordingWalker walker;
  walker.choose = [](const ElementHead&, std::size_t) { return Take::Walk; };
  Parser parser(walker);
  auto s = parser.feed("<r><stop/><after/></r>");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().text(), "stopped by the walker");
  // The error sticks: finish repeats the walker's own message rather than complaining about an
  // incomplete document. Neither the open elements are closed nor is the element after the failing
  // one opened.
  EXPECT_EQ(parser.finish().error().text(), "stopped by the walker");
  EXPECT_EQ(walker.events, (std::vector<std::string>{"open r 1", "open stop 2"}));
}

// Walks the root's children as fields (or whole, for the reference) and notes what each gives:
// a leaf child's first text, a nested child's tree and the element's own first text.
class FieldsWalker final : public Walker {
 public:
  explicit FieldsWalker(bool as_fields) : as_fields_(as_fields) {}
  std::vector<std::string> events;

  // The root is walked in both modes, so the two walks differ only in how its children are
  // delivered.
  Result<Take> open(const ElementHead&, std::size_t depth) override {
    if (depth == 1) return Take::Walk;
    return as_fields_ ? Take::Fields : Take::Whole;
  }
  // Called in both modes. With Whole it gets a child of the root at depth 2 and splits it into the
  // same events that Fields should produce; with Fields it gets only a nested child at depth 3,
  // which arrives as a tree.
  Status element(Element&& e, std::size_t depth) override {
    if (depth == 2) {
      // The reference: what the tree has of each child.
      for (const Element& c : e.child_elements()) {
        if (c.has_child_elements())
          note_tree(c);
        else
          note_field(c.name, c.first_text());
      }
      note_end(e.name, e.has_child_elements(), e.first_text(), e.range);
    } else {
      note_tree(e);
    }
    return ok_status();
  }
  Status field(std::string_view name, std::optional<std::string_view> text, std::size_t depth) override {
    EXPECT_EQ(depth, 3u);
    note_field(name, text);
    return ok_status();
  }
  // Reached for the walked root in both modes, so leaving it out of the events hides no difference
  // between them.
  Status close(const ElementHead&, std::size_t, ByteRange, bool) override { return ok_status(); }
  Status close_fields(const ElementHead& head, std::size_t, ByteRange range, bool had,
                      std::optional<std::string_view> text) override {
    note_end(head.name, had, text, range);
    return ok_status();
  }

 private:
  // Keeps a missing text apart from an empty one: "field B none" against "field B=". A text of 1
  // in A gives "field A=1".
  void note_field(std::string_view name, std::optional<std::string_view> text) {
    std::string t = "field ";
    t.append(name);
    if (text) {
      t += '=';
      t.append(*text);
    } else {
      t += " none";
    }
    events.push_back(std::move(t));
  }
  // Writes the attributes of the top element, then for it and each descendant the name, the number
  // of children and the kind and text of every child that is not an element. A lost or reordered
  // text, comment or instruction thus changes the string.
  void note_tree(const Element& e) {
    std::string t = "tree " + e.name + " [" + std::to_string(e.range.begin) + "," + std::to_string(e.range.end) + ")";
    for (const Attribute& a : e.attributes) t += " @" + a.name + "=" + a.value;
    each_element(e, [&](const Element& x, const Element*) {
      t.append(" <").append(x.name).append(":").append(std::to_string(x.children.size()));
      for (const Node& n : x.children)
        if (n.kind != NodeKind::Element) t.append("|").append(std::to_string(static_cast<int>(n.kind))).append(n.text);
    });
    events.push_back(t);
  }
  void note_end(std::string_view name, bool had, std::optional<std::string_view> text, ByteRange range) {
    std::string t = "end ";
    t.append(name);
    t += had ? " with" : " without";
    if (text) {
      t += " text=";
      t.append(*text);
    } else {
      t += " no text";
    }
    t += " [" + std::to_string(range.begin) + "," + std::to_string(range.end) + ")";
    events.push_back(std::move(t));
  }
  bool as_fields_;
};

TEST(XmlCore, FieldsGiveWhatTheTreeHas) {
  const std::vector<std::string> texts = {
      // Plain fields, an empty one, a self-closing one with an attribute, a repeated name.
      "<r><o><A>1</A><B></B><C x=\"y\"/><A>2</A></o></r>",
      // Entities, character references, CDATA and text in pieces around them make one text.
      "<r><o><A>a &amp; b&#x41;<![CDATA[<c>]]>d</A></o></r>",
      // A comment or an instruction first, between texts or last.
      "<r><o><A><!--c-->x</A><B>x<!--c-->y</B><C>x<?p d?></C><D><?p?></D></o></r>",
      // Nested children, with attributes and text before, between and after their elements.
      "<r><o><N a=\"1\">t<M>1</M>u<L><K/></L></N><A>v</A><N/></o></r>",
      // A nested child after a comment, and elements of another namespace prefix.
      "<r><o><N><!--c--><M>1</M></N><p:A xmlns:p=\"u\">z</p:A></o></r>",
      // The element's own text: before its first child, none, only white space, or split by a comment.
      "<r><o>head<A>1</A>tail</o><o/><o>\n  </o><o>a<!--c-->b</o><o><!--c-->a</o></r>",
  };
  for (const std::string& text : texts) {
    FieldsWalker tree(false);
    ASSERT_TRUE(walk_document(text, tree).ok()) << text;
    // The first size feeds the text in one call; sizes 1 and 3 cut through tags, references and
    // CDATA markers, where pieces of a field's text must still be joined.
    for (std::size_t piece : {text.size(), std::size_t{1}, std::size_t{3}}) {
      FieldsWalker fields(true);
      Parser parser(fields);
      for (std::size_t pos = 0; pos < text.size(); pos += piece) ASSERT_TRUE(parser.feed(text.substr(pos, piece)).ok());
      ASSERT_TRUE(parser.finish().ok());
      EXPECT_EQ(fields.events, tree.events) << text << " in pieces of " << piece;
    }
  }
  // The limits hold inside fields too.
  ParseOptions shallow;
  shallow.max_depth = 3;
  FieldsWalker fields(true);
  // With r, o and A on levels 1 to 3, B would be level 4, and its tag begins after nine bytes, at
  // column 10. Depth is counted in a nested child too, although the walker is not asked about it.
  const Status deep = walk_document("<r><o><A><B/></A></o></r>", fields, shallow);
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().text(), "elements nested deeper than 3 levels at line 1, column 10");
}

}  // namespace
}  // namespace norvo::xml
