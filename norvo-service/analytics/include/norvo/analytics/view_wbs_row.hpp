#pragma once
// One WBS node of a project as the schedule view and the scenario editor answer it: the record, its
// field table and the nodes of one project in the schedule's order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "norvo/model/schedule.hpp"
#include "norvo/wire/record_reading.hpp"

namespace norvo::analytics {

struct ViewWbsRow {
  int64_t id = 0;
  std::optional<int64_t> parent_id;
  std::string code;
  std::string name;
  int64_t seq = 0;
  bool is_project_node = false;
};

// The WBS nodes of the project, in the schedule's order.
std::vector<ViewWbsRow> view_wbs_rows(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::analytics

namespace norvo::records {

template <>
struct Record<analytics::ViewWbsRow> {
  using T = analytics::ViewWbsRow;
  static constexpr std::string_view name = "ViewWbsRow";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::optional("parentId", &T::parent_id),
                      wire::required("code", &T::code), wire::required("name", &T::name),
                      wire::required("seq", &T::seq), wire::required("isProjectNode", &T::is_project_node));
};

}  // namespace norvo::records
