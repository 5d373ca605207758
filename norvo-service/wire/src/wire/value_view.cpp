/*
 * Reads an already parsed JSON tree through stream-like calls, one pending value at a time. next_
 * points at that value: a scalar read checks its kind, copies it out and clears next_, while
 * opening an array or object pushes a frame that remembers the position inside it. next_element
 * and next_key step through the innermost frame and close it when nothing is left. In an object
 * the order is next_key, then read_colon, then a read or skip of the value. The view keeps only
 * pointers into the tree, so the tree must outlive it and stay unchanged.
 */
#include "norvo/wire/value_view.hpp"

#include <limits>
#include <utility>

#include "norvo/wire/wire_error.hpp"

namespace norvo::wire {

namespace {
// Used both when nothing is pending and when a call does not fit the innermost open container.
constexpr std::string_view kNoValue = "expected value";
constexpr std::string_view kSingleKey = "map with a single key";
// begin_object compares its argument with this text, so a caller gets the one-member check only by
// passing exactly these words.
constexpr std::string_view kEnumExpected = "string or map";

// A number written as 5.0 is stored as a float and fails here, so the integer reads refuse it
// although its value is whole.
bool is_integer(const Json& v) { return v.is_number_integer(); }  // signed or unsigned form
}  // namespace

JsonValueView::JsonValueView(const Json& root, Copy copy, uint32_t nesting_limit)
    : copy_(copy), depth_left_(nesting_limit), next_(&root) {}

// After this nothing is pending until read_colon or next_element supplies the next value, so a
// second call in a row fails.
Result<const Json*> JsonValueView::take() {
  if (next_ == nullptr) return Error(std::string(kNoValue));
  const Json* v = next_;
  next_ = nullptr;
  return v;
}

Result<json::ValueKind> JsonValueView::peek_kind() {
  if (next_ == nullptr) return Error(std::string(kNoValue));
  switch (next_->type()) {
    case Json::value_t::null:
      return json::ValueKind::Null;
    case Json::value_t::boolean:
      return json::ValueKind::Bool;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return json::ValueKind::Number;
    case Json::value_t::string:
      return json::ValueKind::String;
    case Json::value_t::array:
      return json::ValueKind::Array;
    case Json::value_t::object:
      return json::ValueKind::Object;
    // Binary and discarded values end up here.
    default:
      break;
  }
  return Error(std::string(kNoValue));
}

// With nothing pending this answers false instead of failing, and leaves it to the read that
// follows to report the missing value.
Result<bool> JsonValueView::try_null() {
  if (next_ != nullptr && next_->is_null()) {
    next_ = nullptr;
    return true;
  }
  return false;
}

// Handles the missing value itself, which lets the readers test "nothing pending" and "wrong kind"
// in one condition. The text is built before next_ is cleared because it describes the value next_
// points at.
Error JsonValueView::invalid_type(std::string_view expected) {
  if (next_ == nullptr) return Error(std::string(kNoValue));
  Error e = wire::invalid_type(*next_, expected);
  if (!next_->is_structured()) next_ = nullptr;  // a scalar is consumed with its error, a container left
  return e;
}

Result<std::string> JsonValueView::read_string() {
  if (next_ == nullptr || !next_->is_string()) return invalid_type(json::kExpectString);
  std::string out = next_->get<std::string>();
  next_ = nullptr;
  return out;
}

Result<bool> JsonValueView::read_bool() {
  if (next_ == nullptr || !next_->is_boolean()) return invalid_type(json::kExpectBool);
  const bool out = next_->get<bool>();
  next_ = nullptr;
  return out;
}

Result<int64_t> JsonValueView::read_i64() {
  if (next_ == nullptr || !is_integer(*next_)) return invalid_type(json::kExpectI64);
  const Json& v = *next_;
  // The unsigned test comes first because a negative number fetched as uint64_t would wrap to a
  // huge one. 9223372036854775808, one above the int64_t maximum, is an invalid value here, not an
  // invalid type.
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    Error e = invalid_value(v, json::kExpectI64);
    next_ = nullptr;
    return e;
  }
  const int64_t out = v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
  next_ = nullptr;
  return out;
}

Result<uint64_t> JsonValueView::read_u64() {
  if (next_ == nullptr || !is_integer(*next_)) return invalid_type(json::kExpectU64);
  const Json& v = *next_;
  // Only the signed form can hold a negative number, so -1 is refused here and the cast below
  // cannot wrap.
  if (!v.is_number_unsigned() && v.get<int64_t>() < 0) {
    Error e = invalid_value(v, json::kExpectU64);
    next_ = nullptr;
    return e;
  }
  const uint64_t out = v.is_number_unsigned() ? v.get<uint64_t>() : static_cast<uint64_t>(v.get<int64_t>());
  next_ = nullptr;
  return out;
}

Result<uint16_t> JsonValueView::read_u16() {
  if (next_ == nullptr || !is_integer(*next_)) return invalid_type(json::kExpectU16);
  const Json& v = *next_;
  // The range is tested at full width before narrowing: 65535 passes, while 65536 and -60 fail
  // instead of wrapping to another port of the uint16_t range.
  const bool in_range =
      v.is_number_unsigned() ? v.get<uint64_t>() <= 65535u : (v.get<int64_t>() >= 0 && v.get<int64_t>() <= 65535);
  if (!in_range) {
    Error e = invalid_value(v, json::kExpectU16);
    next_ = nullptr;
    return e;
  }
  const auto out =
      static_cast<uint16_t>(v.is_number_unsigned() ? v.get<uint64_t>() : static_cast<uint64_t>(v.get<int64_t>()));
  next_ = nullptr;
  return out;
}

// Integers are accepted as well. Above 2^53 they may round: 9007199254740993 becomes
// 9007199254740992.
Result<double> JsonValueView::read_f64() {
  if (next_ == nullptr || !next_->is_number()) return invalid_type(json::kExpectF64);
  const Json& v = *next_;
  double out = 0;
  if (v.is_number_float())
    out = v.get<double>();
  else if (v.is_number_unsigned())
    out = static_cast<double>(v.get<uint64_t>());
  else
    out = static_cast<double>(v.get<int64_t>());
  next_ = nullptr;
  return out;
}

// Undoes enter. Popping destroys the frame, so a caller's reference to frames_.back() is dead once
// this returns.
void JsonValueView::leave() {
  frames_.pop_back();
  ++depth_left_;
  next_ = nullptr;
}

Status JsonValueView::enter(const Json& container) {
  // A limit of n allows n - 1 open containers: with 3, two nested ones open and the third is
  // refused. The refusal comes before any state changes, so the container stays pending.
  if (depth_left_ <= 1) return Error("recursion limit exceeded");
  --depth_left_;
  Frame f{&container, 0, {}};
  // Only objects have a member iterator to set; arrays are stepped by index alone.
  if (container.is_object()) f.member = container.get_ref<const Json::object_t&>().begin();
  frames_.push_back(f);
  next_ = nullptr;
  return ok_status();
}

Status JsonValueView::begin_array(std::string_view expected) {
  if (next_ == nullptr || !next_->is_array()) return invalid_type(expected);
  return enter(*next_);
}

// When the elements run out this closes the array itself, so end_array must not follow a result of
// more == false.
Status JsonValueView::next_element(bool& more) {
  if (frames_.empty() || !frames_.back().container->is_array()) return Error(std::string(kNoValue));
  Frame& f = frames_.back();
  if (f.index < f.container->size()) {
    next_ = &(*f.container)[f.index++];
    more = true;
    return ok_status();
  }
  leave();
  more = false;
  return ok_status();
}

// For a reader that stops after a fixed number of elements without asking for the end. Closing
// fails if elements are left over, and the frame then stays open.
Status JsonValueView::end_array() {
  if (frames_.empty() || !frames_.back().container->is_array()) return Error(std::string(kNoValue));
  const Frame& f = frames_.back();
  const std::size_t length = f.container->size();
  if (f.index < length) {
    // index is the number of elements handed out. For [480,1020,0] read as a pair, the buffered
    // text is "invalid length 3, expected 2 elements in sequence"; the other mode says "fewer
    // elements in array".
    if (copy_ == Copy::Buffered) {
      const std::string expected =
          f.index == 1 ? std::string("1 element in sequence") : std::to_string(f.index) + " elements in sequence";
      return invalid_length(length, expected);
    }
    return invalid_length(length, "fewer elements in array");
  }
  leave();
  return ok_status();
}

Status JsonValueView::begin_object(std::string_view expected) {
  if (next_ == nullptr || !next_->is_object()) return invalid_type(expected);
  // An enumeration (the only reader that expects "string or map") takes an object of one member only.
  if (expected == kEnumExpected && next_->size() != 1) return invalid_value(*next_, kSingleKey);
  return enter(*next_);
}

Status JsonValueView::next_key(bool& more, std::string& key) {
  if (frames_.empty() || !frames_.back().container->is_object()) return Error(std::string(kNoValue));
  Frame& f = frames_.back();
  const auto& members = f.container->get_ref<const Json::object_t&>();
  if (f.member != members.end()) {
    key = f.member->first;
    // The value is set aside, not made pending, so a value read before read_colon fails. At the
    // end of the members the object is closed, as next_element does for arrays.
    member_value_ = &f.member->second;
    ++f.member;
    ++f.index;
    more = true;
    return ok_status();
  }
  leave();
  more = false;
  return ok_status();
}

Status JsonValueView::read_colon() {
  if (member_value_ == nullptr) return Error(std::string(kNoValue));
  next_ = member_value_;
  // Cleared so that a second call without a new key fails instead of offering the same value
  // twice.
  member_value_ = nullptr;
  return ok_status();
}

Status JsonValueView::end_single_key_object() {
  if (frames_.empty() || !frames_.back().container->is_object()) return Error(std::string(kNoValue));
  const Frame& f = frames_.back();
  // Looks at the object's total size, not at how far it was read, so it also catches an object
  // that begin_object let through under another expected text.
  if (f.container->size() != 1) return invalid_value(*f.container, kSingleKey);
  leave();
  return ok_status();
}

// Drops a whole subtree in one step, since only the pointer is cleared; nothing is walked and the
// depth count does not change.
Status JsonValueView::skip_value() {
  auto v = take();
  if (!v) return v.take_error();
  return ok_status();
}

Error JsonValueView::fail(std::string_view message) const { return Error(std::string(message)); }
Error JsonValueView::fail_peek(std::string_view message) { return Error(std::string(message)); }

}  // namespace norvo::wire
