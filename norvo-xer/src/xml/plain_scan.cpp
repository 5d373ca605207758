// A scanner for the plain form of XML that large exports are written in: elements with ASCII names,
// quoted attributes, text with the predefined entities and character references, and nothing else.
// It reads such text several times quicker than expat and drives the same walk state, so a walker
// sees the same calls. On anything outside that form, and on any fault, it gives up without a word:
// the text is then read by expat, which alone judges it and words its faults.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xml/xml.hpp"
#include "walk_state.hpp"

namespace norvo::xml {

namespace {

// What a byte is to the scanner.
enum Class : uint8_t {
  kPlain = 0,  // kept as it is in text and attribute values
  kSpace,      // space, tab or line feed: kept in text, white space in a tag
  kCR,         // a carriage return: a line end to normalise
  kLess,       // "<"
  kAmp,        // "&"
  kBracket,    // "]": plain unless it begins "]]>"
  kQuote,      // a quote that may end an attribute value
  kHigh,       // the first byte of a multi-byte character, checked as UTF-8
  kBad,        // a control byte XML does not allow
};

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> c{};
  for (int i = 0; i < 0x20; ++i) c[i] = kBad;
  for (int i = 0x80; i < 0x100; ++i) c[i] = kHigh;
  c['\t'] = kSpace;
  c['\n'] = kSpace;
  c[' '] = kSpace;
  c['\r'] = kCR;
  c['<'] = kLess;
  c['&'] = kAmp;
  c[']'] = kBracket;
  c['"'] = kQuote;
  c['\''] = kQuote;
  return c;
}
constexpr std::array<uint8_t, 256> kClasses = make_classes();

constexpr bool name_start(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

constexpr std::array<bool, 256> make_name_chars() {
  std::array<bool, 256> n{};
  for (int c = 0; c < 256; ++c)
    n[c] = name_start(static_cast<unsigned char>(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  return n;
}
// The bytes a name may go on with after its first (a ":" apart).
constexpr std::array<bool, 256> kNameChars = make_name_chars();
constexpr bool name_char(unsigned char c) { return kNameChars[c]; }
constexpr bool white(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

#if defined(__SSE2__)
// Sixteen bytes at once, as a mask with a bit set for each byte (lowest bit first) that a name goes
// on with (name_char).
unsigned name_bytes(__m128i v) {
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));  // a letter of either case as lower case
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
  const __m128i digit =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
  __m128i ok = _mm_or_si128(letter, digit);
  for (const char c : {'_', '-', '.'}) ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
  return static_cast<unsigned>(_mm_movemask_epi8(ok));
}
#endif

// Nothing the scanner takes has more attributes than this.
constexpr std::size_t kMostAttributes = 64;
// Nor a character reference more digits.
constexpr std::size_t kMostReferenceDigits = 8;

struct GiveUp {};

class Scanner {
 public:
  Scanner(std::string_view text, Walker& walker, const ParseOptions& options)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), walk_(walker, options) {
    // Views into the resolved values are taken while later ones are read: they never move.
    values_.reserve(kMostAttributes);
  }

  // The text as the content of an element of this name, whose tags are not in it.
  void run_content(std::string_view root) {
    const std::string_view none;
    for (std::size_t i = 0; i < root.size(); ++i) {
      const auto c = static_cast<unsigned char>(root[i]);
      if (i == 0 ? !name_start(c) : !name_char(c)) throw GiveUp{};
    }
    if (root.empty() || !walk_.start(root, std::span<const std::string_view>(&none, 0), 0)) throw GiveUp{};
    check();
    base_ = root.size() + 2;
    open_.push_back(root);
    elements();
    if (p_ != end_) throw GiveUp{};
    walk_.end(root, at(p_) + root.size() + 3);
    check();
  }

 private:
  std::size_t at(const char* q) const { return base_ + static_cast<std::size_t>(q - begin_); }

  // The elements and text of the content, up to the end of the text.
  void elements() {
    while (!open_.empty()) {
      text();
      if (p_ == end_) return;
      if (end_ - p_ < 2) throw GiveUp{};
      if (p_[1] == '/')
        end_tag();
      else
        start_tag();
    }
  }

  void check() const {
    if (walk_.error) throw GiveUp{};
  }

  // The byte loops run on a local pointer, stored back once: a store through p_ at every byte would
  // be kept, as the bytes read might be the pointer itself for all the compiler knows.
  void skip_white() {
    const char* q = p_;
    while (q != end_ && white(static_cast<unsigned char>(*q))) ++q;
    p_ = q;
  }

  // Past the bytes a name goes on with, from q.
  const char* name_rest(const char* q) const {
#if defined(__SSE2__)
    for (; end_ - q >= 16; q += 16) {
      const unsigned others = ~name_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))) & 0xFFFFu;
      if (others != 0) return q + __builtin_ctz(others);
    }
#endif
    while (q != end_ && name_char(static_cast<unsigned char>(*q))) ++q;
    return q;
  }

  // The first byte from q that a run of text stops at, or the end. Runs are short (a value, a line
  // end between two tags): byte by byte costs less than sixteen at a time.
  const char* text_run_end(const char* q) const {
    while (q != end_ && kClasses[static_cast<unsigned char>(*q)] <= kSpace) ++q;
    return q;
  }

  // The name at p_, which must begin here; p_ is left past it.
  std::string_view name() {
    const char* const from = p_;
    const char* q = p_;
    if (q == end_ || !name_start(static_cast<unsigned char>(*q))) throw GiveUp{};
    q = name_rest(q + 1);
    if (q != end_ && *q == ':') {
      // One prefix: the local part begins as a name does.
      ++q;
      if (q == end_ || !name_start(static_cast<unsigned char>(*q))) throw GiveUp{};
      q = name_rest(q + 1);
      if (q != end_ && *q == ':') throw GiveUp{};
    }
    p_ = q;
    return std::string_view(from, static_cast<std::size_t>(q - from));
  }

  // Past one well-formed UTF-8 character at p_ whose code point XML allows; gives up otherwise.
  void high() {
    const Utf8Step step = utf8_next(std::string_view(p_, static_cast<std::size_t>(end_ - p_)), 0);
    if (!step.valid || step.code_point == 0xFFFE || step.code_point == 0xFFFF) throw GiveUp{};
    p_ += step.length;
  }

  // The reference whose "&" is at p_, as the text it stands for; p_ is left past its ";".
  std::string_view reference() {
    ++p_;
    const char* semi = static_cast<const char*>(std::memchr(p_, ';', std::min<std::size_t>(end_ - p_, 12)));
    if (semi == nullptr) throw GiveUp{};
    const std::string_view ref(p_, static_cast<std::size_t>(semi - p_));
    p_ = semi + 1;
    if (ref == "lt") return "<";
    if (ref == "gt") return ">";
    if (ref == "amp") return "&";
    if (ref == "quot") return "\"";
    if (ref == "apos") return "'";
    if (ref.size() < 2 || ref[0] != '#') throw GiveUp{};
    const bool hex = ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > kMostReferenceDigits) throw GiveUp{};
    uint32_t code = 0;
    for (char d : digits) {
      const int v = hex ? hex_digit_value(d) : (d >= '0' && d <= '9' ? d - '0' : -1);
      if (v < 0) throw GiveUp{};
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed) throw GiveUp{};
    reference_.clear();
    append_utf8(reference_, code);
    return reference_;
  }

  // The character data up to the next "<", handed to the walk as it is read.
  void text() {
    const char* run = p_;
    auto flush = [&](const char* to) {
      if (to != run) walk_.document_characters(std::string_view(run, static_cast<std::size_t>(to - run)));
    };
    for (;;) {
      p_ = text_run_end(p_);
      if (p_ == end_) {
        if (open_.size() != 1) throw GiveUp{};
        flush(p_);
        check();
        return;
      }
      switch (kClasses[static_cast<unsigned char>(*p_)]) {
        case kLess:
          flush(p_);
          check();
          return;
        case kQuote:
          ++p_;
          break;
        case kBracket:
          if (end_ - p_ >= 3 && p_[1] == ']' && p_[2] == '>') throw GiveUp{};
          ++p_;
          break;
        case kHigh:
          high();
          break;
        case kCR:
          flush(p_);
          walk_.characters("\n");
          ++p_;
          if (p_ != end_ && *p_ == '\n') ++p_;
          run = p_;
          break;
        case kAmp: {
          flush(p_);
          walk_.characters(reference());
          run = p_;
          break;
        }
        default:
          throw GiveUp{};
      }
    }
  }

  // The quoted value at p_; p_ is left past its closing quote.
  std::string_view value(std::string& resolved) {
    if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) throw GiveUp{};
    const char quote = *p_++;
    const char* from = p_;
    bool plain = true;
    resolved.clear();
    for (;;) {
      if (p_ == end_) throw GiveUp{};
      const auto c = static_cast<unsigned char>(*p_);
      const uint8_t k = kClasses[c];
      if (c == static_cast<unsigned char>(quote)) break;
      if (k == kPlain || k == kBracket || k == kQuote || c == ' ') {
        if (!plain) resolved.push_back(static_cast<char>(c));
        ++p_;
      } else if (k == kHigh) {
        const char* q = p_;
        high();
        if (!plain) resolved.append(q, static_cast<std::size_t>(p_ - q));
      } else if (k == kAmp) {
        if (plain) resolved.assign(from, static_cast<std::size_t>(p_ - from));
        plain = false;
        resolved.append(reference());
      } else {
        throw GiveUp{};  // "<", a line end or a tab (normalised in values), a control byte
      }
    }
    const std::string_view out =
        plain ? std::string_view(from, static_cast<std::size_t>(p_ - from)) : std::string_view(resolved);
    ++p_;
    return out;
  }

  // The start tag whose "<" is at p_, and its end too when it is an empty-element tag.
  void start_tag() {
    const char* lt = p_;
    if (p_ == end_ || *p_ != '<') throw GiveUp{};
    ++p_;
    const std::string_view element = name();
    attributes_.clear();
    std::size_t count = 0;
    for (;;) {
      const char* before = p_;
      skip_white();
      if (p_ == end_) throw GiveUp{};
      if (*p_ == '>' || *p_ == '/') break;
      if (p_ == before || count == kMostAttributes) throw GiveUp{};
      const std::string_view attribute = name();
      for (std::size_t i = 0; i < attributes_.size(); i += 2)
        if (attributes_[i] == attribute) throw GiveUp{};
      skip_white();
      if (p_ == end_ || *p_ != '=') throw GiveUp{};
      ++p_;
      skip_white();
      if (values_.size() == count) values_.emplace_back();
      attributes_.push_back(attribute);
      attributes_.push_back(value(values_[count]));
      ++count;
    }
    bool empty = false;
    if (*p_ == '/') {
      if (end_ - p_ < 2 || p_[1] != '>') throw GiveUp{};
      empty = true;
      ++p_;
    }
    ++p_;
    if (!walk_.start(element, attributes_, at(lt))) throw GiveUp{};
    check();
    if (empty) {
      walk_.end(element, at(p_));
      check();
    } else {
      open_.push_back(element);
    }
  }

  // Whether the bytes at `at` begin with `name`, which they are known to be as long as; short names
  // are compared here, eight bytes at a time, rather than by a call.
  static bool same_bytes(const char* at, std::string_view name) {
    std::size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
      uint64_t a, b;
      std::memcpy(&a, at + i, 8);
      std::memcpy(&b, name.data() + i, 8);
      if (a != b) return false;
    }
    for (; i < name.size(); ++i)
      if (at[i] != name[i]) return false;
    return true;
  }

  // The end tag whose "</" is at p_: the open element's name, as its start tag gave it, and no more.
  void end_tag() {
    p_ += 2;
    const std::string_view element = open_.back();
    if (static_cast<std::size_t>(end_ - p_) <= element.size() || !same_bytes(p_, element)) throw GiveUp{};
    p_ += element.size();
    if (*p_ != '>') {
      if (!white(static_cast<unsigned char>(*p_))) throw GiveUp{};  // a longer name, or no end to it
      skip_white();
      if (p_ == end_ || *p_ != '>') throw GiveUp{};
    }
    if (open_.size() == 1) throw GiveUp{};
    ++p_;
    open_.pop_back();
    walk_.end(element, at(p_));
    check();
  }

  const char* begin_;
  std::size_t base_ = 0;  // where the text begins in the document
  const char* p_;
  const char* end_;
  detail::WalkState walk_;
  std::vector<std::string_view> open_;        // the names of the open elements, outermost first
  std::vector<std::string_view> attributes_;  // the start tag's, name, value, ...
  std::vector<std::string> values_;           // attribute values with references, resolved
  std::string reference_;                     // the text of the last reference read
};

}  // namespace

bool walk_plain_content(std::string_view content, std::string_view root, Walker& walker, const ParseOptions& options) {
  if (content.size() > options.max_input_bytes || 2 * root.size() + 5 > options.max_input_bytes - content.size())
    return false;
  try {
    Scanner(content, walker, options).run_content(root);
    return true;
  } catch (const GiveUp&) {
    return false;
  } catch (const std::exception&) {
    return false;  // out of memory, or a walker's own fault: expat's reading words it
  }
}

}  // namespace norvo::xml
