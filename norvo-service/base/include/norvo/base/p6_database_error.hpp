#pragma once
// The error of a P6 database lookup that chose no database.
#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::base {

// The error for a P6 database resolution answer that chose no database: its `reason` when that
// is text, else "no P6 database configured".
Error p6_database_missing_error(const nlohmann::json& resolution);

}  // namespace norvo::base
