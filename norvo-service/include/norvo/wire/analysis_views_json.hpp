#pragma once
// Reply forms of schedule_view, activity_detail and compare_versions.
#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/compare_result.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::wire {

// The project record under the key `project`, in its model form.
void json_field_project(Json& obj, const Project& project);
// A constraint object (kind, date, p6Code) or null under the key.
void json_field_constraint(Json& obj, std::string_view key, const std::optional<Constraint>& constraint);

Json schedule_view_to_json(const analytics::ScheduleView& view);
Json activity_detail_to_json(const analytics::ActivityDetail& detail);
Json compare_result_to_json(const analytics::CompareResult& result);

}  // namespace norvo::wire
