#pragma once
// The local wall clock as the store writes it.
#include <string>

namespace norvo::base {

// The current local time as "%Y-%m-%d %H:%M:%S".
std::string now_text();
// The current local time as "%Y-%m-%d %H:%M".
std::string now_minute_text();
// "Snapshot {local time as %Y-%m-%d %H:%M}".
std::string now_minute_label();

}  // namespace norvo::base
