#pragma once
// The selection of one project in a project selector (a slicer on 'Project'[Project]).
#include <string_view>

#include <nlohmann/json.hpp>

namespace norvo::pbip {

// {"filter": {"From": [...], "Version": 2, "Where": [...]}} selecting the label: the value literal is
// the label between single quotes with inner single quotes doubled. Callers store it as the
// "filter" property of the selector's "general" object.
nlohmann::json pbip_project_filter(std::string_view project_label);

}  // namespace norvo::pbip
