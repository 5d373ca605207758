// open_path and write_text_file.
#include "handlers.hpp"
#include "norvo/commands/args.hpp"
#include "norvo/commands/file_access.hpp"
#include "norvo/core/powerbi_root.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::commands::handlers {
namespace {

struct WrittenFile {
  std::string path;
};

}  // namespace
}  // namespace norvo::commands::handlers

namespace norvo::records {

template <>
struct Record<commands::handlers::WrittenFile> {
  using T = commands::handlers::WrittenFile;
  static constexpr std::string_view name = "WrittenFile";
  static constexpr auto fields = std::make_tuple(wire::required("path", &T::path));
};

}  // namespace norvo::records

namespace norvo::commands::handlers {

Result<wire::Reply> open_path(Call& call, const Json& args) {
  auto path = arg_path(args, "path");
  if (!path) return path.take_error();
  // Only what the program itself wrote may be opened: the data folder, the project folders that exports
  // wrote, and the projects folder itself (as a folder, not what else lies in it).
  OpenableRoots allowed;
  if (auto written = core::pbip_remembered_folders(call.service)) allowed.resolved = std::move(*written);
  allowed.resolved.push_back(call.service.data_dir_at_start);
  if (auto root = core::pbi_checked_output_root(call.service)) allowed.folders.push_back(*root);
  auto target = openable_path(*path, allowed);
  if (!target) return target.take_error();
  Status opened = call.shell.open_path ? call.shell.open_path(*target) : open_with_desktop(*target);
  if (!opened) return opened.take_error();
  return core::written_done_reply();
}

Result<wire::Reply> write_text_file(Call& call, const Json& args) {
  auto path = arg_path(args, "path");
  if (!path) return path.take_error();
  auto content = arg_str(args, "content");
  if (!content) return content.take_error();
  if (Status st = write_dialog_file(call.shell.save_dialog_paths, *path, *content); !st) return st.take_error();
  return wire::record_reply(WrittenFile{.path = std::string(*path)});
}

}  // namespace norvo::commands::handlers
