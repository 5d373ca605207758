// powerbi_export: re-read a live dataset when asked, publish the project, write (or keep) its Power
// BI project with the generator and open the project folder.
#include "handlers.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/file_access.hpp"
#include "norvo/core/cache.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/p6_database.hpp"
#include "norvo/core/powerbi_root.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/core/service.hpp"
#include "norvo/pbip/project_writer.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {
namespace {

// A source re-read that failed; the export goes on with the stored project.
struct RefreshFailed {
  std::string error;
  bool ok = false;
};

// The written Power BI project and what became of its opening, its publication and the source re-read.
struct ExportedProject {
  std::string pbip;
  std::string folder;
  bool created = false;
  std::vector<std::string> pages;
  std::optional<bool> opened = false;  // false when not asked, none when opening failed
  std::optional<std::string> open_error;
  Json sync;            // the publication's own reply
  Json source_refresh;  // null when not re-read, else done or RefreshFailed
};

// With all projects, the keys the master project adds to the reply: what was published and the project
// the master opens on.
struct MasterExport {
  Json all_projects;
  std::string default_project;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::MasterExport> {
  using T = commands::handlers::MasterExport;
  static constexpr std::string_view name = "MasterExport";
  static constexpr auto fields = std::make_tuple(wire::required<wire::AsReply>("allProjects", &T::all_projects),
                                                 wire::required("defaultProject", &T::default_project));
};

template <>
struct Record<commands::handlers::RefreshFailed> {
  using T = commands::handlers::RefreshFailed;
  static constexpr std::string_view name = "RefreshFailed";
  static constexpr auto fields = std::make_tuple(wire::required("error", &T::error), wire::required("ok", &T::ok));
};

template <>
struct Record<commands::handlers::ExportedProject> {
  using T = commands::handlers::ExportedProject;
  static constexpr std::string_view name = "ExportedProject";
  static constexpr auto fields = std::make_tuple(
      wire::required("pbip", &T::pbip), wire::required("folder", &T::folder), wire::required("created", &T::created),
      wire::required("pages", &T::pages), wire::required("opened", &T::opened),
      wire::required("openError", &T::open_error), wire::required<wire::AsReply>("sync", &T::sync),
      wire::required<wire::AsReply>("sourceRefresh", &T::source_refresh));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

Result<Json> powerbi_export(Call& call, const Json& args) {
  core::Service& service = call.service;
  auto ids = core::arg_dataset_project_ids(args);
  if (!ids) return ids.take_error();
  const int64_t dataset_id = ids->dataset_id;
  const int64_t project_id = ids->project_id;
  std::optional<std::string> module = opt_str(args, "module");
  if (module && (module->empty() || *module == "master")) module.reset();
  const bool rebuild = flag(args, "rebuild");
  const bool open = flag_unless_false(args, "open");
  const bool refresh_source = flag_unless_false(args, "refreshSource");
  const bool all_projects = !module && flag(args, "allProjects");

  // The projects folder is checked first: a folder the user may not write to stops the export at once.
  auto checked_root = core::pbi_checked_output_root(service);
  if (!checked_root) return checked_root.take_error();
  const std::filesystem::path root = std::move(checked_root).value();

  auto list = core::stored_datasets(service);
  if (!list) return list.take_error();
  bool live = false;
  for (const auto& d : *list)
    if (d.id == dataset_id && d.source_key) live = true;

  Json source_refresh = nullptr;
  if (live && refresh_source) {
    auto refreshed = core::refresh_dataset_source(service, dataset_id);
    source_refresh =
        refreshed ? core::done_reply() : wire::wire_json(RefreshFailed{.error = refreshed.error().message});
  }

  auto sync = service.ports.bi_publish_project(service, dataset_id, project_id, core::every_bi_section());
  if (!sync) return sync.take_error();

  std::optional<MasterExport> master;
  Result<pbip::PbipProject> written = Error("");
  if (all_projects) {
    auto all = service.ports.bi_publish_all(service);
    if (!all) return all.take_error();
    auto label = service.ports.bi_project_label(service, bi::bi_project_key(dataset_id, project_id));
    if (!label) return label.take_error();
    const std::string folder = path_display_text(bi::bi_data_path(service.data_dir, "_all"));
    written = pbip::pbip_write_master(root, *label, folder, rebuild);
    master = MasterExport{.all_projects = std::move(*all), .default_project = *label};
  } else {
    auto schedule = core::load_dataset(service, dataset_id);
    if (!schedule) return schedule.take_error();
    std::string label = "Project " + std::to_string(project_id);
    for (const auto& p : (*schedule)->projects)
      if (p.id == project_id) {
        label = p.short_name;
        break;
      }
    const std::string folder =
        path_display_text(bi::bi_data_path(service.data_dir, bi::bi_project_key(dataset_id, project_id)));
    written = pbip::pbip_write_module(root, label, module ? std::optional<std::string_view>(*module) : std::nullopt,
                                      folder, rebuild);
  }
  if (!written) return written.take_error();
  // What open_path may open later; the project is written whether or not this is remembered.
  (void)core::pbip_remember_folder(service, written->folder);

  // Power BI Desktop is a Windows program: here the project folder is handed to the desktop.
  ExportedProject exported{.pbip = path_display_text(written->pbip_file),
                           .folder = path_display_text(written->folder),
                           .created = written->created,
                           .pages = written->pages,
                           .opened = false,
                           .open_error = std::nullopt,
                           .sync = std::move(*sync),
                           .source_refresh = std::move(source_refresh)};
  if (open) {
    Status st = call.shell.open_path ? call.shell.open_path(written->folder) : open_with_desktop(written->folder);
    exported.opened = st ? std::optional<bool>(true) : std::nullopt;
    if (!st) exported.open_error = st.error().message;
  }
  Json out = wire::wire_json(exported);
  if (master) out.update(wire::wire_json(*master));
  return out;
}

}  // namespace norvo::commands::handlers
