#pragma once
// Import of a schedule file (P6 XER or P6 XML export) into a dataset of kind "original".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "norvo/text/result.hpp"

namespace norvo::core {

struct Service;

// The largest file an import reads: 1 GiB.
inline constexpr uint64_t kMaxImportBytes = uint64_t{1} << 30;

// Reads the file whole and imports it. Fails with "reading {path}" and as cause the system's error,
// "not a regular file" (a FIFO, a device, a socket: nothing is read from it), or "the file is larger
// than 1 GiB, the most an import reads".
//
// Stopping: once `stop` is requested the read ends and nothing is stored; the error is
// "reading {path}" or "{file name}", with the causes "cancelled" and "Norvo is shutting down".
Result<nlohmann::json> import_file_path(Service& service, std::string_view path, std::stop_token stop = {});

// Imports file bytes. A file whose SHA-256 is already stored as an "original" dataset answers
// {"datasetId", "duplicate": true} and stores nothing; otherwise the answer also has parseMs,
// projects, activities, relationships and warnings. The store's lock is held only for the
// duplicate checks and the insert, never while reading or parsing.
//
// The program imports through import_file_path, which reads the file and runs this same import on its
// bytes; this entry is kept for the tests and benchmarks, which import the bytes they make without
// writing a file first.
Result<nlohmann::json> import_schedule_file(Service& service, std::string_view bytes, const std::string& file_name,
                                            std::stop_token stop = {});

// The file name of a path: its last component, "schedule.xer" when there is none or it is not
// valid Unicode.
std::string import_file_name(std::string_view path);
// The dataset name of a file name: trailing ".xer", ".XER", ".xml", ".XML" removed, in that order,
// each as often as it occurs.
std::string import_dataset_name(std::string_view file_name);
// Whether the P6 XML reader is taken: "APIBusinessObjects" within the first 4096 bytes, or a file
// name ending in ".xml" in any letter case.
bool is_p6xml_file(std::string_view bytes, std::string_view file_name);

}  // namespace norvo::core
