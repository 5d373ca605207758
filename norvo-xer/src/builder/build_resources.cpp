// Step 10: resources, rates, assignments, activity codes, user fields and expenses. Each copies one table
// row by row; a row without its required ids is skipped silently.
#include <cmath>

#include "builder/steps.hpp"
#include "builder/table_access.hpp"
#include "norvo/builder/value_conversions.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/xer/values.hpp"

namespace norvo::builder {
namespace {

// Regular plus overtime, each number or zero; a sum beyond the 64-bit range counts as 0 so that the
// model's required numbers stay finite.
double sum_or_zero(std::string_view regular, std::string_view overtime) {
  // An unreadable part does not spoil the other: 40 regular hours with empty overtime give 40. The
  // check is on the sum because two finite numbers near the top of the double range can still add
  // up to infinity.
  const double sum = xer_number_or_zero(regular) + xer_number_or_zero(overtime);
  return std::isfinite(sum) ? sum : 0.0;
}

}  // namespace

// Parent and calendar ids are stored as read and not looked up here. A parent may stand further
// down the table or be absent from it, so whoever follows these ids must allow for a lookup that
// finds nothing.
void build_resources(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "RSRC");
  if (!t) return;
  const Column rsrc_id(*t, "rsrc_id"), parent(*t, "parent_rsrc_id"), clndr_id(*t, "clndr_id"),
      qty(*t, "def_qty_per_hr"), active(*t, "active_flag");
  const TextColumn short_name(*t, "rsrc_short_name", kCodeBytes, bounds), name(*t, "rsrc_name", kNameBytes, bounds),
      type(*t, "rsrc_type", kCodeBytes, bounds);
  s.resources.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(rsrc_id.value(row));
    // Only the resource's own id is required. A resource without parent or calendar is kept with
    // those ids unset.
    if (!id) continue;
    Resource& r = s.resources.emplace_back();
    r.id = *id;
    r.parent_id = parse_xer_id(parent.value(row));
    r.calendar_id = parse_xer_id(clndr_id.value(row));
    r.short_name = short_name.text(row);
    r.name = name.text(row);
    r.kind = type.text(row);
    // xer_number is used instead of xer_number_or_zero, so a quantity that can't be read stays
    // distinct from a stored 0.
    r.default_units_per_hr = xer_number(qty.value(row));
    // A resource is active unless the flag is exactly N after trimming. An empty cell, or a
    // lower-case n, therefore counts as active, while N with spaces around it does not.
    r.active = trim_white_space(active.value(row)) != "N";
  }
}

// Rates stay in table order. Several rows may name the same resource with different start dates;
// they are neither sorted nor merged, so code that wants the rate for a given day must compare the
// dates itself.
void build_resource_rates(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "RSRCRATE");
  if (!t) return;
  const Column rate_id(*t, "rsrc_rate_id"), rsrc_id(*t, "rsrc_id"), start(*t, "start_date"),
      max_qty(*t, "max_qty_per_hr"), cost(*t, "cost_per_qty");
  s.resource_rates.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(rate_id.value(row));
    const auto resource = parse_xer_id(rsrc_id.value(row));
    // A rate needs its resource as well as its own id, since without it nothing could find the
    // rate again.
    if (!id || !resource) continue;
    ResourceRate& r = s.resource_rates.emplace_back();
    r.id = *id;
    r.resource_id = *resource;
    r.start_date = parse_xer_datetime(start.value(row));
    r.max_units_per_hr = xer_number(max_qty.value(row));
    r.cost_per_qty = xer_number(cost.value(row));
  }
}

// Each row ties an activity to a resource, a role or both. Only the assignment and activity ids
// are required, so a row that names a role but no resource is kept with resource_id unset.
void build_assignments(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "TASKRSRC");
  if (!t) return;
  const Column taskrsrc_id(*t, "taskrsrc_id"), task_id(*t, "task_id"), proj_id(*t, "proj_id"), rsrc_id(*t, "rsrc_id"),
      role_id(*t, "role_id"), target_qty(*t, "target_qty"), remain_qty(*t, "remain_qty"),
      act_reg_qty(*t, "act_reg_qty"), act_ot_qty(*t, "act_ot_qty"), target_cost(*t, "target_cost"),
      act_reg_cost(*t, "act_reg_cost"), act_ot_cost(*t, "act_ot_cost"), remain_cost(*t, "remain_cost");
  const TextColumn rsrc_type(*t, "rsrc_type", kCodeBytes, bounds);
  s.assignments.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(taskrsrc_id.value(row));
    const auto activity = parse_xer_id(task_id.value(row));
    if (!id || !activity) continue;
    ResourceAssignment& a = s.assignments.emplace_back();
    a.id = *id;
    a.activity_id = *activity;
    // A missing project does not drop the row but is stored as 0, so 0 here means that no project
    // id could be read.
    a.project_id = xer_id_or_zero(proj_id.value(row));
    a.resource_id = parse_xer_id(rsrc_id.value(row));
    a.role_id = parse_xer_id(role_id.value(row));
    // Units and costs are plain numbers in the model, not optional ones, so an empty cell becomes
    // 0 and can't be told from a stored 0.
    a.budgeted_units = xer_number_or_zero(target_qty.value(row));
    a.remaining_units = xer_number_or_zero(remain_qty.value(row));
    // Actual units come in two columns, while budgeted and remaining units have one each. With 30
    // regular and 5 overtime the result is 35.
    a.actual_units = sum_or_zero(act_reg_qty.value(row), act_ot_qty.value(row));
    a.budgeted_cost = xer_number_or_zero(target_cost.value(row));
    // Actual cost is added up from the two stored cost columns; it is not worked out from units
    // and the rates of build_resource_rates.
    a.actual_cost = sum_or_zero(act_reg_cost.value(row), act_ot_cost.value(row));
    a.remaining_cost = xer_number_or_zero(remain_cost.value(row));
    a.resource_kind = rsrc_type.trimmed(row);
  }
}

void build_code_types(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "ACTVTYPE");
  if (!t) return;
  const Column type_id(*t, "actv_code_type_id"), proj_id(*t, "proj_id"), seq(*t, "seq_num");
  const TextColumn name(*t, "actv_code_type", kNameBytes, bounds),
      scope(*t, "actv_code_type_scope", kCodeBytes, bounds);
  s.code_types.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(type_id.value(row));
    if (!id) continue;
    ActivityCodeType& c = s.code_types.emplace_back();
    c.id = *id;
    c.name = name.text(row);
    c.scope = scope.trimmed(row);
    // The project id stays unset when the cell holds none, so a type that belongs to no single
    // project can be told from one that does. The sequence number falls back to 0 instead.
    c.project_id = parse_xer_id(proj_id.value(row));
    c.seq = xer_id_or_zero(seq.value(row));
  }
}

// Codes refer to the types of build_code_types by id and to each other by parent id. Neither link
// is checked, and a code without a parent has parent_id unset.
void build_codes(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "ACTVCODE");
  if (!t) return;
  const Column code_id(*t, "actv_code_id"), type_id(*t, "actv_code_type_id"), parent(*t, "parent_actv_code_id"),
      seq(*t, "seq_num");
  const TextColumn short_name(*t, "short_name", kCodeBytes, bounds), name(*t, "actv_code_name", kNameBytes, bounds);
  s.codes.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(code_id.value(row));
    const auto type = parse_xer_id(type_id.value(row));
    if (!id || !type) continue;
    ActivityCode& c = s.codes.emplace_back();
    c.id = *id;
    c.type_id = *type;
    c.parent_id = parse_xer_id(parent.value(row));
    // The short name becomes the value of the code and the long name its description.
    c.value = short_name.text(row);
    c.description = name.text(row);
    c.seq = xer_id_or_zero(seq.value(row));
  }
}

// These rows carry no id of their own: activity, type and code together make the link, so all
// three must be readable. Repeated rows are kept as repeated entries.
void build_code_assignments(const XerFile& file, Schedule& s) {
  const XerTable* t = find_table(file, "TASKACTV");
  if (!t) return;
  const Column task_id(*t, "task_id"), type_id(*t, "actv_code_type_id"), code_id(*t, "actv_code_id"),
      proj_id(*t, "proj_id");
  s.code_assignments.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto activity = parse_xer_id(task_id.value(row));
    const auto type = parse_xer_id(type_id.value(row));
    const auto code = parse_xer_id(code_id.value(row));
    if (!activity || !type || !code) continue;
    // The values are given by position and are all ids, so the compiler would not notice two of
    // them swapped. Their order must follow the declaration of ActivityCodeAssignment.
    s.code_assignments.push_back(ActivityCodeAssignment{*activity, *type, *code, xer_id_or_zero(proj_id.value(row))});
  }
}

void build_udf_types(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "UDFTYPE");
  if (!t) return;
  const Column type_id(*t, "udf_type_id");
  const TextColumn table(*t, "table_name", kCodeBytes, bounds), label(*t, "udf_type_label", kNameBytes, bounds),
      data_type(*t, "logical_data_type", kCodeBytes, bounds);
  s.udf_types.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(type_id.value(row));
    if (!id) continue;
    // Table, label and data type are all texts set by position; a change to the order of UdfType's
    // fields must be followed here.
    s.udf_types.push_back(UdfType{*id, table.text(row), label.text(row), data_type.text(row)});
  }
}

// fk_id alone does not say which table it points into. That comes from the table name of the
// UdfType with the same type id, so a reader of these values needs both lists.
void build_udf_values(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "UDFVALUE");
  if (!t) return;
  const Column type_id(*t, "udf_type_id"), fk_id(*t, "fk_id"), proj_id(*t, "proj_id"), number(*t, "udf_number"),
      date(*t, "udf_date"), code_id(*t, "udf_code_id");
  const TextColumn text(*t, "udf_text", kTextBytes, bounds);
  s.udf_values.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto type = parse_xer_id(type_id.value(row));
    const auto foreign = parse_xer_id(fk_id.value(row));
    if (!type || !foreign) continue;
    UdfValue& v = s.udf_values.emplace_back();
    v.type_id = *type;
    v.foreign_id = *foreign;
    v.project_id = parse_xer_id(proj_id.value(row));
    // Text, number, date and code are each read from their own column without asking for the data
    // type of the field. Choosing the one that counts is left to the reader, through data_type of
    // the UdfType.
    v.text = text.trimmed(row);
    v.number = xer_number(number.value(row));
    v.date = parse_xer_datetime(date.value(row));
    v.code_id = parse_xer_id(code_id.value(row));
  }
}

void build_expenses(const XerFile& file, Schedule& s, TextBounds& bounds) {
  const XerTable* t = find_table(file, "PROJCOST");
  if (!t) return;
  const Column cost_id(*t, "cost_item_id"), task_id(*t, "task_id"), proj_id(*t, "proj_id"),
      target_cost(*t, "target_cost"), act_cost(*t, "act_cost"), remain_cost(*t, "remain_cost");
  const TextColumn name(*t, "cost_name", kNameBytes, bounds);
  s.expenses.reserve(t->row_count());
  for (const XerRow row : t->rows()) {
    const auto id = parse_xer_id(cost_id.value(row));
    const auto activity = parse_xer_id(task_id.value(row));
    // An expense without a readable activity is dropped, while one without a project is kept with
    // project 0, as for assignments.
    if (!id || !activity) continue;
    // The three costs are set by position in the order target, actual, remaining. Actual cost is a
    // single column here, so sum_or_zero is not needed.
    s.expenses.push_back(Expense{*id, *activity, xer_id_or_zero(proj_id.value(row)), name.text(row),
                                 xer_number_or_zero(target_cost.value(row)), xer_number_or_zero(act_cost.value(row)),
                                 xer_number_or_zero(remain_cost.value(row))});
  }
}

}  // namespace norvo::builder
