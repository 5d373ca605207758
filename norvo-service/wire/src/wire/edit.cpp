/*
 * Converts edits between JSON and the Edit type, whose operation is a variant. On the wire an edit
 * is one flat object: its own keys, `op` naming the operation, and the operation's fields beside
 * them. Reading takes the edit's keys, turns `op` into a variant index and reads the remaining
 * keys through that alternative's field table; writing goes the other way. `kEditOpNames` must
 * list the names in the order of the EditOp alternatives, because one index is used for both.
 */
#include "norvo/wire/edit.hpp"

#include <utility>

#include "edit_fields.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::wire {

namespace {

constexpr std::size_t kOpCount = std::variant_size_v<EditOp>;

// The operation named by `op`: one of the names, or an index below 13.
Result<std::size_t> read_op_index(const Json& op) {
  if (op.is_string()) {
    const std::string& text = op.get_ref<const std::string&>();
    for (std::size_t i = 0; i < kEditOpNames.size(); ++i)
      if (kEditOpNames[i] == text) return i;
    return Error(unknown_variant_text(text, std::span<const std::string_view>(kEditOpNames)));
  }
  // A Json integer may be held as signed or unsigned, so both are accepted. 5 selects alternative
  // 5, 13 gives the range error, and -1 skips this branch and is reported as a wrong type.
  if (op.is_number_unsigned() || (op.is_number_integer() && op.get<int64_t>() >= 0)) {
    const uint64_t index = op.is_number_unsigned() ? op.get<uint64_t>() : static_cast<uint64_t>(op.get<int64_t>());
    if (index < kOpCount) return static_cast<std::size_t>(index);
    return Error(json::invalid_value_message(json::found_unsigned(index), "variant index 0 <= i < 13"));
  }
  JsonValueView view(op);
  return view.invalid_type("variant identifier");
}

template <std::size_t I>
Result<EditOp> read_op_as(const Json& rest) {
  using Op = std::variant_alternative_t<I, EditOp>;
  auto op = read_wire_record<Op>(rest, JsonValueView::Copy::Buffered);
  if (!op) return op.take_error();
  // Built by position, not by type, so the alternative is exactly the one `op` selected.
  return EditOp(std::in_place_index<I>, std::move(*op));
}

// Turns the run-time index into a compile-time one through a table with one reader per
// alternative. `index` must be below `kOpCount`; `read_op_index` ensures that, and nothing is
// checked here.
template <std::size_t... I>
Result<EditOp> read_op(std::size_t index, const Json& rest, std::index_sequence<I...>) {
  using Reader = Result<EditOp> (*)(const Json&);
  static constexpr Reader kReaders[] = {&read_op_as<I>...};
  return kReaders[index](rest);
}

template <class T>
Status read_member(const Json& member, T& out) {
  auto value = read_wire_value<T>(member);
  if (!value) return value.take_error();
  out = std::move(*value);
  return ok_status();
}

}  // namespace

Result<Edit> deserialize_one_edit(const Json& value) {
  if (!value.is_object()) {
    JsonValueView view(value);
    return view.invalid_type("struct Edit");
  }
  Edit edit;
  // The edit's own keys, in key order, before anything of the operation.
  for (const auto& [key, member] : value.items()) {
    Status st = ok_status();
    if (key == "id")
      st = read_member(member, edit.id);
    else if (key == "enabled")
      st = read_member(member, edit.enabled);
    else if (key == "event")
      st = read_member(member, edit.event);
    else if (key == "note")
      st = read_member(member, edit.note);
    if (!st) return st.take_error();
  }
  const auto op = value.find("op");
  if (op == value.end()) return Error(json::missing_field_message("op"));
  auto index = read_op_index(*op);
  if (!index) return index.take_error();
  // Removes the edit's own keys so the operation's table sees just its own fields. The list must
  // match the branches above plus `op`, and no operation field may use one of these five names.
  const Json rest = buffered_part(value, {"id", "enabled", "event", "note", "op"});
  auto change = read_op(*index, rest, std::make_index_sequence<kOpCount>{});
  if (!change) return change.take_error();
  edit.op = std::move(*change);
  return edit;
}

Result<std::vector<Edit>> deserialize_edit(const Json& value) {
  // Comes before anything else walks the value, so the readers below work on bounded nesting.
  if (!json_depth_within(value)) return Error("recursion limit exceeded");
  if (!value.is_array()) {
    JsonValueView view(value);
    return view.invalid_type("a sequence");
  }
  std::vector<Edit> edits;
  edits.reserve(value.size());
  for (const Json& element : value) {
    auto edit = deserialize_one_edit(element);
    if (!edit) return edit.take_error();
    edits.push_back(std::move(*edit));
  }
  return edits;
}

Json edit_to_json(const Edit& edit) {
  Json o = Json::object();
  json_field_string(o, "id", edit.id);
  json_field_bool(o, "enabled", edit.enabled);
  json_field_opt_string(o, "event", edit.event);
  json_field_opt_string(o, "note", edit.note);
  json_field_string(o, "op", kEditOpNames[edit.op.index()]);
  // Adds the operation's fields to the same object, beside `op`, which is the flat form the reader
  // expects.
  std::visit([&o](const auto& op) { write_wire_fields(o, op); }, edit.op);
  return o;
}

Json edits_to_json(const std::vector<Edit>& edits) {
  Json list = Json::array();
  for (const Edit& e : edits) list.push_back(edit_to_json(e));
  return list;
}

void json_field_edits(Json& obj, const std::vector<Edit>& edits) {
  json_field_value(obj, "edits", edits_to_json(edits));
}

}  // namespace norvo::wire
