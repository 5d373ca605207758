// A command's body, from any bytes, taken as the page server takes it: its cost estimated as it arrives
// in pieces, then read with its long strings apart. Whatever comes, the body reads exactly when the
// parser reads it whole, into the same value; every string literal in it decodes exactly when the
// parser reads it, into the same text; the estimate does not depend on how the body was cut, and it is
// never below what the tree plainly holds.
//
// The first byte chooses where the first piece ends. In the rest, 0xFF followed by three bytes L, H, K
// repeats the last (L % 16) + 1 bytes made so far H * 256 + K more times (adding at most kMaxRepeat
// bytes, up to kMaxBody in all), so that short inputs reach the long strings that are read apart; a
// 0xFF with fewer bytes after it stands for itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "arguments_cost.hpp"
#include "arguments_reading.hpp"
#include "norvo/wire/json.hpp"

using namespace norvo::app;
using nlohmann::json;

namespace {

constexpr size_t kMaxBody = 256u << 10;                // room for three long strings
constexpr size_t kMaxRepeat = kLongText + (4u << 10);  // one long string and some
constexpr size_t kPiece = 64u << 10;                   // what the server receives at once, at most

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "command_arguments: %s\n", what);
  std::abort();
}

std::string expand(std::string_view in) {
  std::string out;
  for (size_t at = 0; at < in.size() && out.size() < kMaxBody;) {
    const auto c = static_cast<unsigned char>(in[at]);
    if (c != 0xFF || at + 4 > in.size()) {
      out.push_back(in[at++]);
      continue;
    }
    const size_t unit = std::min<size_t>(out.size(), static_cast<unsigned char>(in[at + 1]) % 16 + 1);
    const size_t times = static_cast<unsigned char>(in[at + 2]) * 256u + static_cast<unsigned char>(in[at + 3]);
    at += 4;
    if (unit == 0) continue;
    const std::string tail = out.substr(out.size() - unit);
    const size_t limit = std::min(kMaxBody, out.size() + kMaxRepeat);
    for (size_t k = 0; k < times && out.size() < limit; ++k) out += tail;
  }
  if (out.size() > kMaxBody) out.resize(kMaxBody);
  return out;
}

// What the tree holds at the least: each value's own object, each string's, array's and map's object,
// each member's name, and the characters of strings too long for the short-string room. The allocator's
// overhead, the map's links and an array's room to grow come on top.
uint64_t plain_tree_bytes(const json& root) {
  const auto text = [](const std::string& s) { return sizeof(std::string) + (s.size() > 15 ? s.size() + 1 : 0); };
  uint64_t bytes = 0;
  std::vector<const json*> pending{&root};
  while (!pending.empty()) {
    const json* v = pending.back();
    pending.pop_back();
    bytes += sizeof(json);
    if (v->is_string()) {
      bytes += text(v->get_ref<const std::string&>());
    } else if (v->is_array()) {
      bytes += sizeof(json::array_t);
      for (const json& e : *v) pending.push_back(&e);
    } else if (v->is_object()) {
      bytes += sizeof(json::object_t);
      for (const auto& [key, value] : v->items()) {
        bytes += text(key);
        pending.push_back(&value);
      }
    }
  }
  return bytes;
}

// The string literals of the text, as the lexer meets them, each once: their insides, without the quotes.
std::unordered_set<std::string_view> string_literals(std::string_view text) {
  std::unordered_set<std::string_view> found;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '"') continue;
    size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) break;
    found.insert(text.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

void check_literal(std::string_view inside) {
  std::string decoded;
  const std::string error = decode_json_text(inside, decoded);
  std::string quoted;
  quoted.reserve(inside.size() + 2);
  quoted.append("\"").append(inside).append("\"");
  const json parsed = json::parse(quoted, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    if (error.empty()) fail("a string literal the parser refuses was decoded");
    return;
  }
  if (!error.empty()) fail("a string literal the parser reads was refused");
  if (!parsed.is_string() || parsed.get_ref<const std::string&>() != decoded)
    fail("a string literal was decoded to another text than the parser's");
}

bool same_spans(const std::vector<TextSpan>& a, const std::vector<TextSpan>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TextSpan& x, const TextSpan& y) { return x.begin == y.begin && x.end == y.end; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body = expand(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (body.empty()) return 0;  // the server reads no arguments then

  // As the server receives it: the piece that came with the head, then pieces of the socket's.
  ArgumentsCost cost;
  const size_t first = body.size() * data[0] / 255;
  cost.feed(std::string_view(body).substr(0, first));
  for (size_t at = first; at < body.size(); at += kPiece) cost.feed(std::string_view(body).substr(at, kPiece));

  ArgumentsCost whole;
  whole.feed(body);
  if (whole.bytes() != cost.bytes()) fail("the estimate depends on where the body was cut");
  if (!same_spans(whole.long_texts(), cost.long_texts())) fail("the long strings depend on where the body was cut");
  size_t after = 0;
  for (const TextSpan& span : cost.long_texts()) {
    if (span.begin < after || span.end > body.size() || span.end - span.begin < kLongText + 2 ||
        body[span.begin] != '"' || body[span.end - 1] != '"')
      fail("a long string's span is not a long string literal of the body");
    after = span.end;
  }

  for (std::string_view inside : string_literals(body)) check_literal(inside);

  const auto expected = norvo::wire::parse_json_text(body);
  const auto read = read_arguments(body, cost.long_texts());
  if (read.ok() != expected.ok()) {
    std::fprintf(stderr, "read: %s\nparser: %s\n", read.ok() ? "ok" : read.error().text().c_str(),
                 expected.ok() ? "ok" : expected.error().text().c_str());
    fail(read.ok() ? "a body the parser refuses was read" : "a body the parser reads was refused");
  }
  if (!read.ok()) {
    if (read.error().text() == "the long strings of the text were not found where they were met")
      fail("the long strings were not where the estimate met them");
    return 0;
  }
  if (*read != *expected) fail("the body was read into another value than the parser's");
  if (cost.bytes() < plain_tree_bytes(*expected)) fail("the estimate is below what the tree holds");
  return 0;
}
