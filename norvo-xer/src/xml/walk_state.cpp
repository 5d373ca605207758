// The events of a walked document turned into the walker's calls.
#include "walk_state.hpp"

#include <utility>

namespace norvo::xml::detail {

namespace {

std::vector<Attribute> attributes_of(AttributeViews atts) {
  std::vector<Attribute> out;
  out.reserve(atts.size() / 2);
  for (std::size_t i = 0; i + 1 < atts.size(); i += 2)
    out.push_back(Attribute{std::string(atts[i]), std::string(atts[i + 1])});
  return out;
}

}  // namespace

void OpenField::start(AttributeViews atts, std::size_t at) {
  open = true;
  has_text = false;
  borrowed = false;
  text.clear();
  value = {};
  begin = at;
  attribute_count = 0;
  // The vector only grows, so its strings keep their buffers, and attribute_count says how many
  // entries are live: after a field with three attributes, one with a single attribute leaves size
  // 3 and count 1.
  for (std::size_t i = 0; i + 1 < atts.size(); i += 2, ++attribute_count) {
    if (attribute_count == attributes.size()) attributes.emplace_back();
    attributes[attribute_count].name.assign(atts[i]);
    attributes[attribute_count].value.assign(atts[i + 1]);
  }
}

// The order of the tests decides who takes the element: a skipped ancestor, then the tree being
// built, then the open Take::Fields element, and only then the walker through open().
bool WalkState::start(std::string_view name, AttributeViews atts, std::size_t begin) {
  if (depth >= options.max_depth) return false;
  ++depth;
  if (!frames.empty() && frames.back().take == Take::Skip) {
    // Only a direct child counts here; at a skip_nesting above 0 the element belongs to a deeper
    // one.
    if (skip_nesting == 0) frames.back().had_child_elements = true;
    ++skip_nesting;
    return true;
  }
  // This must come before the test of `building`, so that the new element lands as a child inside
  // the field's tree.
  if (building.empty() && field.open) field_to_tree();
  if (!building.empty()) {
    Node& node = building.back()->children.emplace_back();
    node.kind = NodeKind::Element;
    node.element = std::make_unique<Element>();
    node.element->name = name;
    node.element->attributes = attributes_of(atts);
    node.element->range.begin = begin;
    // The pointer stays good when `children` grows: the nodes move, but each Element has its own
    // allocation.
    building.push_back(node.element.get());
    return true;
  }
  if (in_fields()) {
    Frame& frame = frames.back();
    frame.had_child_elements = true;
    end_first_text(frame);
    field.start(atts, begin);
    return true;
  }
  if (!frames.empty()) frames.back().had_child_elements = true;
  ElementHead head{std::string(name), attributes_of(atts), begin};
  auto take = walker.open(head, depth);
  // The depth is already counted but no frame is pushed, so the walk must stop on `error`: the
  // matching end() would otherwise pop the parent's frame.
  if (!take) {
    fail(take.take_error());
    return true;
  }
  if (*take == Take::Whole) {
    whole = std::make_unique<Element>();
    whole->name = std::move(head.name);
    whole->attributes = std::move(head.attributes);
    whole->range.begin = head.begin;
    building.push_back(whole.get());
  } else {
    frames.push_back(Frame{std::move(head), *take, false, FirstNode::None, {}});
  }
  return true;
}

void WalkState::end(std::string_view name, std::size_t past_end) {
  // The depth the element was opened with: the outermost one ends with `at` 1 and leaves depth 0.
  const std::size_t at = depth--;
  // Only elements inside the skipped one stop here. Its own end comes with skip_nesting at 0 and
  // goes on to close() below.
  if (skip_nesting > 0) {
    --skip_nesting;
    return;
  }
  if (!building.empty()) {
    building.back()->range.end = past_end;
    // A field built as a tree has its name from its end tag.
    if (building.size() == 1 && in_fields()) building.back()->name = name;
    building.pop_back();
    if (building.empty()) {
      // A field that became a tree only because of a comment has no child elements and still goes
      // to field(); one with a nested element goes to element().
      Element done = std::move(*whole);
      whole.reset();
      // Inside an element taken as fields, a tree is built only for a field that needed one.
      Status s = in_fields() && !done.has_child_elements() ? walker.field(done.name, done.first_text(), at)
                                                           : walker.element(std::move(done), at);
      if (!s) fail(s.take_error());
    }
    return;
  }
  if (field.open) {
    field.open = false;
    // A field that got no text hands on nullopt rather than an empty view. Text that is not
    // borrowed lies in field.text, which the next field clears.
    const auto text = field.has_text ? std::optional<std::string_view>(field.value) : std::nullopt;
    if (auto s = walker.field(name, text, at); !s) fail(s.take_error());
    return;
  }
  Frame frame = std::move(frames.back());
  frames.pop_back();
  const ByteRange range{frame.head.begin, past_end};
  Status s = ok_status();
  if (frame.take == Take::Fields) {
    // Text followed by an element ends as TextDone and is passed on; an element followed by text
    // ends as Other, and the text is not.
    const bool text_first = frame.first == FirstNode::TextOpen || frame.first == FirstNode::TextDone;
    s = walker.close_fields(frame.head, at, range, frame.had_child_elements,
                            text_first ? std::optional<std::string_view>(frame.first_text) : std::nullopt);
  } else {
    s = walker.close(frame.head, at, range, frame.had_child_elements);
  }
  if (!s) fail(s.take_error());
}

// TextDone and Other are final, so in text, element, text only the first piece is kept.
void WalkState::end_first_text(Frame& frame) {
  if (frame.first == FirstNode::None) frame.first = FirstNode::Other;
  if (frame.first == FirstNode::TextOpen) frame.first = FirstNode::TextDone;
}

// The open field holds more than text: from here on it is built as a tree, its text so far first
// (and its name once it ends).
void WalkState::field_to_tree() {
  whole = std::make_unique<Element>();
  // Entries past attribute_count are left over from earlier fields and must not be copied.
  whole->attributes.assign(field.attributes.begin(),
                           field.attributes.begin() + static_cast<std::ptrdiff_t>(field.attribute_count));
  whole->range.begin = field.begin;
  if (field.has_text) {
    Node& node = whole->children.emplace_back();
    node.kind = NodeKind::Text;
    node.text = field.value;
  }
  building.push_back(whole.get());
  field.open = false;
}

void WalkState::characters(std::string_view s) {
  if (skip_nesting > 0) return;
  if (building.empty()) {
    if (field.open) {
      // Borrowed bytes are copied before anything is appended. For "a&amp;b", "a" is borrowed, "&"
      // makes the text "a&", and "b" arrives here too as has_text is set. `value` is taken again
      // after each append, which may move the buffer.
      if (field.borrowed) field.text.assign(field.value);
      field.borrowed = false;
      field.text.append(s);
      field.value = field.text;
      field.has_text = true;
    } else if (in_fields()) {
      Frame& frame = frames.back();
      if (frame.first == FirstNode::None) frame.first = FirstNode::TextOpen;
      if (frame.first == FirstNode::TextOpen) frame.first_text.append(s);
    }
    return;
  }
  auto& children = building.back()->children;
  // Pieces that follow one another join into one text node; any other node between them starts a
  // new one.
  if (children.empty() || children.back().kind != NodeKind::Text) children.emplace_back().kind = NodeKind::Text;
  children.back().text.append(s);
}

void WalkState::document_characters(std::string_view s) {
  if (skip_nesting == 0 && building.empty() && field.open && !field.has_text) {
    field.value = s;
    field.borrowed = true;
    field.has_text = true;
    return;
  }
  characters(s);
}

void WalkState::add_node(NodeKind kind, std::string text) {
  if (skip_nesting > 0) return;
  // Turning the field into a tree first makes `building` non-empty, so the node is kept after the
  // field's earlier text. Outside a tree the node is dropped, though it still ends the first text
  // of a Take::Fields element.
  if (building.empty() && field.open) field_to_tree();
  if (building.empty()) {
    if (in_fields()) end_first_text(frames.back());
    return;
  }
  Node& node = building.back()->children.emplace_back();
  node.kind = kind;
  node.text = std::move(text);
}

}  // namespace norvo::xml::detail
