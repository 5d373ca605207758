// Drives the payload JSON reader over arbitrary bytes: a skip of any depth, a typed walk bounded by the
// nesting limit, and round trips of every string and number it reads through the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "norvo/json/reader.hpp"
#include "norvo/json/writer.hpp"
#include "norvo/model/record_engine.hpp"
#include "norvo/text/datetime_text.hpp"

namespace {

using norvo::Status;
using norvo::json::JsonTextReader;
using norvo::json::ValueKind;

// Aborting makes a broken rule count as a crash for the fuzzer, and unlike assert it also works in
// builds with NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

// The choice of typed read per value comes from a selector byte, so the fuzzer reaches every read.
Status walk(JsonTextReader& r, uint8_t selector) {
  auto kind = r.peek_kind();
  if (!kind) return kind.take_error();
  // Remainders 0 to 2 force a typed read and 3 a skip, whatever kind the value has, so reads that
  // do not fit the value are tried too. Remainders 4 to 8 go on to the read that matches the kind.
  switch (selector % 9) {
    case 0: {
      auto v = r.read_i64();
      if (!v) return v.take_error();
      std::string out;
      norvo::json::write_json_int(out, *v);
      JsonTextReader back(out);
      auto again = back.read_i64();
      check(again.ok() && *again == *v);
      return norvo::ok_status();
    }
    case 1: {
      auto v = r.read_u16();
      if (!v) return v.take_error();
      return norvo::ok_status();
    }
    case 2: {
      auto v = norvo::records::read_value<std::optional<norvo::LocalDateTime>>(r);
      if (!v) return v.take_error();
      // A null is read as an empty optional and has nothing to write back. The double dereference
      // goes through the result and then the optional.
      if (*v) {
        auto again = norvo::parse_payload_datetime(norvo::payload_datetime_text(**v));
        check(again.ok() && *again == **v);
      }
      return norvo::ok_status();
    }
    case 3:
      return r.skip_value();
    default:
      break;
  }
  switch (*kind) {
    case ValueKind::Null: {
      auto v = r.try_null();
      if (!v) return v.take_error();
      return norvo::ok_status();
    }
    case ValueKind::Bool: {
      auto v = r.read_bool();
      if (!v) return v.take_error();
      return norvo::ok_status();
    }
    case ValueKind::Number: {
      auto v = r.read_f64();
      if (!v) return v.take_error();
      std::string out;
      norvo::json::write_json_number(out, *v);
      JsonTextReader back(out);
      auto again = back.read_f64();
      // The comparison takes 0 and -0 as equal, so a lost sign of zero is not noticed here.
      check(again.ok() && *again == *v);
      return norvo::ok_status();
    }
    case ValueKind::String: {
      auto v = r.read_string();
      if (!v) return v.take_error();
      std::string out;
      norvo::json::write_json_string(out, *v);
      JsonTextReader back(out);
      auto again = back.read_string();
      // The finish call also proves that the writer left nothing after the closing quote.
      check(again.ok() && *again == *v && back.finish().ok());
      return norvo::ok_status();
    }
    case ValueKind::Array: {
      if (auto st = r.begin_array(); !st) return st;
      // The counter wraps to 0 after 255 elements, which is harmless since it only varies the
      // selector; next_element ends the loop. With selector 4, element 0 gets 124 (remainder 7,
      // read by kind) and element 2 gets 126 (remainder 0, read as an integer).
      for (uint8_t i = 0;; ++i) {
        bool more = false;
        if (auto st = r.next_element(more); !st) return st;
        if (!more) return norvo::ok_status();
        if (auto st = walk(r, static_cast<uint8_t>(selector * 31 + i)); !st) return st;
      }
    }
    case ValueKind::Object: {
      if (auto st = r.begin_object(); !st) return st;
      std::string key;
      for (;;) {
        bool more = false;
        if (auto st = r.next_key(more, key); !st) return st;
        if (!more) return norvo::ok_status();
        if (auto st = r.read_colon(); !st) return st;
        // The first byte of the key picks the read for its value: "c" is 99, remainder 0, so an
        // integer is read. An empty key has no first byte and passes the selector on.
        const uint8_t next = key.empty() ? selector : static_cast<uint8_t>(key[0]);
        if (auto st = walk(r, next); !st) return st;
      }
    }
  }
  return norvo::ok_status();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Skipping accepts exactly the well-formed texts, at any depth.
  JsonTextReader skipper(text);
  // The skip result is the yardstick for the walks below, and finish is part of it because text
  // after the value also makes the input malformed.
  auto skipped = skipper.skip_value();
  const bool well_formed = skipped.ok() && skipper.finish().ok();
  if (!skipped.ok()) check(skipped.error().message.find(" at line ") != std::string::npos);

  // A typed walk, under a small nesting limit so deep texts also hit the limit.
  for (uint32_t limit : {128u, 4u}) {
    JsonTextReader r(text, limit);
    // The first input byte serves both as text and as selector; "{" is 123, remainder 6, so an
    // object is walked by kind.
    auto st = walk(r, size ? data[0] : 0);
    if (st) st = r.finish();
    // This holds in one direction only: a walk that succeeds proves the text well-formed, but a
    // well-formed text may still fail a typed read or the nesting limit. Such an error must name
    // its line.
    if (st)
      check(well_formed);
    else
      check(st.error().message.find(" at line ") != std::string::npos);
  }

  auto dt = norvo::parse_payload_datetime(text);
  if (dt) {
    // A date and time that was accepted must survive being written and read again.
    auto again = norvo::parse_payload_datetime(norvo::payload_datetime_text(*dt));
    check(again.ok() && *again == *dt);
  }
  (void)norvo::parse_date(text);
  return 0;
}
