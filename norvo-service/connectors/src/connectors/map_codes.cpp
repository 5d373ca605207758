// The activity code and expense stages: ACTVTYPE, ACTVCODE, TASKACTV, PROJCOST.
#include <array>

#include "connectors/mapper_run.hpp"

namespace norvo::connectors::mapping {

void map_code_types(Run& run) {
  RowWriter out(run.actvtype);
  for (std::size_t i = 0; i < run.objects.activity_code_types.size(); ++i) {
    const P6Row& t = run.objects.activity_code_types[i];
    out.text(field(t, "ObjectId"))
        .text(field(t, "Name"))
        .code(field(t, "Scope"), kCodeScopes)
        .text(field(t, "ProjectObjectId"))
        .text(field(t, "SequenceNumber"))
        .end_row(i);
  }
}

// Besides its rows, this stage fills `code_types`, which map_code_assignments falls back on, so it
// must finish before that one starts.
void map_codes(Run& run) {
  RowWriter out(run.actvcode);
  for (std::size_t i = 0; i < run.objects.activity_codes.size(); ++i) {
    const P6Row& c = run.objects.activity_codes[i];
    const std::string_view id = field(c, "ObjectId");
    const std::string_view type = either(c, "CodeTypeObjectId", "ActivityCodeTypeObjectId");
    // When an id repeats, the last type wins here, although each of the codes still gets its own
    // row.
    run.code_types.insert_or_assign(id, type);
    out.text(id)
        .text(type)
        .text(field(c, "ParentObjectId"))
        .text(field(c, "CodeValue"))
        .text(field(c, "Description"))
        .text(field(c, "SequenceNumber"))
        .end_row(i);
  }
}

namespace {

enum CodeAssignmentField : std::size_t { kActivity, kCode, kType, kCodeAssignmentFields };

// Key order has to match CodeAssignmentField, whose last entry sizes the array handed to pick().
const FieldPicker& code_assignment_fields() {
  static const FieldPicker picker({"ActivityObjectId", "ActivityCodeObjectId", "ActivityCodeTypeObjectId"});
  return picker;
}

}  // namespace

// Runs after map_codes and map_activities, as it reads what both leave behind. Rows may be mapped
// on several threads, which is fine for `code_types` because it is only read here.
void map_code_assignments(Run& run) {
  const std::vector<P6Row>& assignments = run.objects.activity_code_assignments;
  map_rows(assignments.size(), run.taskactv, [&](std::size_t i, RowWriter& out) {
    std::array<std::string_view, kCodeAssignmentFields> f;
    code_assignment_fields().pick(assignments[i], f);
    std::string_view type = f[kType];
    // An assignment naming code 7 but no type takes the type recorded for code 7; if that code is
    // unknown, the column stays empty.
    if (type.empty()) type = lookup(run.code_types, f[kCode]);
    // The project comes from the activity, and is empty for an activity that the activities stage
    // did not place in a project.
    out.text(f[kActivity]).text(type).text(f[kCode]).text(lookup(run.activity_projects(), f[kActivity])).end_row(i);
  });
}

void map_expenses(Run& run) {
  RowWriter out(run.projcost);
  for (std::size_t i = 0; i < run.objects.activity_expenses.size(); ++i) {
    const P6Row& e = run.objects.activity_expenses[i];
    const std::string_view activity = field(e, "ActivityObjectId");
    std::string_view project = field(e, "ProjectObjectId");
    // The expense's own project goes first; the activity index, valid only after the activities
    // stage, is asked just when that is missing.
    if (project.empty()) project = lookup(run.activity_projects(), activity);
    out.text(field(e, "ObjectId"))
        .text(activity)
        .text(project)
        .text(either(e, "ExpenseItem", "Name"))
        .text(field(e, "PlannedCost"))
        .text(field(e, "ActualCost"))
        .text(field(e, "RemainingCost"))
        .end_row(i);
  }
}

}  // namespace norvo::connectors::mapping
