#pragma once
// The native open and save dialogs offered to the page (window mode only).
#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::app {

class DialogService {
 public:
  virtual ~DialogService() = default;
  // {title?, multiple?, directory?, defaultPath?, filters?: [{name, extensions}]} -> path, list of paths
  // (multiple) or null when cancelled.
  virtual Result<nlohmann::json> open(const nlohmann::json& args) = 0;
  // {title?, defaultPath?, filters?} -> path or null when cancelled.
  virtual Result<nlohmann::json> save(const nlohmann::json& args) = 0;
};

}  // namespace norvo::app
