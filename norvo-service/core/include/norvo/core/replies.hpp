#pragma once
// The short replies several handlers of the core and the commands give.
#include <nlohmann/json.hpp>

namespace norvo::core {

// {"ok": true}: the operation was done and has nothing else to answer.
nlohmann::json done_reply();

}  // namespace norvo::core
