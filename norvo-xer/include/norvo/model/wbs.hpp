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
  bool operator==(const WbsNode&) const = default;
};

}  // namespace norvo
