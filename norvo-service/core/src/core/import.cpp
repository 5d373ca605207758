#include "norvo/core/import.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

#include "norvo/base/codec.hpp"
#include "norvo/builder/schedule_builder.hpp"
#include "norvo/connectors/p6xml_import.hpp"
#include "norvo/core/datasets.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/file_read.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/text/worker_pool.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"
#include "norvo/xer/reader.hpp"

namespace norvo::core {
namespace {

// What an import answers: the stored dataset and what it holds, or the dataset the same file gave before.
struct ImportedProject {
  int64_t id = 0;
  std::string short_name;
  std::optional<std::string> name;
};

struct ImportAnswer {
  int64_t dataset_id = 0;
  bool duplicate = false;
  double parse_ms = 0.0;
  std::vector<ImportedProject> projects;
  size_t activities = 0;
  size_t relationships = 0;
  std::vector<std::string> warnings;
};

struct DuplicateAnswer {
  int64_t dataset_id = 0;
  bool duplicate = true;
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::ImportedProject> {
  using T = core::ImportedProject;
  static constexpr std::string_view name = "ImportedProject";
  static constexpr auto fields = std::make_tuple(
      wire::required("id", &T::id), wire::required("shortName", &T::short_name), wire::required("name", &T::name));
};

template <>
struct Record<core::ImportAnswer> {
  using T = core::ImportAnswer;
  static constexpr std::string_view name = "ImportAnswer";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("duplicate", &T::duplicate),
                      wire::required("parseMs", &T::parse_ms), wire::required("projects", &T::projects),
                      wire::required("activities", &T::activities), wire::required("relationships", &T::relationships),
                      wire::required("warnings", &T::warnings));
};

template <>
struct Record<core::DuplicateAnswer> {
  using T = core::DuplicateAnswer;
  static constexpr std::string_view name = "DuplicateAnswer";
  static constexpr auto fields =
      std::make_tuple(wire::required("datasetId", &T::dataset_id), wire::required("duplicate", &T::duplicate));
};

}  // namespace norvo::records

namespace norvo::core {

using nlohmann::json;

namespace {

constexpr const char* kTooLarge = "the file is larger than 1 GiB, the most an import reads";

// Reads a regular file whole, up to kMaxImportBytes; anything else is refused before a byte is read.
Result<std::string> read_whole_file(const std::string& path, const std::stop_token& stop) {
  auto bytes = read_regular_file(path, FileReadLimit{kMaxImportBytes, kTooLarge}, stop);
  if (bytes) return bytes;
  if (stop.stop_requested()) return Error("reading " + path, {"cancelled", "Norvo is shutting down"});
  return Error("reading " + path, {bytes.error().message});
}

Error stopped_import(const std::string& file_name) { return Error(file_name, {"cancelled", "Norvo is shutting down"}); }

json duplicate_answer(int64_t id) { return wire::wire_json(DuplicateAnswer{.dataset_id = id}); }

}  // namespace

std::string import_file_name(std::string_view path) {
  // The last component, ignoring trailing separators; "." and ".." name no file.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || !is_valid_utf8(last)) return "schedule.xer";
  return std::string(last);
}

std::string import_dataset_name(std::string_view name) {
  for (std::string_view suffix : {".xer", ".XER", ".xml", ".XML"})
    while (name.ends_with(suffix)) name.remove_suffix(suffix.size());
  return std::string(name);
}

bool is_p6xml_file(std::string_view bytes, std::string_view file_name) {
  // The search for an ASCII text finds the same in the raw bytes as in their lossy UTF-8 decoding.
  if (bytes.substr(0, 4096).find("APIBusinessObjects") != std::string_view::npos) return true;
  if (file_name.size() > 3) {
    if (ascii_iequals(file_name.substr(file_name.size() - 4), ".xml")) return true;
  }
  return false;
}

namespace {

Result<json> import_bytes(Service& service, std::string_view bytes, std::string* owned, const std::string& file_name,
                          std::stop_token stop);

}  // namespace

Result<json> import_file_path(Service& service, std::string_view path, std::stop_token stop) {
  auto bytes = read_whole_file(std::string(path), stop);
  if (!bytes) return bytes.take_error();
  return import_bytes(service, *bytes, &*bytes, import_file_name(path), stop);
}

Result<json> import_schedule_file(Service& service, std::string_view bytes, const std::string& file_name,
                                  std::stop_token stop) {
  return import_bytes(service, bytes, nullptr, file_name, stop);
}

namespace {

// Whether the store holds an original with this digest already: its id, else none.
Result<std::optional<int64_t>> stored_original(Service& service, const std::string& digest) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  return store_find_original_by_sha256(**store, digest);
}

// Imports the bytes; `owned`, when given, holds them and is emptied once the schedule is built, so that
// the file's bytes and its compressed payload never stand in memory together.
Result<json> import_bytes(Service& service, std::string_view bytes, std::string* owned, const std::string& file_name,
                          std::stop_token stop) {
  const auto start = std::chrono::steady_clock::now();
  Schedule schedule;
  std::string digest;
  if (is_p6xml_file(bytes, file_name)) {
    digest = base::sha256_hex(bytes);
    auto found = stored_original(service, digest);
    if (!found) return found.take_error();
    if (*found) return duplicate_answer(**found);
    auto read = connectors::read_p6xml_schedule(bytes, file_name);
    if (!read) return Error(file_name + ": " + read.error().message);
    schedule = std::move(read).value();
  } else {
    // The digest is taken while the tables are read and built. A file stored before is answered as soon
    // as the digest is known: before the build when it is ready by then, else after it.
    // On a pool thread; here when none took it up by the time the digest is needed.
    BesideTask hashing([&] { digest = base::sha256_hex(bytes); });
    auto take_digest = [&] { hashing.finish(); };
    auto file = read_xer_tables(bytes);
    bool checked = false;
    if (!file || hashing.done()) {
      take_digest();
      checked = true;
      auto found = stored_original(service, digest);
      if (!found) return found.take_error();
      if (*found) return duplicate_answer(**found);
    }
    if (!file) return Error(file_name + ": " + file.error().message);
    schedule = build_schedule(*file, file_name);
    if (!checked) {
      take_digest();
      auto found = stored_original(service, digest);
      if (!found) return found.take_error();
      if (*found) return duplicate_answer(**found);
    }
  }
  if (owned) std::string().swap(*owned);
  schedule.source.sha256 = digest;
  const auto elapsed = std::chrono::steady_clock::now() - start;
  double parse_ms = elapsed.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(elapsed).count();

  const std::string name = import_dataset_name(file_name);
  if (stop.stop_requested()) return stopped_import(file_name);
  // Compressed before the lock is taken, so other commands do not wait for it.
  auto payload = encode_schedule_payload(schedule);
  if (!payload) return payload.take_error();
  if (stop.stop_requested()) return stopped_import(file_name);
  int64_t id = 0;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    // Checked again under the lock that inserts: two imports of one file at once give one dataset.
    auto found = store_find_original_by_sha256(**store, digest);
    if (!found) return found.take_error();
    if (*found) return duplicate_answer(**found);
    auto inserted = store_insert_dataset_encoded(**store, "original", name, schedule, *payload, std::nullopt);
    if (!inserted) return inserted.take_error();
    id = *inserted;
  }

  ImportAnswer answer{.dataset_id = id,
                      .parse_ms = parse_ms,
                      .projects = {},
                      .activities = schedule.activities.size(),
                      .relationships = schedule.relationships.size(),
                      .warnings = schedule.warnings};
  for (const Project& p : schedule.projects) answer.projects.push_back({p.id, p.short_name, p.name});
  // Freeing a large schedule's many small allocations takes about a millisecond: a pool thread does it
  // while the reply goes out.
  WorkerPool::shared().submit([doomed = std::make_shared<Schedule>(std::move(schedule))] {});
  return wire::wire_json(answer);
}

}  // namespace

}  // namespace norvo::core
