// list_datasets, import_xer_path, import_summary and delete_dataset.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/import.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/wire/schedule_summary_json.hpp"
#include "norvo/wire/stored_records_json.hpp"

namespace norvo::commands::handlers {

Result<wire::Reply> list_datasets(Call& call, const Json&) {
  auto records = core::stored_datasets(call.service);
  if (!records) return records.take_error();
  return wire::written_reply<&wire::write_dataset_records>(*records);
}

// The stop token is passed down so that a long import can be told to stop by the caller.
Result<Json> import_xer_path(Call& call, const Json& args) {
  auto path = arg_path(args, "path");
  if (!path) return path.take_error();
  return core::import_file_path(call.service, *path, call.stop_token());
}

// Works on the loaded schedule, not on the stored record that list_datasets returns, so the
// dataset has to load before there is a summary. The double dereference goes through the result
// and then the handle it holds.
Result<wire::Reply> import_summary(Call& call, const Json& args) {
  auto id = arg_int(args, "datasetId");
  if (!id) return id.take_error();
  auto schedule = core::load_dataset(call.service, *id);
  if (!schedule) return schedule.take_error();
  return wire::written_reply<&wire::write_import_summary>(**schedule);
}

// The arguments go on whole, because the core function reads and checks the id itself.
Result<Json> delete_dataset(Call& call, const Json& args) { return core::delete_dataset(call.service, args); }

}  // namespace norvo::commands::handlers
