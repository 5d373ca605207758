// The relationship, resource (with rates) and assignment stages: TASKPRED, RSRC, RSRCRATE, TASKRSRC.
#include <array>

#include "connectors/mapper_run.hpp"
#include "norvo/text/number.hpp"

namespace norvo::connectors::mapping {

namespace {

// The row's own project when it names one, else that of the activity.
std::string_view project_of(Run& run, std::string_view own, std::string_view activity) {
  return own.empty() ? lookup(run.activity_projects(), activity) : own;
}

enum RelationshipField : std::size_t { kPred, kSucc, kType, kObjectId, kSuccProject, kPredProject, kLag, kLinkFields };
static_assert(kLinkFields == kLinkFieldCount);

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

// A hash of a link's predecessor, successor and type (FNV-1a over the three texts, each closed by one
// more byte, then mixed so that every bit depends on every byte).
uint64_t link_hash(const std::array<std::string_view, kLinkFields>& f) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const std::string_view part : {f[kPred], f[kSucc], f[kType]}) {
    for (const char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    h = (h ^ 0xFFu) * 0x100000001b3u;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdu;
  h ^= h >> 33;
  return h;
}

// Marks the links that repeat an earlier one with the same predecessor, successor and type. The links
// are dealt by hash into a fixed number of shards, each searched on its own in list order, so which one
// of a repeated link is first never depends on the threads.
std::vector<char> repeated_links(const std::vector<std::array<std::string_view, kLinkFields>>& fields,
                                 const std::vector<uint64_t>& hashes) {
  constexpr std::size_t kShards = 16;
  std::vector<std::vector<uint32_t>> repeats(kShards);
  auto same = [&](std::size_t a, std::size_t b) {
    return hashes[a] == hashes[b] && fields[a][kPred] == fields[b][kPred] && fields[a][kSucc] == fields[b][kSucc] &&
           fields[a][kType] == fields[b][kType];
  };
  for_each_index_on_pool(kShards, WorkerPool::shared().threads(), [&](std::size_t shard) {
    std::vector<uint32_t> members;
    for (std::size_t i = 0; i < hashes.size(); ++i)
      if (hashes[i] % kShards == shard) members.push_back(static_cast<uint32_t>(i));
    std::size_t capacity = 16;
    while (capacity < 2 * members.size()) capacity *= 2;
    std::vector<uint32_t> slots(capacity, 0);  // a link's place + 1; 0 is free
    for (const uint32_t i : members) {
      for (std::size_t s = (hashes[i] / kShards) & (capacity - 1);; s = (s + 1) & (capacity - 1)) {
        if (slots[s] == 0) {
          slots[s] = i + 1;
          break;
        }
        if (same(slots[s] - 1, i)) {
          repeats[shard].push_back(i);
          break;
        }
      }
    }
  });
  std::vector<char> repeated(hashes.size(), 0);
  for (const auto& shard : repeats)
    for (const uint32_t i : shard) repeated[i] = 1;
  return repeated;
}

}  // namespace

LinkPlan plan_links(const std::vector<P6Row>& relationships) {
  // The first of the relationships with the same predecessor, successor and type is kept; one without
  // an ObjectId gets the next of the ids -1, -2, ... in list order, kept or not.
  const std::size_t count = relationships.size();
  LinkPlan plan;
  plan.fields.resize(count);
  std::vector<uint64_t> hashes(count);
  for_each_chunk(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      relationship_fields().pick(relationships[i], plan.fields[i]);
      hashes[i] = link_hash(plan.fields[i]);
    }
  });
  plan.repeated = repeated_links(plan.fields, hashes);
  plan.generated.assign(count, 0);
  int64_t next = 0;
  for (std::size_t i = 0; i < count; ++i)
    if (plan.fields[i][kObjectId].empty()) plan.generated[i] = --next;
  return plan;
}

void map_relationships(Run& run, const LinkPlan& links) {
  map_rows(links.fields.size(), run.taskpred, [&](std::size_t i, RowWriter& out) {
    if (links.repeated[i]) return;
    const auto& f = links.fields[i];
    if (links.generated[i] < 0)
      out.number(links.generated[i]);
    else
      out.text(f[kObjectId]);
    out.text(f[kSucc])
        .text(f[kPred])
        .text(project_of(run, f[kSuccProject], f[kSucc]))
        .text(project_of(run, f[kPredProject], f[kPred]))
        .code(f[kType], kRelationshipTypes)
        .text(f[kLag])
        .end_row(i);
  });
}

void map_resources(Run& run) {
  // Dated rates come as objects of their own; a resource without any keeps one undated rate from its
  // own price and limit.
  std::unordered_set<std::string_view> dated;
  RowWriter rates(run.rsrcrate), resources(run.rsrc);
  for (std::size_t i = 0; i < run.objects.resource_rates.size(); ++i) {
    const P6Row& r = run.objects.resource_rates[i];
    const std::string_view resource = field(r, "ResourceObjectId");
    if (resource.empty()) continue;
    std::string_view id = field(r, "ObjectId");
    if (id.empty()) id = resource;
    rates.text(id)
        .text(resource)
        .date(field(r, "EffectiveDate"))
        .text(field(r, "MaxUnitsPerTime"))
        .text(field(r, "PricePerUnit"))
        .end_row(i);
    dated.insert(resource);
  }
  for (std::size_t i = 0; i < run.objects.resources.size(); ++i) {
    const P6Row& r = run.objects.resources[i];
    const std::string_view id = field(r, "ObjectId");
    const std::string_view type = xer_code_view(field(r, "ResourceType"), kResourceTypes);
    run.resource_types.insert_or_assign(id, type);
    std::string_view active = xer_flag(field(r, "IsActive"));
    if (active.empty()) active = "Y";
    resources.text(id)
        .text(field(r, "ParentObjectId"))
        .text(field(r, "CalendarObjectId"))
        .text(field(r, "Id"))
        .text(field(r, "Name"))
        .text(type)
        .text(field(r, "DefaultUnitsPerTime"))
        .text(active)
        .end_row(i);
    if (dated.contains(id)) continue;
    const std::string_view price = field(r, "PricePerUnit");
    const std::string_view limit = field(r, "MaxUnitsPerTime");
    if (price.empty() && limit.empty()) continue;
    rates.text(id).text(id).text("").text(limit).text(price).end_row(i, run.resource_own_rates);
  }
}

void map_assignments(Run& run) {
  const std::vector<P6Row>& assignments = run.objects.resource_assignments;
  map_rows(assignments.size(), run.taskrsrc, [&](std::size_t i, RowWriter& out) {
    std::array<std::string_view, kAssignmentFields> f;
    assignment_fields().pick(assignments[i], f);
    std::string_view type = xer_code_view(f[kResourceType], kResourceTypes);
    if (type.empty()) type = lookup(run.resource_types, f[kResource]);
    out.text(f[kAssignmentId]).text(f[kActivity]).text(project_of(run, f[kProject], f[kActivity])).text(f[kResource]);
    for (AssignmentField k : {kRole, kPlannedUnits, kRemainingUnits, kActualRegularUnits, kActualOvertimeUnits,
                              kPlannedCost, kActualRegularCost, kActualOvertimeCost, kRemainingCost})
      out.text(f[k]);
    out.text(type).end_row(i);
  });
}

}  // namespace norvo::connectors::mapping
