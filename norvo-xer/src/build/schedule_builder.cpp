#include "norvo/build/schedule_builder.hpp"

#include "build/steps.hpp"

namespace norvo {

Schedule build_schedule(const XerFile& file, std::optional<std::string_view> file_name) {
  Schedule s;
  build::build_source(file, file_name, s);
  build::summarize_tables(file, s);
  build::build_projects(file, s);
  build::build_schedule_options(file, s);
  build::build_calendars(file, s);
  build::build_wbs_nodes(file, s);
  build::name_projects(s);
  build::build_activities(file, s);
  build::build_relationships(file, s);
  build::build_resources(file, s);
  build::build_resource_rates(file, s);
  build::build_assignments(file, s);
  build::build_code_types(file, s);
  build::build_codes(file, s);
  build::build_code_assignments(file, s);
  build::build_udf_types(file, s);
  build::build_udf_values(file, s);
  build::build_expenses(file, s);
  build::check_references(s);
  build::collect_calendar_warnings(s);
  return s;
}

}  // namespace norvo
