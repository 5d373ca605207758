#pragma once
// The XML core: expat behind one small interface. A document is read either whole, as a tree of
// elements, or walked one element at a time, where the caller decides for each element whether it is
// built whole, walked into or skipped, so a large document never has to be held as a tree. A text in
// the plain form large exports are written in may be walked by a quicker scanner of that form, which
// makes the same calls and leaves any other text to expat.
//
// Safe parsing, always: no external entity and no external DTD subset is ever loaded (there is no
// external-entity handler and parameter-entity parsing is off), expat's protection against entity
// amplification ("billion laughs") stays at its defaults, the input has a size cap and elements a
// nesting cap, and a document type declaration can be refused altogether. The text handed in must be
// UTF-8: the encoding a document declares is overridden.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/result.hpp"

namespace norvo::xml {

struct ParseOptions {
  // The most bytes of text a document may have.
  std::size_t max_input_bytes = std::size_t{1} << 30;
  // The deepest nesting of elements; the root element is at depth 1. Trees are freed recursively, so
  // this bounds the stack a tree needs as well.
  std::size_t max_depth = 256;
  // Whether a document type declaration makes the document fail ("document type declarations are not
  // accepted here"). When accepted, the entities declared in its internal subset are expanded.
  bool refuse_dtd = false;
};

// Where an element lies in the text: from the "<" of its start tag to just past its end tag.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const ByteRange&) const = default;
};

struct Attribute {
  std::string name;  // as written, with any prefix
  std::string value;
  bool operator==(const Attribute&) const = default;
};

// The part of a qualified name after its last ":" (the whole name when there is none).
std::string_view local_name_of(std::string_view qualified_name);

struct Element;

enum class NodeKind : uint8_t { Element, Text, Comment, ProcessingInstruction };

// One child node. Text is character data with entities, character references and CDATA sections
// resolved; adjacent character data is one node. A processing instruction's text is its target, a
// blank and its data.
struct Node {
  NodeKind kind = NodeKind::Text;
  std::string text;                  // Text, Comment, ProcessingInstruction
  std::unique_ptr<Element> element;  // Element (never null then)
};

struct Element {
  std::string name;  // as written, with any prefix
  std::vector<Attribute> attributes;
  std::vector<Node> children;  // in document order
  ByteRange range;

  std::string_view local_name() const { return local_name_of(name); }
  // The first child element with this exact local name.
  const Element* child(std::string_view local) const;
  bool has_child_elements() const;
  // The text of the first child node when that node is text; none otherwise.
  std::optional<std::string_view> first_text() const;
  // The value of the first attribute with this exact name as written.
  std::optional<std::string_view> attribute(std::string_view name) const;

  // The child elements in order, as a range.
  class ChildElements;
  ChildElements child_elements() const;
};

class Element::ChildElements {
 public:
  class iterator {
   public:
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Node* at, const Node* end) : at_(at), end_(end) { skip(); }
    const Element& operator*() const { return *at_->element; }
    const Element* operator->() const { return at_->element.get(); }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    bool operator==(const iterator& o) const { return at_ == o.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->kind != NodeKind::Element) ++at_;
    }
    const Node* at_ = nullptr;
    const Node* end_ = nullptr;
  };
  ChildElements(const Node* begin, const Node* end) : begin_(begin), end_(end) {}
  iterator begin() const { return iterator(begin_, end_); }
  iterator end() const { return iterator(end_, end_); }

 private:
  const Node* begin_;
  const Node* end_;
};

inline Element::ChildElements Element::child_elements() const {
  return ChildElements(children.data(), children.data() + children.size());
}

// Calls `f` with every element of the tree under `root` in document order, the root first, and with
// the element it lies in (none for the root).
void each_element(const Element& root, const std::function<void(const Element&, const Element*)>& f);
// The first element of the tree under `root` in document order, the root included, with this exact
// local name; none when no element has it.
const Element* first_named(const Element& root, std::string_view local);

// The start of an element being walked or skipped: its name, attributes and where it begins.
struct ElementHead {
  std::string name;
  std::vector<Attribute> attributes;
  std::size_t begin = 0;
  std::string_view local_name() const { return local_name_of(name); }
};

// What becomes of an element that opens inside one being walked.
enum class Take : uint8_t {
  Whole,  // built with all it holds and handed to Walker::element once it closes
  Walk,   // its child elements are offered one by one; its own text is dropped
  Skip,   // read for well-formedness only; nothing of it is kept
  // Its child elements are handed over as fields, without building a tree: a child that holds no
  // element goes to Walker::field with its text; a child that holds elements is built whole and
  // goes to Walker::element. When it closes, Walker::close_fields has its own first text.
  Fields,
};

// Receives a walked document. Depth 1 is the root element, which is offered like any other.
class Walker {
 public:
  virtual ~Walker() = default;
  // An element opens directly inside a walked one (or is the root).
  virtual Result<Take> open(const ElementHead& head, std::size_t depth) = 0;
  // An element taken whole has closed.
  virtual Status element(Element&& element, std::size_t depth) = 0;
  // An element walked or skipped has closed; `had_child_elements` says whether it held any element.
  virtual Status close(const ElementHead& head, std::size_t depth, ByteRange range, bool had_child_elements) = 0;

  // A child without child elements of an element taken as fields has closed: its name as written and
  // the text of its first child node when that node is text (what Element::first_text gives).
  virtual Status field(std::string_view name, std::optional<std::string_view> text, std::size_t depth);
  // An element taken as fields has closed; `first_text` is what Element::first_text would give for it.
  virtual Status close_fields(const ElementHead& head, std::size_t depth, ByteRange range, bool had_child_elements,
                              std::optional<std::string_view> first_text);
};

// Parses text given in pieces (their concatenation is the document). A walker's error, a fault in
// the text or a broken limit ends the parse: every later call gives the same error. The error's
// message describes the fault and, for a fault in the text, names its line and column
// ("mismatched tag at line 3, column 5").
class Parser {
 public:
  Parser(Walker& walker, const ParseOptions& options = {});
  ~Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // The next piece of text.
  Status feed(std::string_view text);
  // The end of the text: fails when the document is incomplete.
  Status finish();
  // Whether the text so far names a DTD or an entity outside itself (an external subset, an external
  // entity declared or referred to). Such things are never read; their text is missing from the tree.
  bool refers_outside() const;

  struct State;  // the parse under way, kept in the implementation

 private:
  std::unique_ptr<State> state_;
};

// Walks a whole text.
Status walk_document(std::string_view text, Walker& walker, const ParseOptions& options = {});

// Walks the text "<root>" + content + "</root>", without joining it, when the content is written in the
// plain form of XML that large exports use: several times quicker than walk_document and with the same
// calls. The form: elements with ASCII names (at most one ":"), quoted attribute values, text with the
// five predefined entities and character references, and line ends as XML reads them; `root` is a plain
// name without attributes, and the content never closes it. True when the text was read so and the
// walker took every call; false on anything else (a comment, an instruction, CDATA, any "<!", a name or
// a character outside that form, a fault, a broken limit, a walker's error). Then the walker has seen
// part of the text, and the text is for walk_document with a fresh walker: it alone judges a text and
// words its faults.
bool walk_plain_content(std::string_view content, std::string_view root, Walker& walker,
                        const ParseOptions& options = {});

// A whole text as the tree of its root element.
Result<Element> parse_document(std::string_view text, const ParseOptions& options = {});

}  // namespace norvo::xml
