#include "norvo/pbip/project_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "norvo/base/file_write.hpp"
#include "norvo/pbip/files.hpp"
#include "norvo/pbip/ids.hpp"
#include "norvo/pbip/module_catalogue.hpp"
#include "norvo/pbip/names.hpp"
#include "norvo/pbip/report/module_pages.hpp"
#include "norvo/pbip/report/preselect.hpp"
#include "norvo/pbip/report/report_writer.hpp"
#include "norvo/pbip/semantic_model.hpp"

namespace norvo::pbip {

namespace fs = std::filesystem;

namespace {

// Any file-system object of that name counts; a failed query counts as missing.
bool pbip_file_exists(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  return !ec && fs::exists(st);
}

// Whether the kept model's expressions.tmdl reads the current data folder (a missing or unreadable
// file does not).
bool model_reads_folder(const fs::path& model_folder, std::string_view data_folder) {
  std::error_code ec;
  const fs::path file = model_folder / "definition" / "expressions.tmdl";
  if (!fs::is_regular_file(file, ec)) return false;
  FILE* in = std::fopen(file.c_str(), "rb");
  if (!in) return false;
  std::string text;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return false;
  const std::string expected = tmdl_expressions_text(data_folder);
  // The line that names the folder, whatever else the user changed in the file.
  const size_t start = expected.find("expression NorvoDataFolder = ");
  const std::string folder_line = expected.substr(start, expected.find('\n', start) - start);
  return text.find(folder_line) != std::string::npos;
}

std::vector<std::string> display_names(const std::vector<PageSpec>& pages) {
  std::vector<std::string> out;
  out.reserve(pages.size());
  for (const PageSpec& p : pages) out.push_back(p.display_name);
  return out;
}

struct ProjectPlan {
  std::string name;
  fs::path folder;
  std::vector<PageSpec> pages;
  bool master = false;
  std::optional<std::string> default_label;
};

Json pbip_file_json(const std::string& name) {
  Json pbip = Json::object();
  pbip["$schema"] = pbip_schema("/pbip/pbipProperties/1.0.0/schema.json");
  pbip["artifacts"] = Json::array({Json{{"report", {{"path", name + ".Report"}}}}});
  pbip["settings"] = Json{{"enableAutoRecovery", true}};
  pbip["version"] = "1.0";
  return pbip;
}

// The .pbip file marks a project as whole. It goes before anything of the project is written again and
// comes back last, so a writer stopped in between leaves a folder that the next export writes in full.
Status withdraw_marker(const fs::path& pbip_file) {
  struct stat st {};
  if (::lstat(pbip_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ok_status();
  if (::unlink(pbip_file.c_str()) != 0 && errno != ENOENT)
    return Error("writing " + pbip_file.string(), {std::generic_category().message(errno)});
  return ok_status();
}

Result<PbipProject> write_or_keep(const ProjectPlan& plan, std::string_view data_folder, bool rebuild) {
  PbipProject out;
  out.folder = plan.folder;
  out.pbip_file = plan.folder / (plan.name + ".pbip");
  out.pages = display_names(plan.pages);
  const fs::path model = plan.folder / (plan.name + ".SemanticModel");
  const fs::path report = plan.folder / (plan.name + ".Report");
  // The writers below delete their definition folders: none of these may lead through a link.
  for (const fs::path& p : {model / "definition", report / "definition", out.pbip_file})
    if (Status st = pbip_check_no_links(p); !st) return st.take_error();

  if (!rebuild && pbip_file_exists(out.pbip_file)) {
    out.created = false;
    // A moved data folder must not be kept forever: the model alone follows it.
    if (!model_reads_folder(model, data_folder)) {
      if (Status st = withdraw_marker(out.pbip_file); !st) return st.take_error();
      if (Status st = pbip_write_semantic_model(model, data_folder, plan.master); !st) return st.take_error();
      if (Status st = base::sync_file_system(plan.folder); !st)
        return Error("writing " + plan.folder.string(), {st.error().message});
      if (!pbip_file_exists(out.pbip_file))
        if (Status st = pbip_write_json(out.pbip_file, pbip_file_json(plan.name)); !st) return st.take_error();
    }
    if (plan.default_label) {
      auto changed = pbip_preselect_project(report, *plan.default_label);
      if (!changed) return changed.take_error();
    }
    return out;
  }

  if (Status st = withdraw_marker(out.pbip_file); !st) return st.take_error();
  if (Status st = pbip_write_semantic_model(model, data_folder, plan.master); !st) return st.take_error();
  if (Status st = pbip_write_json(model / ".platform", pbip_platform_json("SemanticModel", plan.name)); !st)
    return st.take_error();
  if (Status st = pbip_write_report(report, plan.name + ".SemanticModel", plan.pages, plan.default_label); !st)
    return st.take_error();
  if (Status st = pbip_write_json(report / ".platform", pbip_platform_json("Report", plan.name)); !st)
    return st.take_error();
  if (Status st = pbip_write_file(plan.folder / ".gitignore", kPbipGitignore); !st) return st.take_error();
  if (Status st = base::sync_file_system(plan.folder); !st)
    return Error("writing " + plan.folder.string(), {st.error().message});
  if (Status st = pbip_write_json(out.pbip_file, pbip_file_json(plan.name)); !st) return st.take_error();
  out.created = true;
  return out;
}

// The root with its links resolved, so that any link the writers meet below it was planted there.
fs::path resolved_root(const fs::path& root) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::absolute(root, ec), ec);
  return ec ? root : resolved;
}

}  // namespace

Json pbip_platform_json(std::string_view type, std::string_view display_name) {
  std::string key(type);
  key.append("/").append(display_name);
  Json out = Json::object();
  out["$schema"] = pbip_schema("/gitIntegration/platformProperties/2.0.0/schema.json");
  out["config"] = Json{{"logicalId", pbi_lineage_tag(key)}, {"version", "2.0"}};
  out["metadata"] = Json{{"displayName", std::string(display_name)}, {"type", std::string(type)}};
  return out;
}

Result<PbipProject> pbip_write_master(const fs::path& root, std::string_view label, std::string_view data_folder,
                                      bool rebuild) {
  ProjectPlan plan;
  plan.name = std::string(kMasterProjectName);
  plan.folder = resolved_root(root) / "All Projects" / "Norvo Master";
  plan.pages = pbi_module_pages(std::nullopt);
  plan.master = true;
  plan.default_label = std::string(label);
  return write_or_keep(plan, data_folder, rebuild);
}

Result<PbipProject> pbip_write_module(const fs::path& root, std::string_view label,
                                      std::optional<std::string_view> module_id, std::string_view data_folder,
                                      bool rebuild) {
  ModuleSpec spec = pbip_module_spec(module_id);
  ProjectPlan plan;
  plan.name = pbip_safe_name(std::string(label) + " - " + spec.title);
  plan.folder = resolved_root(root) / pbip_safe_name(label) / pbip_safe_name(spec.title);
  plan.pages = std::move(spec.pages);
  return write_or_keep(plan, data_folder, rebuild);
}

}  // namespace norvo::pbip
