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

std::vector<std::string> TextBounds::warnings() {
  std::lock_guard lock(mutex_);
  keep_first();
  std::vector<std::string> out;
  out.reserve(notes_.size() + 1);
  for (const Note& n : notes_) {
    std::string w;
    const TextPlace& p = n.place;
    switch (p.part) {
      case TextPlace::Part::Header:
        w = "ERMHDR value " + uint_text(p.field);
        break;
      case TextPlace::Part::TableName:
        w = "table " + uint_text(p.table + 1) + " name";
        break;
      case TextPlace::Part::FieldName:
        w = shown_name(p.table_name) + " field " + uint_text(p.field + 1) + " name";
        break;
      case TextPlace::Part::Value:
        w = shown_name(p.table_name) + " row " + uint_text(p.row + 1) + ", " + shown_name(p.field_name);
        break;
    }
    w += ": ";
    w += bounding_note(n.removed, n.cut_from, n.kept);
    out.push_back(std::move(w));
  }
  if (noted_ > notes_.size())
    out.push_back(uint_text(noted_ - notes_.size()) +
                  " more texts held control characters or were far longer than P6 allows, and were bounded alike");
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
  TextPlace place = place_;
  place.row = row.index();
  return bounds_.bounded(value, limit_, place, trim);
}

}  // namespace norvo::builder
