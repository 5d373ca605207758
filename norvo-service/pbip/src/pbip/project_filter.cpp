/*
 * Builds the report filter that keeps rows whose Project[Project] equals one label; the alias p
 * declared in From is what the column expression refers to.
 */
#include "norvo/pbip/project_filter.hpp"

#include <string>

namespace norvo::pbip {

using Json = nlohmann::json;

Json pbip_project_filter(std::string_view project_label) {
  std::string literal = "'";
  // A quote inside the literal is doubled: Dock's End becomes 'Dock''s End'.
  for (char c : project_label) {
    if (c == '\'') literal.push_back('\'');
    literal.push_back(c);
  }
  literal.push_back('\'');

  Json column = {{"Column", {{"Expression", {{"SourceRef", {{"Source", "p"}}}}}, {"Property", "Project"}}}};
  // One inner array per allowed value, holding one literal per expression.
  Json values = Json::array({Json::array({Json{{"Literal", {{"Value", std::move(literal)}}}}})});
  Json condition = {{"In", {{"Expressions", Json::array({std::move(column)})}, {"Values", std::move(values)}}}};
  Json filter = {{"Version", 2},
                 {"From", Json::array({Json{{"Name", "p"}, {"Entity", "Project"}, {"Type", 0}}})},
                 {"Where", Json::array({Json{{"Condition", std::move(condition)}}})}};
  return Json{{"filter", std::move(filter)}};
}

}  // namespace norvo::pbip
