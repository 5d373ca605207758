// The Power BI commands: publish one project, the published list with the folders, and unpublish.
// Publishing itself lives behind the service's ports.
#include "handlers.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/service.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {
namespace {

// Where publishing writes and what it has published.
struct PublishStatus {
  std::string db_path;
  std::string root;
  std::vector<core::BiPublished> published;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<core::BiPublished> {
  using T = core::BiPublished;
  static constexpr std::string_view name = "BiPublished";
  static constexpr auto fields =
      std::make_tuple(wire::required("pk", &T::pk), wire::required("datasetId", &T::dataset_id),
                      wire::required("projectId", &T::project_id));
};

template <>
struct Record<commands::handlers::PublishStatus> {
  using T = commands::handlers::PublishStatus;
  static constexpr std::string_view name = "PublishStatus";
  static constexpr auto fields =
      std::make_tuple(wire::required("dbPath", &T::db_path), wire::required("root", &T::root),
                      wire::required("published", &T::published));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {
namespace {

Result<wire::Reply> status_reply(core::Service& service) {
  auto published = service.ports.bi_published_list(service);
  if (!published) return published.take_error();
  return wire::record_reply(PublishStatus{.db_path = path_display_text(bi::bi_db_path(service.data_dir)),
                                          .root = path_display_text(core::pbi_output_root(service)),
                                          .published = std::move(*published)});
}

}  // namespace

Result<Json> powerbi_sync(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  return call.service.ports.bi_publish_project(call.service, ids->dataset_id, ids->project_id,
                                               core::every_bi_section());
}

Result<wire::Reply> powerbi_status(Call& call, const Json&) { return status_reply(call.service); }

Result<wire::Reply> powerbi_unpublish(Call& call, const Json& args) {
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  // A pair that was never published has nothing to remove: the answer is the status all the same.
  if (auto st = call.service.ports.bi_unpublish_project(call.service, ids->dataset_id, ids->project_id); !st)
    return st.take_error();
  return status_reply(call.service);
}

}  // namespace norvo::commands::handlers
