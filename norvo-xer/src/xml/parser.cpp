// The expat parser behind norvo::xml::Parser: elements are built, walked or skipped as the walker
// decides, with the limits of ParseOptions.
#include <expat.h>

#include <exception>
#include <new>
#include <utility>

#include "norvo/text/number.hpp"
#include "norvo/xml/xml.hpp"
#include "walk_state.hpp"

namespace norvo::xml {

namespace {

// Pieces handed to expat at a time (its length parameter is an int).
constexpr std::size_t kFeedPiece = std::size_t{1} << 22;

}  // namespace

struct Parser::State {
  detail::WalkState walk;
  XML_Parser parser = nullptr;
  std::size_t fed = 0;
  bool finished = false;
  bool refers_outside = false;               // an external DTD or entity was named (and not read)
  std::vector<std::string_view> attributes;  // the start tag's, name, value, ...

  State(Walker& w, const ParseOptions& o) : walk(w, o) {}

  std::string position() const {
    return " at line " + uint_text(XML_GetCurrentLineNumber(parser)) + ", column " +
           uint_text(XML_GetCurrentColumnNumber(parser) + 1);
  }

  void fail(Error e) { walk.fail(std::move(e)); }
  void fail_here(std::string message) { fail(Error(message + position())); }

  std::size_t here() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)); }
  std::size_t past_here() const { return here() + static_cast<std::size_t>(XML_GetCurrentByteCount(parser)); }

  void start(const XML_Char* name, const XML_Char** atts) {
    attributes.clear();
    for (std::size_t i = 0; atts[i] != nullptr; ++i) attributes.emplace_back(atts[i]);
    if (!walk.start(name, attributes, here()))
      fail_here("elements nested deeper than " + uint_text(walk.options.max_depth) + " levels");
  }

  Status feed_expat(const char* data, std::size_t len, bool last) {
    if (XML_Parse(parser, data, static_cast<int>(len), last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR &&
        !walk.error) {
      walk.error = Error(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + position());
    }
    if (walk.error) return *walk.error;
    return ok_status();
  }
};

namespace {

// Every handler runs inside expat: nothing may be thrown through it, and nothing more is done once
// the parse has failed.
template <class Fn>
void guarded(void* data, Fn&& fn) {
  auto* st = static_cast<Parser::State*>(data);
  if (st->walk.error) return;
  try {
    fn(*st);
  } catch (const std::bad_alloc&) {
    st->fail(Error("out of memory while reading XML"));
  } catch (const std::exception& e) {
    st->fail(Error(e.what()));
  }
  if (st->walk.error) XML_StopParser(st->parser, XML_FALSE);
}

void on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  guarded(data, [&](Parser::State& st) { st.start(name, atts); });
}
void on_end(void* data, const XML_Char* name) {
  guarded(data, [&](Parser::State& st) { st.walk.end(name, st.past_here()); });
}
void on_characters(void* data, const XML_Char* s, int len) {
  guarded(data, [&](Parser::State& st) { st.walk.characters(std::string_view(s, static_cast<std::size_t>(len))); });
}
void on_comment(void* data, const XML_Char* text) {
  guarded(data, [&](Parser::State& st) { st.walk.add_node(NodeKind::Comment, text); });
}
void on_instruction(void* data, const XML_Char* target, const XML_Char* text) {
  guarded(data, [&](Parser::State& st) {
    std::string t = target;
    if (text && *text) {
      t += ' ';
      t += text;
    }
    st.walk.add_node(NodeKind::ProcessingInstruction, std::move(t));
  });
}
void on_doctype(void* data, const XML_Char*, const XML_Char* system_id, const XML_Char*, int) {
  guarded(data, [&](Parser::State& st) {
    if (st.walk.options.refuse_dtd) st.fail_here("document type declarations are not accepted here");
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
  if (st.walk.error) return *st.walk.error;
  if (st.finished) return Error("the XML text has already ended");
  const std::size_t cap = st.walk.options.max_input_bytes;
  if (text.size() > cap - std::min(st.fed, cap)) {
    st.walk.error = Error("the XML text is larger than the limit of " + uint_text(cap) + " bytes");
    return *st.walk.error;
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
  if (st.walk.error) return *st.walk.error;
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
