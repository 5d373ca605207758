#pragma once
// The short replies several handlers give.
#include "norvo/commands/call.hpp"

namespace norvo::commands::handlers {

// {"ok": true}: the operation was done and has nothing else to answer.
Json done_reply();

}  // namespace norvo::commands::handlers
