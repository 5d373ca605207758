#pragma once
// What a walk keeps between the events of a document, whoever reads its text: the elements being
// walked, skipped or built, and the field open inside an element taken as fields. The expat parser
// and the plain scanner both drive it, so a walker sees the same calls from either.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/xml/xml.hpp"

namespace norvo::xml::detail {

// What the first child node of an element taken as fields is, so far.
enum class FirstNode : uint8_t { None, TextOpen, TextDone, Other };

struct Frame {
  ElementHead head;
  Take take = Take::Walk;
  bool had_child_elements = false;
  FirstNode first = FirstNode::None;  // Take::Fields only
  std::string first_text;             // Take::Fields only: its first node's text
};

// An element's attributes as they are read: name, value, name, value, ...
using AttributeViews = std::span<const std::string_view>;

// The field open inside an element taken as fields, read without a tree until something in it
// other than text (an element, a comment, an instruction) needs one. Its buffers are kept from one
// field to the next; its name is the one its end tag gives.
struct OpenField {
  bool open = false;
  bool has_text = false;
  bool borrowed = false;  // `value` is the document's own bytes, not `text`
  std::vector<Attribute> attributes;
  std::size_t attribute_count = 0;
  std::string text;
  std::string_view value;  // the text so far
  std::size_t begin = 0;

  void start(AttributeViews atts, std::size_t at);
};

struct WalkState {
  Walker& walker;
  ParseOptions options;
  std::optional<Error> error;
  std::size_t depth = 0;
  std::vector<Frame> frames;       // the walked and skipped elements that are open
  std::size_t skip_nesting = 0;    // elements open inside the innermost skipped one
  std::unique_ptr<Element> whole;  // the element being built whole
  std::vector<Element*> building;  // the open elements of `whole`, outermost first
  OpenField field;                 // inside a Take::Fields element, when building is empty

  WalkState(Walker& w, const ParseOptions& o) : walker(w), options(o) {}

  // The first error is kept; later ones are dropped.
  void fail(Error e) {
    if (!error) error = std::move(e);
  }

  // An element starts at byte `begin`; false, with nothing done, when it is nested deeper than the
  // limit (the caller reports that, where it is).
  bool start(std::string_view name, AttributeViews atts, std::size_t begin);
  // The element open at `depth` ends just before byte `past_end`.
  void end(std::string_view name, std::size_t past_end);
  void characters(std::string_view text);
  // Text that is a part of the document itself, valid until the walk ends: a field's only text is
  // handed on without a copy.
  void document_characters(std::string_view text);
  void add_node(NodeKind kind, std::string text);

 private:
  bool in_fields() const { return !frames.empty() && frames.back().take == Take::Fields; }
  static void end_first_text(Frame& frame);
  void field_to_tree();
};

}  // namespace norvo::xml::detail
