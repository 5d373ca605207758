/*
 * Builds the running service over a data folder and answers who is using it. Opening makes the
 * folder private first, then opens the database inside it, and only then constructs the Service,
 * which puts the store and the launch record each behind its own ranked lock. The launch record
 * can be replaced later, and the user's name is looked up there before the environment.
 */
#include "norvo/core/service.hpp"

#include <cstdlib>
#include <system_error>

#include "norvo/base/file_write.hpp"
#include "norvo/core/mc_jobs.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::core {

namespace {

// weakly_canonical accepts a path whose last parts do not exist yet; if it fails, the path is made
// absolute and tidied as text, without following links.
std::filesystem::path resolved_now(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path out = std::filesystem::weakly_canonical(dir, ec);
  return ec ? std::filesystem::absolute(dir, ec).lexically_normal() : out;
}

}  // namespace

// The two revision members are taken from opened_store before it is moved into store. Members are
// initialised in the order the class declares them, so store has to stay declared after both.
Service::Service(std::filesystem::path dir, Store opened_store, p6::LaunchContext launch_record)
    : data_dir(std::move(dir)),
      data_dir_at_start(resolved_now(data_dir)),
      dataset_revisions(opened_store.revisions),
      settings_revision(opened_store.settings_revision),
      store("store", base::LockRank::Store, std::move(opened_store)),
      launch("launch record", base::LockRank::LaunchRecord, std::move(launch_record)) {}

// Jobs are joined in the body, while the members of the service still exist.
Service::~Service() { join_mc_jobs(*this); }

namespace {

std::optional<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || p.empty()) return std::nullopt;
  return p;
}

// An unset variable and one that is not valid UTF-8 both count as absent, so current_user goes on
// to its next source.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

}  // namespace

Result<std::shared_ptr<Service>> service_open(const std::filesystem::path& data_dir, p6::LaunchContext launch) {
  // The user's data alone: the folder is 0700 from its creation, and made so when older versions left it open.
  if (Status st = base::make_private_folder(data_dir); !st) return st.take_error();
  auto store = store_open(data_dir / "norvo.db");
  if (!store) return store.take_error();
  auto service = std::make_shared<Service>(data_dir, std::move(store).value(), std::move(launch));
  service->exe_path = running_executable();
  return service;
}

Status set_launch_context(Service& service, p6::LaunchContext launch) {
  auto g = service.launch.lock();
  if (!g) return g.take_error();
  **g = std::move(launch);
  return ok_status();
}

std::optional<std::string> current_user(Service& service) {
  {
    auto g = service.launch.lock();
    // A failed lock ends the search with no name; the environment is asked only when the record
    // was read and names no user.
    if (!g) return std::nullopt;
    if ((*g)->user) return *(*g)->user;
  }
  if (auto v = env_text("USERNAME")) return v;
  if (auto v = env_text("USER")) return v;
  return std::nullopt;
}

}  // namespace norvo::core
