/*
 * Bounds texts in length and content before they are stored, and remembers what was changed.
 * Single texts and the strings inside JSON values take the same path: a quick check passes plain
 * ones, and the rest are bounded and noted with the place they came from. One object gathers the
 * notes of many calls, which are then added to a reply as warnings.
 */
#include "norvo/base/stored_texts.hpp"

#include "norvo/text/number.hpp"
#include "norvo/text/text_bounds.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::base {

namespace {

// A member's key as a note shows it: bounded like a code, so that a crafted key cannot make a note long.
std::string shown_key(std::string_view key) { return bound_text(key, 64).text; }

}  // namespace

// A plain text is still trimmed when asked, but trimming it leaves no note.
std::string StoredTexts::bounded(std::string_view text, std::size_t limit, std::string_view argument, bool trim) {
  if (plain_text(text, limit)) return std::string(trim ? trim_white_space(text) : text);
  BoundedText b = bound_text(text, limit, trim);
  if (b.changed()) note(argument, b.removed, b.cut_from, b.text.size());
  return std::move(b.text);
}

std::optional<std::string> StoredTexts::bounded_optional(const std::optional<std::string>& text, std::size_t limit,
                                                         std::string_view argument) {
  if (!text) return std::nullopt;
  return bounded(*text, limit, argument);
}

// Top-level members can have limits of their own, which hold for every string beneath them; a
// limit of 0 leaves the member untouched.
void StoredTexts::bound_json(nlohmann::json& value, std::string_view argument,
                             std::initializer_list<MemberLimit> limits) {
  std::string path(argument);
  if (!value.is_object()) {
    bound_value(value, path, kTextBytes);
    return;
  }
  for (auto& [key, member] : value.items()) {
    std::size_t limit = kTextBytes;
    for (const MemberLimit& m : limits)
      if (m.key == key) limit = m.limit;
    if (limit == 0) continue;
    const std::size_t at = path.size();
    path += '.';
    path += shown_key(key);
    bound_value(member, path, limit);
    // One path buffer serves the whole walk, so it is cut back after each member.
    path.resize(at);
  }
}

// Changes strings in place and leaves numbers, booleans and nulls alone. The path grows with the
// depth: the first entry of the list "notes" in "task" is noted as "task.notes[0]".
void StoredTexts::bound_value(nlohmann::json& value, std::string& path, std::size_t limit) {
  const std::size_t at = path.size();
  if (value.is_string()) {
    std::string& text = value.get_ref<std::string&>();
    if (!plain_text(text, limit)) text = bounded(text, limit, path);
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      path += '[';
      path += uint_text(i);
      path += ']';
      bound_value(value[i], path, limit);
      path.resize(at);
    }
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      path += '.';
      path += shown_key(key);
      bound_value(member, path, limit);
      path.resize(at);
    }
  }
}

void StoredTexts::note(std::string_view where, std::size_t removed, std::size_t cut_from, std::size_t kept) {
  // Counts every changed text, while the list below stops at its cap.
  ++noted_;
  if (notes_.size() < kListedBoundedTexts)
    notes_.push_back(std::string(where) + ": " + bounding_note(removed, cut_from, kept));
}

std::vector<std::string> StoredTexts::warnings() const {
  std::vector<std::string> out = notes_;
  // With 25 texts noted and 20 listed, the last line speaks of 5 more.
  if (noted_ > notes_.size())
    out.push_back(uint_text(noted_ - notes_.size()) +
                  " more texts held control characters or were too long, and were bounded alike");
  return out;
}

nlohmann::json StoredTexts::warnings_json() const {
  nlohmann::json list = nlohmann::json::array();
  for (std::string& w : warnings()) list.push_back(std::move(w));
  return list;
}

// A reply that is not an object cannot carry the member and stays as it is.
void add_stored_text_warnings(nlohmann::json& reply, const StoredTexts& texts) {
  if (!texts.empty() && reply.is_object()) reply["warnings"] = texts.warnings_json();
}

}  // namespace norvo::base
