#pragma once
// `JsonValueView`: a `norvo::json::ValueSource` over an already-parsed command value, so that the record
// readers written for the stored payload read command arguments with the same rules and texts.
//
// Particulars of a parsed value:
//  * An object's members are visited in ascending byte order of their keys (the value's own order), so
//    when two members are bad the one whose key sorts first decides the error.
//  * A number keeps the form it was parsed in: 5 is an integer, 5.0 and 1e3 floating points.
//  * Messages carry no position.
//  * Leaving an array that still holds elements (`end_array`, used for a record's array form and for
//    fixed-length lists) fails with "invalid length {full length}, expected fewer elements in array";
//    a view made for a buffered copy says "expected {read} elements in sequence" instead
//    ("1 element in sequence").
//  * An enumeration given as an object must hold exactly one member: any other object fails at
//    `begin_object` / `end_single_key_object` with "invalid value: map, expected map with a single key".
//
// The view borrows the value, which must outlive it and must not change while it is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/json/value_source.hpp"
#include "norvo/text/result.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

class JsonValueView {
 public:
  enum class Copy : uint8_t { Direct, Buffered };

  explicit JsonValueView(const Json& root, Copy copy = Copy::Direct, uint32_t nesting_limit = kMaxJsonDepth + 1);

  // The value that the next read takes, or nullptr when none is pending.
  const Json* peek() const { return next_; }

  // --- ValueSource ---
  Result<json::ValueKind> peek_kind();
  Result<bool> try_null();
  Result<std::string> read_string();
  Result<bool> read_bool();
  Result<int64_t> read_i64();
  Result<uint64_t> read_u64();
  Result<uint16_t> read_u16();
  Result<double> read_f64();
  Error invalid_type(std::string_view expected);
  Status begin_array(std::string_view expected = "a sequence");
  Status next_element(bool& more);
  Status end_array();
  Status begin_object(std::string_view expected = "a map");
  Status next_key(bool& more, std::string& key);
  Status read_colon();
  Status end_single_key_object();
  Status skip_value();
  Error fail(std::string_view message) const;
  Error fail_peek(std::string_view message);

 private:
  struct Frame {
    const Json* container;
    std::size_t index;  // the next element or member to visit
    Json::object_t::const_iterator member;
  };
  Result<const Json*> take();  // the pending value, which is consumed
  Status enter(const Json& container);
  void leave();  // the innermost container, which has ended

  Copy copy_;
  uint32_t depth_left_;
  const Json* next_;
  const Json* member_value_ = nullptr;  // the value behind the last key, until read_colon
  std::vector<Frame> frames_;
};

static_assert(json::ValueSource<JsonValueView>);

}  // namespace norvo::wire
