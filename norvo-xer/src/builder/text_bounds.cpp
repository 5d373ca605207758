#include "builder/text_bounds.hpp"

#include <algorithm>
#include <tuple>

#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::builder {
namespace {

// Names of tables and fields as the warnings show them: bounded like a code, so that a crafted name
// cannot make a warning long.
std::string shown_name(std::string_view name) { return bound_text(name, 64, false).text; }

// File order: the header, then each table's name, its field names and its rows.
auto order_key(const TextPlace& p) {
  const int header = p.part == TextPlace::Part::Header ? 0 : 1;
  const int part = p.part == TextPlace::Part::TableName ? 0 : p.part == TextPlace::Part::FieldName ? 1 : 2;
  return std::make_tuple(header, p.table, part, p.row, p.field);
}

}  // namespace

std::string TextBounds::bounded_slowly(std::string_view text, std::size_t limit, const TextPlace& place, bool trim) {
  BoundedText b = bound_text(text, limit, trim);
  if (b.removed == 0 && b.cut_from == 0) return std::move(b.text);
  std::lock_guard lock(mutex_);
  ++noted_;
  notes_.push_back(Note{place, b.removed, b.cut_from, b.text.size()});
  if (notes_.size() >= 2 * kListedBoundedTexts) keep_first();
  return std::move(b.text);
}

void TextBounds::keep_first() {
  std::sort(notes_.begin(), notes_.end(),
            [](const Note& a, const Note& b) { return order_key(a.place) < order_key(b.place); });
  if (notes_.size() > kListedBoundedTexts) notes_.resize(kListedBoundedTexts);
}

void TextBounds::note_made_equal(const TextPlace& first, const TextPlace& second) {
  std::lock_guard lock(mutex_);
  ++made_equal_;
  if (equal_.size() < kListedBoundedTexts) equal_.emplace_back(first, second);
}

std::string TextBounds::place_text(const TextPlace& p) const {
  switch (p.part) {
    case TextPlace::Part::Header:
      return "ERMHDR value " + uint_text(p.field);
    case TextPlace::Part::TableName:
      return "table " + uint_text(p.table + 1) + " name";
    case TextPlace::Part::FieldName:
      return shown_name(p.table_name) + " field " + uint_text(p.field + 1) + " name";
    case TextPlace::Part::Value:
      break;
  }
  // A row a connector wrote from another source's object is named as that source names it.
  if (p.table < file_.origins.size())
    if (std::optional<std::string> origin = file_.origins[p.table].place(p.row, p.field)) return std::move(*origin);
  return shown_name(p.table_name) + " row " + uint_text(p.row + 1) + ", " + shown_name(p.field_name);
}

std::vector<std::string> TextBounds::warnings() {
  std::lock_guard lock(mutex_);
  keep_first();
  std::vector<std::string> out;
  out.reserve(notes_.size() + equal_.size() + 2);
  for (const Note& n : notes_) {
    std::string w = place_text(n.place) + ": " + bounding_note(n.removed, n.cut_from, n.kept);
    // One field of a source's object may fill two tables (a P6 project's Id is also its WBS node's code).
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(std::move(w));
  }
  if (noted_ > notes_.size())
    out.push_back(uint_text(noted_ - notes_.size()) +
                  " more texts held control characters or were far longer than P6 allows, and were bounded alike");
  for (const auto& [first, second] : equal_)
    out.push_back(place_text(first) + " and " + place_text(second) +
                  ": two Activity IDs of one project became equal when bounded");
  if (made_equal_ > equal_.size())
    out.push_back(uint_text(made_equal_ - equal_.size()) +
                  " more pairs of Activity IDs of one project became equal when bounded");
  return out;
}

std::optional<std::string> TextColumn::trimmed(const XerRow& row) const {
  const std::string_view v = trim_white_space(column_.value(row));
  if (v.empty()) return std::nullopt;
  if (plain_text(v, limit_)) return std::string(v);
  std::string t = noted(v, row, true);
  if (t.empty()) return std::nullopt;
  return t;
}

std::string TextColumn::noted(std::string_view value, const XerRow& row, bool trim) const {
  bounded_.fetch_add(1, std::memory_order_relaxed);
  return bounds_.bounded(value, limit_, place(row.index()), trim);
}

}  // namespace norvo::builder
