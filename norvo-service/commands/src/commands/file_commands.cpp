// open_path and write_text_file.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/file_access.hpp"
#include "norvo/core/settings.hpp"
#include "norvo/wire/reply_values.hpp"

namespace norvo::commands::handlers {

Result<Json> open_path(Call& call, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return path.take_error();
  // Only what the program itself writes may be opened: the Power BI projects and the data folder.
  const std::vector<std::filesystem::path> roots{core::pbi_output_root(call.service), call.service.data_dir};
  auto target = openable_path(*path, roots);
  if (!target) return target.take_error();
  Status opened = call.shell.open_path ? call.shell.open_path(*target) : open_with_desktop(*target);
  if (!opened) return opened.take_error();
  Json out = Json::object();
  wire::json_field_bool(out, "ok", true);
  return out;
}

Result<Json> write_text_file(Call& call, const Json& args) {
  auto path = arg_str(args, "path");
  if (!path) return path.take_error();
  auto content = arg_str(args, "content");
  if (!content) return content.take_error();
  if (Status st = write_dialog_file(call.shell.save_dialog_paths, *path, *content); !st) return st.take_error();
  Json out = Json::object();
  wire::json_field_string(out, "path", *path);
  return out;
}

}  // namespace norvo::commands::handlers
