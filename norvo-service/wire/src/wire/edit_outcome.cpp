/*
 * Turns the outcomes of edits into reply JSON, as a tree or written directly, with one field table
 * behind both.
 */
#include "norvo/wire/edit_outcome.hpp"

#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

template <>
struct norvo::records::Record<norvo::wire::EditOutcome> {
  using T = norvo::wire::EditOutcome;
  static constexpr std::string_view name = "EditOutcome";
  // All four entries are required, so a failed edit and a successful one are described by the same
  // keys.
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required("ok", &T::ok),
                      wire::required("message", &T::message), wire::required("affected", &T::affected));
};

namespace norvo::wire {

Json edit_outcomes_to_json(const std::vector<EditOutcome>& outcomes) { return wire_json(outcomes); }

void write_edit_outcomes(ReplyOut& out, const std::vector<EditOutcome>& outcomes) { write_reply(out, outcomes); }

}  // namespace norvo::wire
