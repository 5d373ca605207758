#pragma once
// A project's key across the versions of its schedule, as the store files what belongs to the project.
#include <cstdint>
#include <optional>
#include <string>

#include "norvo/model/schedule.hpp"

namespace norvo::base {

// "guid:{guid}", "code:{short name in Unicode lower case}" or "pid:{id}". The GUID is that of the
// project's first project node of the WBS where it has one (the GUID every P6 source names the project
// by), else the project's own.
std::string make_project_key(const Schedule& schedule, int64_t project_id);

// "guid:{guid}" of the project's own GUID where its key is a different node GUID: the key a dataset of
// the project that holds no node GUID (an XER stored before node GUIDs were kept) gives it. None
// otherwise.
std::optional<std::string> superseded_project_key(const Schedule& schedule, int64_t project_id);

}  // namespace norvo::base
