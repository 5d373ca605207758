#pragma once
// The P6 Integration API set-up check (java_detect): the library's jars, the Java runtime that the
// bridge would run and its version, and what is wrong, in plain words. Changes nothing, starts no bridge.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "norvo/wire/p6_config.hpp"

namespace norvo::connectors {

// {ok, javaPath, javaVersion, libDir, jarCount, intgclient, problems}; never fails. `java -version` is
// given `version_deadline` before it is ended and reported as not started.
nlohmann::json javaapi_check_setup(const wire::JavaConfig& config,
                                   std::chrono::milliseconds version_deadline = std::chrono::seconds(30));

// The names (in their own case) of a folder's entries that end in ".jar" in any letter case, in listing
// order; entries whose names are not valid UTF-8 are skipped. An unreadable folder gives none.
std::vector<std::string> jar_file_names(const std::filesystem::path& folder);

}  // namespace norvo::connectors
