#pragma once
// A walker that notes every call it has, with the texts, ranges and trees it is handed, so that two
// readings of one text can be compared call by call.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/xml/xml.hpp"

namespace norvo::xml_test {

// Appends every piece in turn (one string grown in place, never a chain of temporaries).
template <class... Pieces>
std::string joined(const Pieces&... pieces) {
  std::string out;
  (out.append(pieces), ...);
  return out;
}

inline std::string number(std::size_t n) { return std::to_string(n); }

inline void describe(const xml::Element& e, std::string& out) {
  out.append(joined("{", e.name, "@", number(e.range.begin), "-", number(e.range.end)));
  for (const auto& a : e.attributes) out.append(joined(" ", a.name, "=", a.value, ";"));
  for (const auto& n : e.children) {
    if (n.kind == xml::NodeKind::Element)
      describe(*n.element, out);
    else
      out.append(joined("[", number(static_cast<std::size_t>(n.kind)), n.text, "]"));
  }
  out.append("}");
}

inline std::string head_of(const xml::ElementHead& h) {
  std::string out = joined(h.name, "@", number(h.begin));
  for (const auto& a : h.attributes) out.append(joined(" ", a.name, "=", a.value, ";"));
  return out;
}

inline std::string range_of(std::size_t depth, xml::ByteRange r, bool had) {
  return joined("/", number(depth), ":", number(r.begin), "-", number(r.end), had ? "+" : "-");
}

// Takes each element as the second letter of its name says ("w" walked, "f" as fields, "s" skipped,
// "t" whole as a tree; any other from that byte and the depth), and notes every call; a name
// beginning "E" is refused.
class Recorder final : public xml::Walker {
 public:
  std::vector<std::string> events;
  Result<xml::Take> open(const xml::ElementHead& head, std::size_t depth) override {
    events.push_back(joined("<", head_of(head), "/", number(depth)));
    if (head.name[0] == 'E') return Error("refused");
    const std::string_view local = head.local_name();
    const unsigned char c = local.size() > 1 ? static_cast<unsigned char>(local[1]) : 0;
    switch (c) {
      case 'w':
        return xml::Take::Walk;
      case 'f':
        return xml::Take::Fields;
      case 's':
        return xml::Take::Skip;
      case 't':
        return xml::Take::Whole;
      default:
        return static_cast<xml::Take>((c + depth) % 4);
    }
  }
  Status element(xml::Element&& e, std::size_t depth) override {
    std::string d = joined("=", number(depth));
    describe(e, d);
    events.push_back(std::move(d));
    return ok_status();
  }
  Status close(const xml::ElementHead& head, std::size_t depth, xml::ByteRange r, bool had) override {
    events.push_back(joined(">", head_of(head), range_of(depth, r, had)));
    return ok_status();
  }
  Status field(std::string_view name, std::optional<std::string_view> text, std::size_t depth) override {
    std::string e = joined("~", name, number(depth));
    if (text) e.append("=").append(*text);
    events.push_back(std::move(e));
    return ok_status();
  }
  Status close_fields(const xml::ElementHead& head, std::size_t depth, xml::ByteRange r, bool had,
                      std::optional<std::string_view> text) override {
    std::string e = joined("]", head_of(head), range_of(depth, r, had));
    if (text) e.append("=").append(*text);
    events.push_back(std::move(e));
    return ok_status();
  }
};

}  // namespace norvo::xml_test
