#pragma once
// The launch record: what a start of the program (usually from P6 Professional's Tools menu) asks for.
#include <optional>
#include <string>
#include <vector>

namespace norvo::p6 {

// One start's launch record. Members are in the order of its JSON form (all 18 keys, always present;
// an absent text is null, lists are arrays of strings).
struct LaunchContext {
  bool launchedFromP6 = false;
  std::optional<std::string> module;  // one of launch_module_ids(), lower case
  std::vector<std::string> projectIds;
  std::vector<std::string> projectCodes;
  std::optional<std::string> selectedProjectId;
  std::optional<std::string> selectedBaselineId;
  std::optional<std::string> databaseName;
  std::optional<std::string> aliasName;
  std::optional<std::string> user;
  std::optional<std::string> language;
  std::optional<std::string> country;
  std::optional<std::string> callingApp;
  std::optional<std::string> runDir;
  std::optional<std::string> tempDir;
  std::optional<std::string> openFile;        // a .xer or .xml file to import at start
  std::vector<std::string> unresolvedTokens;  // values that are still P6 macros, e.g. "$PROJECT_IDS"
  std::vector<std::string> unknownArgs;       // unrecognised arguments, unchanged, in order
  bool discardedSecretParameter = false;      // a password-like option was given and dropped

  bool operator==(const LaunchContext&) const = default;
};

// Parses the command-line arguments (program path already removed). Never fails: every argument ends up
// in a field, in unresolvedTokens or unknownArgs, or is dropped with discardedSecretParameter.
LaunchContext parse_launch_args(const std::vector<std::string>& args);

// A deep, independent copy.
LaunchContext clone_launch_context(const LaunchContext& ctx);

// The 34 module ids a launch may name, in catalogue order.
const std::vector<std::string>& launch_module_ids();

// Helpers of the parser.
// Cuts an argument that holds several options joined by ";" (";--", "; --" or ";/") at every ";",
// trimming the pieces and dropping empty ones; any other argument is returned unchanged as the only piece.
std::vector<std::string> expand_launch_argument(const std::string& arg);
// Trims, removes leading and trailing double quotes, trims again; empty or "default" (any case) gives none.
std::optional<std::string> clean_launch_value(const std::string& value);
// Items separated by ";" or ",", each cleaned by clean_launch_value; items that clean to none are dropped.
std::vector<std::string> split_launch_list(const std::string& value);

}  // namespace norvo::p6
