#pragma once
// The reply of a command that stored names or texts: its `warnings` say what bounding changed in them
// (norvo/base/stored_texts.hpp); a reply whose texts were stored as given has no such member.
#include <utility>

#include "norvo/base/stored_texts.hpp"
#include "norvo/wire/reply.hpp"

namespace norvo::commands::handlers {

inline wire::Reply with_stored_text_warnings(wire::Reply reply, const base::StoredTexts& texts) {
  if (!texts.empty()) reply.set_member("warnings", texts.warnings_json());
  return reply;
}

}  // namespace norvo::commands::handlers
