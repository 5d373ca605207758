#include "norvo/build/schedule_builder.hpp"

#include "build/steps.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo {
namespace {

// The tables that hang off activities (resources, assignments, codes, user fields, expenses): each step
// reads only its own table and fills only its own list, so they are built beside the activities, in three
// groups of about equal work so that none outlasts the activities.
void build_resource_tables(const XerFile& file, Schedule& s) {
  build::build_resources(file, s);
  build::build_resource_rates(file, s);
  build::build_assignments(file, s);
}
void build_code_tables(const XerFile& file, Schedule& s) {
  build::build_code_types(file, s);
  build::build_codes(file, s);
  build::build_code_assignments(file, s);
}
void build_user_field_tables(const XerFile& file, Schedule& s) {
  build::build_udf_types(file, s);
  build::build_udf_values(file, s);
  build::build_expenses(file, s);
}

}  // namespace

Schedule build_schedule(const XerFile& file, std::optional<std::string_view> file_name) {
  Schedule s;
  build::build_source(file, file_name, s);
  build::summarize_tables(file, s);
  build::build_projects(file, s);
  build::build_schedule_options(file, s);
  {
    // Pool threads take the calendars and the side tables while this thread builds the WBS nodes, the
    // activities and the links; whichever claims a step first builds it, so each is built once even
    // when no pool thread is free. None of them reads what another fills, and none adds a warning.
    BesideTask beside[] = {
        BesideTask([&] { build::build_calendars(file, s); }), BesideTask([&] { build_resource_tables(file, s); }),
        BesideTask([&] { build_code_tables(file, s); }), BesideTask([&] { build_user_field_tables(file, s); })};
    build::build_wbs_nodes(file, s);
    build::name_projects(s);
    build::build_activities(file, s);
    build::build_relationships(file, s);
    for (BesideTask& step : beside) step.finish();
  }
  build::check_references(s);
  build::collect_calendar_warnings(s);
  return s;
}

}  // namespace norvo
