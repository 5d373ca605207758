// The relationship, resource (with rates) and assignment stages: TASKPRED, RSRC, RSRCRATE, TASKRSRC.
#include <array>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

// The row's own project when it names one, else that of the activity.
std::string project_of(const Run& run, std::string_view own, std::string_view activity) {
  return std::string(own.empty() ? lookup(run.activity_projects, activity) : own);
}

enum RelationshipField : std::size_t { kPred, kSucc, kType, kObjectId, kSuccProject, kPredProject, kLag, kLinkFields };

const FieldPicker& relationship_fields() {
  static const FieldPicker picker({"PredecessorActivityObjectId", "SuccessorActivityObjectId", "Type", "ObjectId",
                                   "SuccessorProjectObjectId", "PredecessorProjectObjectId", "Lag"});
  return picker;
}

enum AssignmentField : std::size_t {
  kActivity,
  kResource,
  kResourceType,
  kAssignmentId,
  kProject,
  kRole,
  kPlannedUnits,
  kRemainingUnits,
  kActualRegularUnits,
  kActualOvertimeUnits,
  kPlannedCost,
  kActualRegularCost,
  kActualOvertimeCost,
  kRemainingCost,
  kAssignmentFields
};

const FieldPicker& assignment_fields() {
  static const FieldPicker picker({"ActivityObjectId", "ResourceObjectId", "ResourceType", "ObjectId",
                                   "ProjectObjectId", "RoleObjectId", "PlannedUnits", "RemainingUnits",
                                   "ActualRegularUnits", "ActualOvertimeUnits", "PlannedCost", "ActualRegularCost",
                                   "ActualOvertimeCost", "RemainingCost"});
  return picker;
}

}  // namespace

void map_relationships(Run& run) {
  // The first of the relationships with the same predecessor, successor and type is kept; one without
  // an ObjectId gets the next of the ids -1, -2, ... in list order, kept or not.
  const std::vector<P6Row>& relationships = run.objects.relationships;
  std::vector<std::array<std::string_view, kLinkFields>> fields(relationships.size());
  std::vector<std::string> keys(relationships.size());
  for_each_index_on_pool(relationships.size(), WorkerPool::shared().threads(), [&](std::size_t i) {
    auto& f = fields[i];
    relationship_fields().pick(relationships[i], f);
    keys[i].append(f[kPred]).append(">").append(f[kSucc]).append(">").append(f[kType]);
  });
  // 0: its own id; below 0: the id given to it; 1: dropped, a repeat of an earlier one
  std::vector<int64_t> generated(relationships.size(), 0);
  {
    int64_t next = 0;
    std::unordered_set<std::string_view> seen;
    seen.reserve(keys.size());
    for (std::size_t i = 0; i < relationships.size(); ++i) {
      if (fields[i][kObjectId].empty()) generated[i] = --next;
      if (!seen.insert(keys[i]).second) generated[i] = 1;
    }
  }
  map_rows(relationships.size(), run.taskpred, [&](std::size_t i, TableDraft& taskpred) {
    if (generated[i] > 0) return;
    const auto& f = fields[i];
    const std::array<std::string, 7> row = {
        generated[i] < 0 ? int_text(generated[i]) : std::string(f[kObjectId]),
        std::string(f[kSucc]),
        std::string(f[kPred]),
        project_of(run, f[kSuccProject], f[kSucc]),
        project_of(run, f[kPredProject], f[kPred]),
        xer_code(f[kType], kRelationshipTypes),
        std::string(f[kLag]),
    };
    taskpred.append(row);
  });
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
  const std::vector<P6Row>& assignments = run.objects.resource_assignments;
  map_rows(assignments.size(), run.taskrsrc, [&](std::size_t i, TableDraft& taskrsrc) {
    std::array<std::string_view, kAssignmentFields> f;
    assignment_fields().pick(assignments[i], f);
    std::string type = xer_code(f[kResourceType], kResourceTypes);
    if (type.empty()) type = std::string(lookup(run.resource_types, f[kResource]));
    auto text = [&](AssignmentField k) { return std::string(f[k]); };
    const std::array<std::string, 14> row = {
        text(kAssignmentId),
        text(kActivity),
        project_of(run, f[kProject], f[kActivity]),
        text(kResource),
        text(kRole),
        text(kPlannedUnits),
        text(kRemainingUnits),
        text(kActualRegularUnits),
        text(kActualOvertimeUnits),
        text(kPlannedCost),
        text(kActualRegularCost),
        text(kActualOvertimeCost),
        text(kRemainingCost),
        std::move(type),
    };
    taskrsrc.append(row);
  });
}

}  // namespace norvo::connectors::mapping
