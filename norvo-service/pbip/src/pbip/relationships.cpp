/*
 * Derives the list of model relationships for the exported model and writes a list of them out as
 * TMDL text. The list starts from the shared relationship set, drops some activity links, then
 * gives catalogue tables with no outgoing link left a direct link to Project. The text step works
 * on whatever list it is handed and keeps its order.
 */
#include "norvo/pbip/relationships.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "norvo/pbip/ids.hpp"

namespace norvo::pbip {

// The drop must come before the search for unlinked tables. A table such as Health Flag that loses
// its Activity Key link, and has no other outgoing link, then falls through to the second loop and
// is tied to Project on Project Key.
std::vector<ModelRelationship> pbi_master_relationships() {
  static constexpr std::string_view kActivityLinked[] = {"Resource Assignment", "Health Flag", "Baseline Activity",
                                                         "Scenario Activity", "MC Activity"};
  std::vector<ModelRelationship> out;
  for (const ModelRelationship& r : bi::pbi_model_relationships()) {
    if (r.from_table == "Activity" && r.from_column == "WBS Key") continue;
    if (r.from_column == "Activity Key" &&
        std::find(std::begin(kActivityLinked), std::end(kActivityLinked), r.from_table) != std::end(kActivityLinked))
      continue;
    out.push_back(r);
  }
  std::set<std::string_view> starts;
  for (const ModelRelationship& r : out) starts.insert(r.from_table);
  for (const bi::BiTableDef& table : bi::bi_catalogue()) {
    // Project is the target of these links, so it must not get one to itself.
    if (table.label == "Project" || starts.count(table.label)) continue;
    out.push_back({table.label, "Project Key", "Project", "Project Key"});
  }
  return out;
}

std::string tmdl_relationships_text(std::span<const ModelRelationship> relationships) {
  std::string out;
  for (const ModelRelationship& r : relationships) {
    std::string key = "rel/";
    // The key is built from names and not from the position in the list, so reordering leaves it
    // unchanged. A Health Flag link to Project gives rel/Health Flag/Project Key/Project. The
    // target column is not part of the key.
    key.append(r.from_table).append("/").append(r.from_column).append("/").append(r.to_table);
    out.append("relationship ").append(pbi_lineage_tag(key)).append("\n");
    out.append("\tfromColumn: ").append(tmdl_name(r.from_table)).append(".").append(tmdl_name(r.from_column));
    out.append("\n\ttoColumn: ").append(tmdl_name(r.to_table)).append(".").append(tmdl_name(r.to_column));
    out.append("\n\n");
  }
  return out;
}

}  // namespace norvo::pbip
