#pragma once
// What applying one enabled edit did: its report or the reason it failed, and the Activity IDs it
// changed.
#include <string>
#include <vector>

#include "norvo/wire/json.hpp"
#include "norvo/wire/reply_out.hpp"

namespace norvo::wire {

struct EditOutcome {
  std::string id;
  bool ok = false;
  std::string message;
  std::vector<std::string> affected;  // empty when the edit failed
  bool operator==(const EditOutcome&) const = default;
};

// {"affected", "id", "message", "ok"}.
Json edit_outcomes_to_json(const std::vector<EditOutcome>& outcomes);
void write_edit_outcomes(ReplyOut& out, const std::vector<EditOutcome>& outcomes);  // the same as text

}  // namespace norvo::wire
