#pragma once
// The JSON text of the launch record: all 18 keys, always present, in the record's order.
#include <string>

#include <nlohmann/json.hpp>

#include "norvo/p6/launch.hpp"

namespace norvo::app {

nlohmann::ordered_json launch_record_json(const p6::LaunchContext& ctx);

}  // namespace norvo::app
