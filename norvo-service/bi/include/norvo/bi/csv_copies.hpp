#pragma once
// CSV copies of the BI tables, which the generated Power BI projects read: one folder per published
// project (its rows, no pk column) and the folder _all (every published project's rows, pk first,
// relationship key columns made unique across projects by the project's position).
//
// UTF-8 without BOM, CR LF after every line, header of the catalogue column names. A file is replaced
// whole (a unique temporary file, fsync, rename), retried only while another program holds it open, so
// a reader never sees a torn copy. Folders are created 0700 and files 0600. Writers of the copies hold
// csv_copies_lock() around their whole tail, so two rebuilds never interleave.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/base/sqlite.hpp"
#include "norvo/bi/catalogue.hpp"
#include "norvo/core/service.hpp"

namespace norvo::bi {

std::mutex& csv_copies_lock();

// Appends a text field, quoted when it holds a comma, a double quote, a CR or a LF.
void csv_push_text(std::string& line, std::string_view text);

// Whether a failed replacement means another program holds the file (worth trying again).
bool csv_error_means_held_open(int err);

// The text of a copy that stayed in use through every try ("{path}{kCsvInUse}{cause}"): the next sync
// writes it. Any other failure of a copy is one that another try would meet again.
inline constexpr std::string_view kCsvInUse =
    " is in use (Power BI refreshing?) \xE2\x80\x94 it will update on the next sync: ";
bool csv_copy_failed_for_good(const Error& error);

// Replaces "{table}.csv" in the folder (mode 0600), first removing the temporaries an ended write left
// beside it. While the file is held open the move is retried 20 times 150 ms apart; any other failure
// (no permission, a read-only or full disk) ends it at once: "{path} could not be written: {cause}".
Status bi_replace_csv(const std::filesystem::path& folder, std::string_view table, std::string_view content);

Status bi_write_project_csv(base::Db& db, const BiTableDef& table, const std::string& pk,
                            const std::filesystem::path& folder);
Status bi_write_all_csv(base::Db& db, const BiTableDef& table, const std::vector<std::string>& keys,
                        const std::filesystem::path& folder);
// The all-projects copies of the listed sections' tables and of projects; per-table failures are warnings.
Result<std::vector<std::string>> bi_rebuild_all_csv(core::Service& service, const BiSections& sections);

}  // namespace norvo::bi
