#pragma once
// Reply forms of schedule_view and activity_detail (compare_versions: wire/compare_json.hpp).
#include <string>

#include "norvo/analytics/activity_detail.hpp"
#include "norvo/analytics/schedule_view.hpp"
#include "norvo/wire/json.hpp"

namespace norvo::analytics {

using wire::Json;

// As a tree: kept for the tests, which check the text written below against it (the service writes only the text).
Json schedule_view_to_json(const ScheduleView& view);
Json activity_detail_to_json(const ActivityDetail& detail);

// The same replies written as their compact text, without the tree.
std::string schedule_view_text(const ScheduleView& view);
std::string activity_detail_text(const ActivityDetail& detail);

}  // namespace norvo::analytics
