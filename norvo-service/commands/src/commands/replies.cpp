/*
 * Builds the fixed success reply from a one-field record whose default is true, leaving the JSON
 * form to the shared record writer.
 */
#include "replies.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {
namespace {

struct Done {
  bool ok = true;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

// This must be declared before done_reply, whose wire_json call uses it.
template <>
struct Record<commands::handlers::Done> {
  using T = commands::handlers::Done;
  static constexpr std::string_view name = "Done";
  static constexpr auto fields = std::make_tuple(wire::required("ok", &T::ok));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

Json done_reply() { return wire::wire_json(Done{}); }

}  // namespace norvo::commands::handlers
