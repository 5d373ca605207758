// The relationship, resource (with rates) and assignment stages: TASKPRED, RSRC, RSRCRATE, TASKRSRC.
#include <array>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

// The row's own project when it names one, else that of the activity.
std::string project_of(const Run& run, const P6Row& row, std::string_view own_key, std::string_view activity) {
  const std::string_view own = field(row, own_key);
  return std::string(own.empty() ? lookup(run.activity_projects, activity) : own);
}

}  // namespace

void map_relationships(Run& run) {
  int64_t generated = 0;
  std::unordered_set<std::string> seen;
  for (const P6Row& r : run.objects.relationships) {
    const std::string_view pred = field(r, "PredecessorActivityObjectId");
    const std::string_view succ = field(r, "SuccessorActivityObjectId");
    std::string id(field(r, "ObjectId"));
    if (id.empty()) id = int_text(--generated);
    const std::string_view type = field(r, "Type");
    std::string key;
    key.append(pred).append(">").append(succ).append(">").append(type);
    if (!seen.insert(std::move(key)).second) continue;
    const std::array<std::string, 7> row = {
        std::move(id),
        std::string(succ),
        std::string(pred),
        project_of(run, r, "SuccessorProjectObjectId", succ),
        project_of(run, r, "PredecessorProjectObjectId", pred),
        xer_code(type, kRelationshipTypes),
        std::string(field(r, "Lag")),
    };
    run.taskpred.append(row);
  }
}

void map_resources(Run& run) {
  // Dated rates come as objects of their own; a resource without any keeps one undated rate from its
  // own price and limit.
  std::unordered_set<std::string> dated;
  for (const P6Row& r : run.objects.resource_rates) {
    const std::string resource(field(r, "ResourceObjectId"));
    if (resource.empty()) continue;
    const std::string_view price = field(r, "PricePerUnit");
    const std::string_view limit = field(r, "MaxUnitsPerTime");
    std::string id(field(r, "ObjectId"));
    if (id.empty()) id = resource;
    const std::array<std::string, 5> rate = {std::move(id), resource, xer_date(field(r, "EffectiveDate")),
                                             std::string(limit), std::string(price)};
    run.rsrcrate.append(rate);
    dated.insert(resource);
  }
  for (const P6Row& r : run.objects.resources) {
    const std::string id(field(r, "ObjectId"));
    std::string type = xer_code(field(r, "ResourceType"), kResourceTypes);
    run.resource_types.insert_or_assign(id, type);
    std::string_view active = xer_flag(field(r, "IsActive"));
    if (active.empty()) active = "Y";
    const std::array<std::string, 8> row = {
        id,
        std::string(field(r, "ParentObjectId")),
        std::string(field(r, "CalendarObjectId")),
        std::string(field(r, "Id")),
        std::string(field(r, "Name")),
        std::move(type),
        std::string(field(r, "DefaultUnitsPerTime")),
        std::string(active),
    };
    run.rsrc.append(row);
    if (dated.contains(id)) continue;
    const std::string_view price = field(r, "PricePerUnit");
    const std::string_view limit = field(r, "MaxUnitsPerTime");
    if (price.empty() && limit.empty()) continue;
    const std::array<std::string, 5> rate = {id, id, "", std::string(limit), std::string(price)};
    run.rsrcrate.append(rate);
  }
}

void map_assignments(Run& run) {
  for (const P6Row& a : run.objects.resource_assignments) {
    const std::string_view activity = field(a, "ActivityObjectId");
    const std::string_view resource = field(a, "ResourceObjectId");
    std::string type = xer_code(field(a, "ResourceType"), kResourceTypes);
    if (type.empty()) type = std::string(lookup(run.resource_types, resource));
    auto text = [&](std::string_view key) { return std::string(field(a, key)); };
    const std::array<std::string, 14> row = {
        text("ObjectId"),
        std::string(activity),
        project_of(run, a, "ProjectObjectId", activity),
        std::string(resource),
        text("RoleObjectId"),
        text("PlannedUnits"),
        text("RemainingUnits"),
        text("ActualRegularUnits"),
        text("ActualOvertimeUnits"),
        text("PlannedCost"),
        text("ActualRegularCost"),
        text("ActualOvertimeCost"),
        text("RemainingCost"),
        std::move(type),
    };
    run.taskrsrc.append(row);
  }
}

}  // namespace norvo::connectors::mapping
