/*
 * Builds the plain success reply, an object whose ok member is true, either as a JSON value or as
 * a written wire reply. The Record specialization must come before both functions, which serialise
 * Done through it.
 */
#include "norvo/core/replies.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {
namespace {

struct Done {
  bool ok = true;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::Done> {
  using T = core::Done;
  static constexpr std::string_view name = "Done";
  static constexpr auto fields = std::make_tuple(wire::required("ok", &T::ok));
};

}  // namespace norvo::records

namespace norvo::core {

nlohmann::json done_reply() { return wire::wire_json(Done{}); }

wire::Reply written_done_reply() { return wire::record_reply(Done{}); }

}  // namespace norvo::core
