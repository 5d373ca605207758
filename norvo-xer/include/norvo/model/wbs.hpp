#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace norvo {

// One node of a project's WBS tree.
struct WbsNode {
  int64_t id = 0;
  int64_t project_id = 0;
  std::optional<int64_t> parent_id;  // none at the top of the tree
  std::string code;
  std::string name;
  int64_t seq = 0;
  bool is_project_node = false;
  // A project node's GUID is the one P6 XML, EPPM and the Integration API give as the project's.
  std::optional<std::string> guid = std::nullopt;
  bool operator==(const WbsNode&) const = default;
};

}  // namespace norvo
