#include "norvo/builder/schedule_builder.hpp"

#include "builder/steps.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo {
namespace {

// The tables that hang off activities (resources, assignments, codes, user fields, expenses): each step
// reads only its own table and fills only its own list, so they are built beside the activities, in three
// groups of about equal work so that none outlasts the activities.
void build_resource_tables(const XerFile& file, Schedule& s, builder::TextBounds& bounds) {
  builder::build_resources(file, s, bounds);
  builder::build_resource_rates(file, s);
  builder::build_assignments(file, s, bounds);
}
void build_code_tables(const XerFile& file, Schedule& s, builder::TextBounds& bounds) {
  builder::build_code_types(file, s, bounds);
  builder::build_codes(file, s, bounds);
  builder::build_code_assignments(file, s);
}
void build_user_field_tables(const XerFile& file, Schedule& s, builder::TextBounds& bounds) {
  builder::build_udf_types(file, s, bounds);
  builder::build_udf_values(file, s, bounds);
  builder::build_expenses(file, s, bounds);
}

}  // namespace

Schedule build_schedule(const XerFile& file, std::optional<std::string_view> file_name) {
  Schedule s;
  builder::TextBounds bounds(file);
  builder::build_source(file, file_name, s, bounds);
  builder::summarize_tables(file, s, bounds);
  builder::build_projects(file, s, bounds);
  builder::build_schedule_options(file, s, bounds);
  {
    // Pool threads take the calendars and the side tables while this thread builds the WBS nodes, the
    // activities and the links; whichever claims a step first builds it, so each is built once even
    // when no pool thread is free. None of them reads what another fills, and none adds a warning.
    BesideTask beside[] = {BesideTask([&] { builder::build_calendars(file, s, bounds); }),
                           BesideTask([&] { build_resource_tables(file, s, bounds); }),
                           BesideTask([&] { build_code_tables(file, s, bounds); }),
                           BesideTask([&] { build_user_field_tables(file, s, bounds); })};
    builder::build_wbs_nodes(file, s, bounds);
    builder::name_projects(s);
    builder::build_activities(file, s, bounds);
    builder::build_relationships(file, s);
    for (BesideTask& step : beside) step.finish();
  }
  // The texts bounded, in file order, follow the reader's own warnings.
  std::vector<std::string> bounded = bounds.warnings();
  s.warnings.insert(s.warnings.begin() + static_cast<std::ptrdiff_t>(1 + file.warnings.size()),
                    std::make_move_iterator(bounded.begin()), std::make_move_iterator(bounded.end()));
  builder::check_references(s);
  builder::collect_calendar_warnings(s);
  return s;
}

}  // namespace norvo
