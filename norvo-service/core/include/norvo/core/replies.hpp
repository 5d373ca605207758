#pragma once
// The short replies several handlers of the core and the commands give.
#include <nlohmann/json.hpp>

#include "norvo/wire/reply.hpp"

namespace norvo::core {

// {"ok": true}: the operation was done and has nothing else to answer.
nlohmann::json done_reply();
// The same reply written as text.
wire::Reply written_done_reply();

}  // namespace norvo::core
