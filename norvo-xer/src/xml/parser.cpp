// The expat parser behind norvo::xml::Parser: elements are built, walked or skipped as the walker
// decides, with the limits of ParseOptions.
#include <expat.h>

#include <exception>
#include <new>
#include <utility>

#include "norvo/text/number.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::xml {

namespace {

// Pieces handed to expat at a time (its length parameter is an int).
constexpr std::size_t kFeedPiece = std::size_t{1} << 22;

// What the first child node of an element taken as fields is, so far.
enum class FirstNode : uint8_t { None, TextOpen, TextDone, Other };

struct Frame {
  ElementHead head;
  Take take = Take::Walk;
  bool had_child_elements = false;
  FirstNode first = FirstNode::None;  // Take::Fields only
  std::string first_text;             // Take::Fields only: its first node's text
};

// The field open inside an element taken as fields, read without a tree until something in it
// other than text (an element, a comment, an instruction) needs one. Its buffers are kept from one
// field to the next; its name is the one its end tag gives.
struct OpenField {
  bool open = false;
  bool has_text = false;
  std::vector<Attribute> attributes;
  std::size_t attribute_count = 0;
  std::string text;
  std::size_t begin = 0;

  void start(const XML_Char** atts, std::size_t at) {
    open = true;
    has_text = false;
    text.clear();
    begin = at;
    attribute_count = 0;
    for (std::size_t i = 0; atts[i] != nullptr; i += 2, ++attribute_count) {
      if (attribute_count == attributes.size()) attributes.emplace_back();
      attributes[attribute_count].name.assign(atts[i]);
      attributes[attribute_count].value.assign(atts[i + 1]);
    }
  }
};

std::vector<Attribute> attributes_of(const XML_Char** atts) {
  std::vector<Attribute> out;
  for (std::size_t i = 0; atts[i] != nullptr; i += 2) out.push_back(Attribute{atts[i], atts[i + 1]});
  return out;
}

}  // namespace

struct Parser::State {
  Walker& walker;
  ParseOptions options;
  XML_Parser parser = nullptr;
  std::optional<Error> error;
  std::size_t fed = 0;
  std::size_t depth = 0;
  bool finished = false;
  bool refers_outside = false;     // an external DTD or entity was named (and not read)
  std::vector<Frame> frames;       // the walked and skipped elements that are open
  std::size_t skip_nesting = 0;    // elements open inside the innermost skipped one
  std::unique_ptr<Element> whole;  // the element being built whole
  std::vector<Element*> building;  // the open elements of `whole`, outermost first
  OpenField field;                 // inside a Take::Fields element, when building is empty

  State(Walker& w, const ParseOptions& o) : walker(w), options(o) {}

  std::string position() const {
    return " at line " + uint_text(XML_GetCurrentLineNumber(parser)) + ", column " +
           uint_text(XML_GetCurrentColumnNumber(parser) + 1);
  }

  void fail(Error e) {
    if (error) return;
    error = std::move(e);
    XML_StopParser(parser, XML_FALSE);
  }
  void fail_here(std::string message) { fail(Error(message + position())); }

  std::size_t here() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)); }
  std::size_t past_here() const { return here() + static_cast<std::size_t>(XML_GetCurrentByteCount(parser)); }

  void start(const XML_Char* name, const XML_Char** atts) {
    if (++depth > options.max_depth) {
      fail_here("elements nested deeper than " + uint_text(options.max_depth) + " levels");
      return;
    }
    if (!frames.empty() && frames.back().take == Take::Skip) {
      if (skip_nesting == 0) frames.back().had_child_elements = true;
      ++skip_nesting;
      return;
    }
    if (building.empty() && field.open) field_to_tree();
    if (!building.empty()) {
      Node& node = building.back()->children.emplace_back();
      node.kind = NodeKind::Element;
      node.element = std::make_unique<Element>();
      node.element->name = name;
      node.element->attributes = attributes_of(atts);
      node.element->range.begin = here();
      building.push_back(node.element.get());
      return;
    }
    if (in_fields()) {
      Frame& frame = frames.back();
      frame.had_child_elements = true;
      end_first_text(frame);
      field.start(atts, here());
      return;
    }
    if (!frames.empty()) frames.back().had_child_elements = true;
    ElementHead head{name, attributes_of(atts), here()};
    auto take = walker.open(head, depth);
    if (!take) {
      fail(take.take_error());
      return;
    }
    if (*take == Take::Fields) {
      frames.push_back(Frame{std::move(head), Take::Fields, false, FirstNode::None, {}});
    } else if (*take == Take::Whole) {
      whole = std::make_unique<Element>();
      whole->name = std::move(head.name);
      whole->attributes = std::move(head.attributes);
      whole->range.begin = head.begin;
      building.push_back(whole.get());
    } else {
      frames.push_back(Frame{std::move(head), *take, false, FirstNode::None, {}});
    }
  }

  void end(const XML_Char* name) {
    const std::size_t at = depth--;
    if (skip_nesting > 0) {
      --skip_nesting;
      return;
    }
    if (!building.empty()) {
      building.back()->range.end = past_here();
      // A field built as a tree has its name from its end tag.
      if (building.size() == 1 && in_fields()) building.back()->name = name;
      building.pop_back();
      if (building.empty()) {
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
      const auto text = field.has_text ? std::optional<std::string_view>(field.text) : std::nullopt;
      if (auto s = walker.field(name, text, at); !s) fail(s.take_error());
      return;
    }
    Frame frame = std::move(frames.back());
    frames.pop_back();
    const ByteRange range{frame.head.begin, past_here()};
    Status s = ok_status();
    if (frame.take == Take::Fields) {
      const bool text_first = frame.first == FirstNode::TextOpen || frame.first == FirstNode::TextDone;
      s = walker.close_fields(frame.head, at, range, frame.had_child_elements,
                              text_first ? std::optional<std::string_view>(frame.first_text) : std::nullopt);
    } else {
      s = walker.close(frame.head, at, range, frame.had_child_elements);
    }
    if (!s) fail(s.take_error());
  }

  bool in_fields() const { return !frames.empty() && frames.back().take == Take::Fields; }

  static void end_first_text(Frame& frame) {
    if (frame.first == FirstNode::None) frame.first = FirstNode::Other;
    if (frame.first == FirstNode::TextOpen) frame.first = FirstNode::TextDone;
  }

  // The open field holds more than text: from here on it is built as a tree, its text so far first
  // (and its name once it ends).
  void field_to_tree() {
    whole = std::make_unique<Element>();
    whole->attributes.assign(field.attributes.begin(),
                             field.attributes.begin() + static_cast<std::ptrdiff_t>(field.attribute_count));
    whole->range.begin = field.begin;
    if (field.has_text) {
      Node& node = whole->children.emplace_back();
      node.kind = NodeKind::Text;
      node.text = field.text;
    }
    building.push_back(whole.get());
    field.open = false;
  }

  void characters(const XML_Char* s, int len) {
    if (skip_nesting > 0) return;
    if (building.empty()) {
      if (field.open) {
        field.text.append(s, static_cast<std::size_t>(len));
        field.has_text = true;
      } else if (in_fields()) {
        Frame& frame = frames.back();
        if (frame.first == FirstNode::None) frame.first = FirstNode::TextOpen;
        if (frame.first == FirstNode::TextOpen) frame.first_text.append(s, static_cast<std::size_t>(len));
      }
      return;
    }
    auto& children = building.back()->children;
    if (children.empty() || children.back().kind != NodeKind::Text) {
      children.emplace_back().kind = NodeKind::Text;
    }
    children.back().text.append(s, static_cast<std::size_t>(len));
  }

  void add_node(NodeKind kind, std::string text) {
    if (skip_nesting > 0) return;
    if (building.empty() && field.open) field_to_tree();
    if (building.empty()) {
      if (in_fields()) end_first_text(frames.back());
      return;
    }
    Node& node = building.back()->children.emplace_back();
    node.kind = kind;
    node.text = std::move(text);
  }

  Status feed_expat(const char* data, std::size_t len, bool last) {
    if (XML_Parse(parser, data, static_cast<int>(len), last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR && !error) {
      error = Error(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + position());
    }
    if (error) return *error;
    return ok_status();
  }
};

namespace {

// Every handler runs inside expat: nothing may be thrown through it, and nothing more is done once
// the parse has failed.
template <class Fn>
void guarded(void* data, Fn&& fn) {
  auto* st = static_cast<Parser::State*>(data);
  if (st->error) return;
  try {
    fn(*st);
  } catch (const std::bad_alloc&) {
    st->fail(Error("out of memory while reading XML"));
  } catch (const std::exception& e) {
    st->fail(Error(e.what()));
  }
}

void on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  guarded(data, [&](Parser::State& st) { st.start(name, atts); });
}
void on_end(void* data, const XML_Char* name) {
  guarded(data, [&](Parser::State& st) { st.end(name); });
}
void on_characters(void* data, const XML_Char* s, int len) {
  guarded(data, [&](Parser::State& st) { st.characters(s, len); });
}
void on_comment(void* data, const XML_Char* text) {
  guarded(data, [&](Parser::State& st) { st.add_node(NodeKind::Comment, text); });
}
void on_instruction(void* data, const XML_Char* target, const XML_Char* text) {
  guarded(data, [&](Parser::State& st) {
    std::string t = target;
    if (text && *text) {
      t += ' ';
      t += text;
    }
    st.add_node(NodeKind::ProcessingInstruction, std::move(t));
  });
}
void on_doctype(void* data, const XML_Char*, const XML_Char* system_id, const XML_Char*, int) {
  guarded(data, [&](Parser::State& st) {
    if (st.options.refuse_dtd) st.fail_here("document type declarations are not accepted here");
    if (system_id != nullptr) st.refers_outside = true;
  });
}
void on_entity_decl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char* system_id,
                    const XML_Char*, const XML_Char*) {
  guarded(data, [&](Parser::State& st) {
    if (system_id != nullptr) st.refers_outside = true;
  });
}
void on_skipped_entity(void* data, const XML_Char*, int) {
  guarded(data, [&](Parser::State& st) { st.refers_outside = true; });
}

}  // namespace

Status Walker::field(std::string_view, std::optional<std::string_view>, std::size_t) { return ok_status(); }

Status Walker::close_fields(const ElementHead& head, std::size_t depth, ByteRange range, bool had_child_elements,
                            std::optional<std::string_view>) {
  return close(head, depth, range, had_child_elements);
}

Parser::Parser(Walker& walker, const ParseOptions& options) : state_(std::make_unique<State>(walker, options)) {
  // The encoding is given: the document's own declaration does not change how the text is read.
  XML_Parser p = XML_ParserCreate("UTF-8");
  if (p == nullptr) throw std::bad_alloc();
  state_->parser = p;
  XML_SetUserData(p, state_.get());
  XML_SetElementHandler(p, on_start, on_end);
  XML_SetCharacterDataHandler(p, on_characters);
  XML_SetCommentHandler(p, on_comment);
  XML_SetProcessingInstructionHandler(p, on_instruction);
  XML_SetStartDoctypeDeclHandler(p, on_doctype);
  // These only note that the text names something outside itself; nothing is read for them.
  XML_SetEntityDeclHandler(p, on_entity_decl);
  XML_SetSkippedEntityHandler(p, on_skipped_entity);
  // No external entity handler is ever set, and parameter entities are never parsed, so nothing
  // outside the text is read. The amplification limits stay at expat's defaults.
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
}

Parser::~Parser() {
  if (state_ && state_->parser) XML_ParserFree(state_->parser);
}

Status Parser::feed(std::string_view text) {
  State& st = *state_;
  if (st.error) return *st.error;
  if (st.finished) return Error("the XML text has already ended");
  if (text.size() > st.options.max_input_bytes - std::min(st.fed, st.options.max_input_bytes)) {
    st.error = Error("the XML text is larger than the limit of " + uint_text(st.options.max_input_bytes) + " bytes");
    return *st.error;
  }
  st.fed += text.size();
  for (std::size_t pos = 0; pos < text.size(); pos += kFeedPiece) {
    const std::size_t len = std::min(kFeedPiece, text.size() - pos);
    if (auto s = st.feed_expat(text.data() + pos, len, false); !s) return s;
  }
  return ok_status();
}

Status Parser::finish() {
  State& st = *state_;
  if (st.error) return *st.error;
  if (st.finished) return ok_status();
  st.finished = true;
  return st.feed_expat(nullptr, 0, true);
}

bool Parser::refers_outside() const { return state_->refers_outside; }

Status walk_document(std::string_view text, Walker& walker, const ParseOptions& options) {
  Parser parser(walker, options);
  if (auto s = parser.feed(text); !s) return s;
  return parser.finish();
}

namespace {

// Takes the root whole.
class TreeWalker final : public Walker {
 public:
  std::optional<Element> root;
  Result<Take> open(const ElementHead&, std::size_t) override { return Take::Whole; }
  Status element(Element&& e, std::size_t) override {
    root = std::move(e);
    return ok_status();
  }
  Status close(const ElementHead&, std::size_t, ByteRange, bool) override { return ok_status(); }
};

}  // namespace

Result<Element> parse_document(std::string_view text, const ParseOptions& options) {
  TreeWalker walker;
  if (auto s = walk_document(text, walker, options); !s) return s.take_error();
  if (!walker.root) return Error("no element found");
  return std::move(*walker.root);
}

}  // namespace norvo::xml
