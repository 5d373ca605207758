// Looking into built elements.
#include <cstring>

#include "norvo/xml/xml.hpp"

namespace norvo::xml {

std::string_view local_name_of(std::string_view qualified_name) {
  // Most names have no prefix: one quick look forward settles that.
  if (qualified_name.empty() || std::memchr(qualified_name.data(), ':', qualified_name.size()) == nullptr)
    return qualified_name;
  // The last colon counts, so "a:b:c" gives "c".
  const std::size_t colon = qualified_name.rfind(':');
  return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

// Looks at direct children only, and the first match wins.
const Element* Element::child(std::string_view local) const {
  for (const Element& e : child_elements())
    if (e.local_name() == local) return &e;
  return nullptr;
}

bool Element::has_child_elements() const {
  for (const Node& n : children)
    if (n.kind == NodeKind::Element) return true;
  return false;
}

// Only the first node counts: text after a child element or comment gives nullopt. The view points
// into that node's text.
std::optional<std::string_view> Element::first_text() const {
  if (children.empty() || children.front().kind != NodeKind::Text) return std::nullopt;
  return std::string_view(children.front().text);
}

// The name is compared whole, prefix included; nullopt means absent, while an empty value gives an
// empty view.
std::optional<std::string_view> Element::attribute(std::string_view attribute_name) const {
  for (const Attribute& a : attributes)
    if (a.name == attribute_name) return std::string_view(a.value);
  return std::nullopt;
}

namespace {

void each_element_in(const Element& e, const Element* parent,
                     const std::function<void(const Element&, const Element*)>& f) {
  // An element is handed to f before its children, and the recursion goes as deep as the tree.
  f(e, parent);
  for (const Element& c : e.child_elements()) each_element_in(c, &e, f);
}

}  // namespace

void each_element(const Element& root, const std::function<void(const Element&, const Element*)>& f) {
  each_element_in(root, nullptr, f);
}

// Searches depth first, starting with the root itself, so a match deep inside an earlier child
// wins over a later direct child.
const Element* first_named(const Element& root, std::string_view local) {
  if (root.local_name() == local) return &root;
  for (const Element& c : root.child_elements())
    if (const Element* hit = first_named(c, local)) return hit;
  return nullptr;
}

}  // namespace norvo::xml
