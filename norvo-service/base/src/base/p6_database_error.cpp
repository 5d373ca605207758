/*
 * Uses the resolution's "reason" as the error when it is a string, and a fixed message in every
 * other case.
 */
#include "norvo/base/p6_database_error.hpp"

namespace norvo::base {

using nlohmann::json;

Error p6_database_missing_error(const json& resolution) {
  if (resolution.is_object()) {
    auto it = resolution.find("reason");
    if (it != resolution.end() && it->is_string()) return Error(it->get<std::string>());
  }
  return Error("no P6 database configured");
}

}  // namespace norvo::base
