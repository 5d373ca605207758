/*
 * Reads the flags, works out which path P6 should start, then edits the Tools menu configuration
 * of each installation that has one. Progress and errors go to an append-only log, since the mode
 * has no window; the caller gets only the exit code. Registering settles the launch path before
 * the first configuration is touched, and unregistering removes the launcher copy after the last.
 * An installation that fails is logged and counted, and the others still get their turn.
 */
#include "p6_registration_mode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "norvo/base/file_write.hpp"
#include "norvo/p6/environment.hpp"
#include "norvo/p6/registration.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/path_text.hpp"

namespace norvo::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIdentifier = "com.brantel.norvo";

// A variable that is set but empty counts as unset.
std::optional<fs::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return fs::path(v);
}

// The log, appended to; opened without following a link, readable by the user alone.
class RegistrationLog {
 public:
  RegistrationLog() {
    const fs::path dir = registration_log_dir();
    (void)base::make_private_folder(dir);  // a failure leaves the log unopened
    fd_ = ::open((dir / "p6-registration.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  ~RegistrationLog() {
    if (fd_ >= 0) ::close(fd_);
  }
  RegistrationLog(const RegistrationLog&) = delete;
  RegistrationLog& operator=(const RegistrationLog&) = delete;

  // Does nothing when the log could not be opened, so registration never depends on it. The text
  // is built whole and passed to a single write on an O_APPEND descriptor, which keeps the lines
  // of two runs at the same time from mixing piece by piece.
  void line(const std::string& message) const {
    if (fd_ < 0) return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::string s;
    // tm_year counts from 1900 and tm_mon from 0: 125 and 0 give 2025-01.
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_year + 1900), 4);
    s += '-';
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_mon + 1), 2);
    s += '-';
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_mday), 2);
    s += ' ';
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_hour), 2);
    s += ':';
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_min), 2);
    s += ':';
    append_zero_padded(s, static_cast<uint64_t>(tm.tm_sec), 2);
    s += ' ';
    s += message;
    s += '\n';
    (void)!::write(fd_, s.data(), s.size());
  }

 private:
  int fd_ = -1;
};

// None, or Some("…") with backslashes, quotes and control characters escaped.
std::string backup_debug(const std::optional<fs::path>& backup) {
  if (!backup) return "None";
  std::string out = "Some(\"";
  // The cast in the control test matters for bytes of 0x80 and above: where char is signed, 0xC3
  // is -61 and would pass as a control character, breaking up UTF-8 text.
  for (char c : path_display_text(*backup)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += c == '\n'   ? "\\n"
             : c == '\r' ? "\\r"
             : c == '\t' ? "\\t"
                         : "\\u{" + uint_text(static_cast<unsigned char>(c)) + "}";
    } else {
      out += c;
    }
  }
  return out + "\")";
}

}  // namespace

fs::path registration_log_dir() {
  // A relative XDG_STATE_HOME is passed over, as the XDG base directory specification asks.
  if (auto state = env_path("XDG_STATE_HOME"); state && state->is_absolute()) return *state / kIdentifier / "logs";
  const fs::path home = env_path("HOME").value_or(fs::path("."));
  return home / ".local" / "state" / kIdentifier / "logs";
}

int run_registration_mode(const std::vector<std::string>& args, const fs::path& exe) {
  bool reg = false, unreg = false, dry_run = false;
  std::optional<std::string> target_text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--p6-register") reg = true;
    if (args[i] == "--p6-unregister") unreg = true;
    if (args[i] == "--dry-run") dry_run = true;
    // The first --target wins. One that ends the arguments gives an empty text, the same as no
    // --target at all.
    if (args[i] == "--target" && !target_text) target_text = i + 1 < args.size() ? args[i + 1] : std::string();
  }
  // Removal needs --p6-unregister without --p6-register; with both flags or neither, the run
  // registers.
  const bool registering = reg || !unreg;
  const p6::RegistrationTarget target = p6::registration_target_from(target_text.value_or(""));
  const RegistrationLog log;

  const auto folders = p6::p6_settings_folders();
  if (!folders) {
    log.line("APPDATA not set; nothing to do");
    return 0;
  }
  const auto& local = folders->localappdata;

  // These start as the program's own path and stay so when no launch target can be prepared, so
  // registering still goes ahead with them.
  std::string exe_text = path_display_text(exe);
  std::string dir_text = path_display_text(exe.parent_path());
  if (registering) {
    // A dry run writes nothing, so it reports the launcher copy it would make.
    std::optional<p6::LaunchTarget> planned;
    std::string failure;
    auto prepared = dry_run ? p6::prepare_launch_target(exe, std::nullopt) : p6::prepare_launch_target(exe, local);
    if (prepared.ok()) {
      planned = *prepared;
    } else if (dry_run) {
      planned = p6::planned_launch_target(exe, local);
    }
    // error() is read only when prepared holds one; a dry run without a local folder gets its own
    // text.
    if (!planned) failure = dry_run && !local ? "LOCALAPPDATA not set" : prepared.ok() ? "" : prepared.error().text();
    if (planned) {
      exe_text = path_display_text(planned->exe);
      dir_text = path_display_text(planned->working_dir);
      log.line("launch path for P6: " + exe_text + " (" + planned->method + ")");
    } else {
      log.line("could not prepare a space-free launch path (" + failure + "); using " + exe_text);
    }
  }

  const auto installations = p6::find_p6_installations(folders->appdata, local);
  if (installations.empty())
    log.line("no P6 Professional settings found under " + path_display_text(p6::p6_professional_dir(folders->appdata)));
  int failures = 0;
  for (const auto& inst : installations) {
    if (!inst.config_exists) continue;
    auto r = registering ? p6::register_tools_menu(inst.config_file, target, exe_text, dir_text, dry_run)
                         : p6::unregister_tools_menu(inst.config_file, dry_run);
    // The result holds either an error or a report; only an error raises the count that makes the
    // exit code 1.
    if (auto* err = std::get_if<p6::RegistrationError>(&r)) {
      log.line("P6 " + inst.version + ": FAILED " + p6::fmt_registration_error(*err));
      ++failures;
      continue;
    }
    const auto& rep = std::get<p6::RegistrationReport>(r);
    log.line("P6 " + inst.version + ": " + rep.action + " (" + uint_text(rep.entries_added) + " added, " +
             uint_text(rep.entries_removed) + " removed, backup " + backup_debug(rep.backup_file) + ")");
  }
  // Installations without a configuration file are named after the results of the others and do
  // not count as failures.
  for (const auto& inst : installations)
    if (!inst.config_exists)
      log.line("P6 " + inst.version +
               ": Primavera.Config.xml not found — start P6 once, then register from Norvo's P6 Connection page");
  // The copy goes last because menu entries may still start it until the loop above has handled
  // them.
  if (!registering && !dry_run) p6::remove_launcher_copy(local);
  return failures > 0 ? 1 : 0;
}

}  // namespace norvo::app
