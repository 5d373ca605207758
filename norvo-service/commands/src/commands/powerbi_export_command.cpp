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
#include "norvo/core/service.hpp"
#include "norvo/core/powerbi_root.hpp"
#include "norvo/core/text_util.hpp"
#include "norvo/pbip/project_writer.hpp"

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

  bool live = false;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    auto list = core::store_list_datasets(**store);
    if (!list) return list.take_error();
    for (const auto& d : *list)
      if (d.id == dataset_id && d.source_key) live = true;
  }

  Json source_refresh = nullptr;
  if (live && refresh_source) {
    auto refreshed = core::refresh_dataset_source(service, dataset_id);
    source_refresh = refreshed ? Json{{"ok", true}} : Json{{"error", refreshed.error().message}, {"ok", false}};
  }

  auto sync = service.ports.bi_publish_project(service, dataset_id, project_id, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  if (!sync) return sync.take_error();

  Json out = Json::object();
  Result<pbip::PbipProject> written = Error("");
  if (all_projects) {
    auto all = service.ports.bi_publish_all(service);
    if (!all) return all.take_error();
    auto label = service.ports.bi_project_label(service, bi::bi_project_key(dataset_id, project_id));
    if (!label) return label.take_error();
    const std::string folder = core::display_to_string(bi::bi_data_path(service.data_dir, "_all"));
    written = pbip::pbip_write_master(root, *label, folder, rebuild);
    out["allProjects"] = std::move(*all);
    out["defaultProject"] = *label;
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
        core::display_to_string(bi::bi_data_path(service.data_dir, bi::bi_project_key(dataset_id, project_id)));
    written = pbip::pbip_write_module(root, label, module ? std::optional<std::string_view>(*module) : std::nullopt,
                                      folder, rebuild);
  }
  if (!written) return written.take_error();
  // What open_path may open later; the project is written whether or not this is remembered.
  (void)core::pbip_remember_folder(service, written->folder);

  // Power BI Desktop is a Windows program: here the project folder is handed to the desktop.
  Json opened = false, open_error = nullptr;
  if (open) {
    Status st = call.shell.open_path ? call.shell.open_path(written->folder) : open_with_desktop(written->folder);
    opened = st ? Json(true) : Json(nullptr);
    if (!st) open_error = st.error().message;
  }

  Json pages = Json::array();
  for (const std::string& p : written->pages) pages.push_back(p);
  out["pbip"] = core::display_to_string(written->pbip_file);
  out["folder"] = core::display_to_string(written->folder);
  out["created"] = written->created;
  out["pages"] = std::move(pages);
  out["opened"] = std::move(opened);
  out["openError"] = std::move(open_error);
  out["sync"] = std::move(*sync);
  out["sourceRefresh"] = std::move(source_refresh);
  return out;
}

}  // namespace norvo::commands::handlers
