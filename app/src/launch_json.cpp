/*
 * Copies a launch context field by field into one JSON object, whose keys come out in the order of
 * the assignments because ordered_json keeps insertion order. Moving an assignment therefore
 * changes the written text.
 */
#include "launch_json.hpp"

namespace norvo::app {

namespace {
// An absent value becomes null instead of a dropped key, so a reader can tell it from a text that
// is present but empty.
nlohmann::ordered_json opt(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}
}  // namespace

nlohmann::ordered_json launch_record_json(const p6::LaunchContext& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["launchedFromP6"] = c.launchedFromP6;
  j["module"] = opt(c.module);
  j["projectIds"] = c.projectIds;
  j["projectCodes"] = c.projectCodes;
  j["selectedProjectId"] = opt(c.selectedProjectId);
  j["selectedBaselineId"] = opt(c.selectedBaselineId);
  j["databaseName"] = opt(c.databaseName);
  j["aliasName"] = opt(c.aliasName);
  j["user"] = opt(c.user);
  j["language"] = opt(c.language);
  j["country"] = opt(c.country);
  j["callingApp"] = opt(c.callingApp);
  j["runDir"] = opt(c.runDir);
  j["tempDir"] = opt(c.tempDir);
  j["openFile"] = opt(c.openFile);
  j["unresolvedTokens"] = c.unresolvedTokens;
  j["unknownArgs"] = c.unknownArgs;
  j["discardedSecretParameter"] = c.discardedSecretParameter;
  return j;
}

}  // namespace norvo::app
