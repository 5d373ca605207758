// The activity code and expense stages: ACTVTYPE, ACTVCODE, TASKACTV, PROJCOST.
#include <array>

#include "connectors/mapper_run.hpp"

namespace norvo::connectors::mapping {

void map_code_types(Run& run) {
  for (const P6Row& t : run.objects.activity_code_types) {
    const std::array<std::string, 5> row = {
        std::string(field(t, "ObjectId")),        std::string(field(t, "Name")),
        xer_code(field(t, "Scope"), kCodeScopes), std::string(field(t, "ProjectObjectId")),
        std::string(field(t, "SequenceNumber")),
    };
    run.actvtype.append(row);
  }
}

void map_codes(Run& run) {
  for (const P6Row& c : run.objects.activity_codes) {
    const std::string id(field(c, "ObjectId"));
    const std::string type(either(c, "CodeTypeObjectId", "ActivityCodeTypeObjectId"));
    run.code_types.insert_or_assign(id, type);
    const std::array<std::string, 6> row = {
        id,
        type,
        std::string(field(c, "ParentObjectId")),
        std::string(field(c, "CodeValue")),
        std::string(field(c, "Description")),
        std::string(field(c, "SequenceNumber")),
    };
    run.actvcode.append(row);
  }
}

void map_code_assignments(Run& run) {
  for (const P6Row& a : run.objects.activity_code_assignments) {
    const std::string_view activity = field(a, "ActivityObjectId");
    const std::string_view code = field(a, "ActivityCodeObjectId");
    std::string_view type = field(a, "ActivityCodeTypeObjectId");
    if (type.empty()) type = lookup(run.code_types, code);
    const std::array<std::string, 4> row = {
        std::string(activity),
        std::string(type),
        std::string(code),
        std::string(lookup(run.activity_projects, activity)),
    };
    run.taskactv.append(row);
  }
}

void map_expenses(Run& run) {
  for (const P6Row& e : run.objects.activity_expenses) {
    const std::string_view activity = field(e, "ActivityObjectId");
    std::string_view project = field(e, "ProjectObjectId");
    if (project.empty()) project = lookup(run.activity_projects, activity);
    const std::array<std::string, 7> row = {
        std::string(field(e, "ObjectId")),
        std::string(activity),
        std::string(project),
        std::string(either(e, "ExpenseItem", "Name")),
        std::string(field(e, "PlannedCost")),
        std::string(field(e, "ActualCost")),
        std::string(field(e, "RemainingCost")),
    };
    run.projcost.append(row);
  }
}

}  // namespace norvo::connectors::mapping
