#include "norvo/build/schedule_builder.hpp"

#include <atomic>
#include <exception>

#include "build/steps.hpp"
#include "norvo/text/worker_pool.hpp"

namespace norvo {
namespace {

// The tables that hang off activities (resources, assignments, codes, user fields, expenses): each step
// reads only its own table and fills only its own list, so they are built beside the activities.
void build_side_tables(const XerFile& file, Schedule& s) {
  build::build_resources(file, s);
  build::build_resource_rates(file, s);
  build::build_assignments(file, s);
  build::build_code_types(file, s);
  build::build_codes(file, s);
  build::build_code_assignments(file, s);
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
  build::build_calendars(file, s);
  build::build_wbs_nodes(file, s);
  build::name_projects(s);
  {
    // A pool thread takes the side tables while this thread builds the activities and links; whichever
    // claims them first builds them, so they are built once even when no pool thread is free.
    std::atomic<bool> claimed{false};
    PoolTasks side;
    side.submit([&] {
      if (!claimed.exchange(true)) build_side_tables(file, s);
    });
    std::exception_ptr failed;
    try {
      build::build_activities(file, s);
      build::build_relationships(file, s);
      if (!claimed.exchange(true)) build_side_tables(file, s);
    } catch (...) {
      failed = std::current_exception();
    }
    const std::exception_ptr side_failed = side.close();
    if (failed) std::rethrow_exception(failed);
    if (side_failed) std::rethrow_exception(side_failed);
  }
  build::check_references(s);
  build::collect_calendar_warnings(s);
  return s;
}

}  // namespace norvo
