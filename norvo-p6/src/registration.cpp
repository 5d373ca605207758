// Register and unregister in one Primavera.Config.xml: strict reading, a backup that is never
// overwritten, and a replacement through a verified temporary file.
#include "norvo/p6/registration.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "file_io.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/text/folder_sync.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::p6 {

namespace fs = std::filesystem;

namespace {

// Reads the configuration, has its Tools menu edited in memory, and puts the result back on disk.
// Registering and unregistering follow the same path: read, edit, check, back up, then replace the
// file by a rename. A dry run leaves before the backup, so it reports the planned change without
// writing. The byte order mark is taken off on reading and its presence carried along, so that
// writing can restore it.
RegistrationError io_error(std::string text) { return {RegistrationError::Kind::Io, std::move(text)}; }

// Keeps the permission bits and the set-id and sticky bits, dropping the file type, so a new file
// can take over the mode of the old one. The fallback applies when the file cannot be queried.
unsigned file_mode(const fs::path& path, unsigned fallback) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fallback;
  return static_cast<unsigned>(st.st_mode) & 07777u;
}

std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::string s;
  // The struct counts years from 1900 and months from 0, so 124 and 0 become 2024 and 01. Fixed
  // widths make the stamps sort by time, as in 20240105-090307.
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_year + 1900), 4);
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_mon + 1), 2);
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_mday), 2);
  s += '-';
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_hour), 2);
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_min), 2);
  append_zero_padded(s, static_cast<uint64_t>(tm.tm_sec), 2);
  return s;
}

}  // namespace

RegResult<ConfigText> read_config_text(const fs::path& path) {
  auto bytes = detail::read_settings_file(path);
  if (!bytes.ok()) return io_error(bytes.error().text());
  std::string_view b = *bytes;
  // Tested before the UTF-8 check so that the error can name UTF-16; the byte FF never occurs in
  // valid UTF-8 and would otherwise be reported as "non-UTF-8".
  if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
    return RegistrationError{RegistrationError::Kind::UnsupportedEncoding, "UTF-16"};
  ConfigText out;
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    // Byte ranges found by later parsing count from the text after the mark, so the mark must be
    // gone before any edit.
    b.remove_prefix(3);
    out.had_bom = true;
  }
  if (!is_valid_utf8(b)) return RegistrationError{RegistrationError::Kind::UnsupportedEncoding, "non-UTF-8"};
  out.text = std::string(b);
  return out;
}

RegResult<fs::path> backup_config_file(const fs::path& path) {
  auto bytes = detail::read_settings_file(path);
  if (!bytes.ok()) return io_error(bytes.error().text());
  const std::string base = path_display_text(path.filename()) + ".norvo-backup-" + local_stamp();
  const unsigned mode = file_mode(path, 0600);
  // The first try uses the plain stamp, later ones append -2, -3 and so on up to -999, which
  // separates backups made within the same second.
  for (unsigned n = 1; n < 1000; ++n) {
    const fs::path target = path.parent_path() / (n == 1 ? base : base + "-" + uint_text(n));
    // O_EXCL makes creation fail if the name exists, so claiming a name and testing it are one
    // step. Only then is the content written to the claimed path.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      // Only a taken name leads to another try; other errors, such as a folder without write
      // permission, would repeat for each number.
      if (errno == EEXIST) continue;
      return io_error(std::strerror(errno));
    }
    ::close(fd);
    auto written = detail::write_file_synced(target, *bytes, mode);
    if (!written.ok()) return io_error(written.error().text());
    return target;
  }
  return io_error("too many backups within one second");
}

RegResult<std::monostate> write_config_atomically(const fs::path& path, const std::string& text, bool had_bom) {
  fs::path tmp = path;
  // Primavera.Config.xml becomes Primavera.Config.xml.norvo-tmp in the same folder, which keeps
  // the later rename within one file system.
  tmp.replace_extension(".xml.norvo-tmp");
  std::string bytes = had_bom ? "\xEF\xBB\xBF" + text : text;
  std::error_code ec;
  // A stale temporary file (or a link planted in its place) goes first; the new one is made afresh.
  if (fs::is_symlink(fs::symlink_status(tmp, ec))) fs::remove(tmp, ec);
  auto written = detail::write_file_synced(tmp, bytes, file_mode(path, 0644));
  if (!written.ok()) return io_error(written.error().text());
  // The bytes are read back from disk and parsed before the rename, so a damaged or malformed
  // result leaves the real file untouched.
  auto back = read_config_text(tmp);
  if (auto* err = std::get_if<RegistrationError>(&back)) return *err;
  auto parsed = parse_config_xml(std::get<ConfigText>(back).text);
  if (auto* err = std::get_if<RegistrationError>(&parsed)) return *err;
  // The rename replaces the old file in one step: a reader opening the path gets either the old
  // content or the new, not a partly written file.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return io_error(std::strerror(errno));
  (void)sync_folder(path.parent_path());  // the new file is in place whatever the flush of its folder gives
  return std::monostate{};
}

RegResult<RegistrationReport> register_tools_menu(const fs::path& config_file, RegistrationTarget target,
                                                  const std::string& exe, const std::string& working_dir,
                                                  bool dry_run) {
  auto read = read_config_text(config_file);
  if (auto* err = std::get_if<RegistrationError>(&read)) return *err;
  const ConfigText& config = std::get<ConfigText>(read);
  auto edit_r = edit_tools_menu(config.text, target, exe, working_dir, tools_menu_entries());
  if (auto* err = std::get_if<RegistrationError>(&edit_r)) return *err;
  ToolsMenuEdit& edit = std::get<ToolsMenuEdit>(edit_r);
  RegistrationReport report;
  report.config_file = config_file;
  // Own entries are removed and written anew on each run, so a removal count above zero means that
  // an earlier registration was replaced.
  report.action = edit.removed > 0 ? "updated" : "registered";
  report.sections_updated = edit.sections_updated;
  report.entries_added = edit.added;
  report.entries_removed = edit.removed;
  report.preserved_foreign_entries = edit.foreign_entries;
  report.dry_run = dry_run;
  if (dry_run) return report;
  // A failed backup ends the call here, while the configuration is still unchanged.
  auto backup = backup_config_file(config_file);
  if (auto* err = std::get_if<RegistrationError>(&backup)) return *err;
  report.backup_file = std::get<fs::path>(backup);
  auto written = write_config_atomically(config_file, edit.text, config.had_bom);
  if (auto* err = std::get_if<RegistrationError>(&written)) return *err;
  return report;
}

RegResult<RegistrationReport> unregister_tools_menu(const fs::path& config_file, bool dry_run) {
  auto read = read_config_text(config_file);
  if (auto* err = std::get_if<RegistrationError>(&read)) return *err;
  const ConfigText& config = std::get<ConfigText>(read);
  auto before = list_foreign_entries(config.text);
  if (auto* err = std::get_if<RegistrationError>(&before)) return *err;
  auto stripped = remove_own_entries(config.text);
  if (auto* err = std::get_if<RegistrationError>(&stripped)) return *err;
  auto& [text, removed] = std::get<std::pair<std::string, std::size_t>>(stripped);
  auto after = list_foreign_entries(text);
  if (auto* err = std::get_if<RegistrationError>(&after)) return *err;
  // Both lists are sorted and keep duplicates, so the comparison notices an entry that was lost,
  // renamed or doubled, though not one whose inner content changed.
  if (std::get<std::vector<std::string>>(after) != std::get<std::vector<std::string>>(before))
    return RegistrationError{RegistrationError::Kind::ValidationFailed, "non-Norvo entries changed during removal"};
  RegistrationReport report;
  report.config_file = config_file;
  report.entries_removed = removed;
  report.preserved_foreign_entries = std::get<std::vector<std::string>>(before);
  report.dry_run = dry_run;
  // With nothing removed, neither a backup nor a rewrite takes place, and the report has the same
  // action in a dry run.
  if (removed == 0) {
    report.action = "nothing to remove";
    return report;
  }
  report.action = "unregistered";
  if (dry_run) return report;
  auto backup = backup_config_file(config_file);
  if (auto* err = std::get_if<RegistrationError>(&backup)) return *err;
  report.backup_file = std::get<fs::path>(backup);
  auto written = write_config_atomically(config_file, text, config.had_bom);
  if (auto* err = std::get_if<RegistrationError>(&written)) return *err;
  return report;
}

}  // namespace norvo::p6
