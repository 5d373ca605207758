// Any text: the XML core never crashes or hangs, a tree holds together (ranges inside the text and
// inside their parent, texts valid UTF-8), and a walk fed in two pieces sees what the whole text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/text/unicode.hpp"
#include "norvo/xml/xml.hpp"

namespace {

// Each element needs a non-empty range inside the bounds given, and passes its own range down as
// the bounds of its children. The recursion is as deep as the tree, which the parse options limit.
void check(const norvo::xml::Element& e, std::size_t begin, std::size_t end) {
  if (e.range.begin < begin || e.range.end > end || e.range.begin >= e.range.end) std::abort();
  if (!norvo::is_valid_utf8(e.name)) std::abort();
  for (const auto& a : e.attributes)
    if (!norvo::is_valid_utf8(a.value)) std::abort();
  for (const auto& n : e.children) {
    if (n.kind == norvo::xml::NodeKind::Element) {
      check(*n.element, e.range.begin, e.range.end);
    } else if (!norvo::is_valid_utf8(n.text)) {
      std::abort();
    }
  }
}

// Takes elements whole, walks, skips or reads them as fields by the first letter of their name, and notes
// what it sees.
class Recorder final : public norvo::xml::Walker {
 public:
  // The log of calls in order. The first character of an entry tells which callback wrote it, so
  // two walks can be compared as lists of strings.
  std::vector<std::string> events;
  norvo::Result<norvo::xml::Take> open(const norvo::xml::ElementHead& head, std::size_t) override {
    events.push_back("<" + head.name);
    const unsigned char c = head.name.empty() ? 0 : static_cast<unsigned char>(head.name[0]);
    // The choice depends on the name alone, so both walks of the same text decide alike. The
    // remainder covers four values: "a" is 97 and gives 1, "d" is 100 and gives 0.
    return static_cast<norvo::xml::Take>(c % 4);
  }
  norvo::Status element(norvo::xml::Element&& e, std::size_t depth) override {
    // Only name, depth, range and number of children are noted, so a difference in the content of
    // a child does not show in the log.
    events.push_back("=" + e.name + std::to_string(depth) + ":" + std::to_string(e.range.begin) + "-" +
                     std::to_string(e.range.end) + "/" + std::to_string(e.children.size()));
    return norvo::ok_status();
  }
  norvo::Status close(const norvo::xml::ElementHead& head, std::size_t depth, norvo::xml::ByteRange r,
                      bool had) override {
    events.push_back(">" + head.name + std::to_string(depth) + ":" + std::to_string(r.begin) + "-" +
                     std::to_string(r.end) + (had ? "+" : "-"));
    return norvo::ok_status();
  }
  norvo::Status field(std::string_view name, std::optional<std::string_view> text, std::size_t depth) override {
    if (!norvo::is_valid_utf8(name) || (text && !norvo::is_valid_utf8(*text))) std::abort();
    std::string e = "~";
    e.append(name).append(std::to_string(depth));
    // Missing text and empty text stay distinct: "~a2" against "~a2=". Appending copies the
    // characters, so the log does not depend on the views passed in.
    if (text) e.append("=").append(*text);
    events.push_back(std::move(e));
    return norvo::ok_status();
  }
  norvo::Status close_fields(const norvo::xml::ElementHead& head, std::size_t depth, norvo::xml::ByteRange r, bool had,
                             std::optional<std::string_view> text) override {
    // Range and flag are logged as in close, with the element's own text added if there is any.
    std::string e =
        "]" + head.name + std::to_string(depth) + ":" + std::to_string(r.begin) + "-" + std::to_string(r.end);
    e += had ? "+" : "-";
    if (text) e.append("=").append(*text);
    events.push_back(std::move(e));
    return norvo::ok_status();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  norvo::xml::ParseOptions options;
  options.max_depth = 64;
  options.refuse_dtd = size > 0 && data[0] == '!';
  auto tree = norvo::xml::parse_document(text, options);
  // The root is checked against the whole input.
  if (tree.ok()) check(*tree, 0, size);

  Recorder whole;
  const norvo::Status w = norvo::xml::walk_document(text, whole, options);
  // Building a tree and walking must accept the same texts under the same options.
  if (w.ok() != tree.ok()) std::abort();
  Recorder pieces;
  norvo::xml::Parser parser(pieces, options);
  // The modulus size + 1 allows every cut from 0 to size, so either piece may be empty. With 10
  // bytes ending in ">" (62), the cut is 62 % 11 = 7. It can fall inside a tag or a multi-byte
  // character.
  const std::size_t cut = size == 0 ? 0 : data[size - 1] % (size + 1);
  norvo::Status p = parser.feed(text.substr(0, cut));
  if (p.ok()) p = parser.feed(text.substr(cut));
  // Each step runs only if the one before succeeded; finish tells the parser that no more text
  // follows.
  if (p.ok()) p = parser.finish();
  if (p.ok() != w.ok()) std::abort();
  // Events are compared only for accepted texts; for refused ones the two walks need only agree
  // that they fail.
  if (w.ok() && pieces.events != whole.events) std::abort();
  return 0;
}
