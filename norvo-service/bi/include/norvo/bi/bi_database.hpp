#pragma once
// Where the Power BI database and its CSV copies live, the BI project key, and opening the database.
//
// Layout under the service's data folder:
//   powerbi/norvo-bi.db            the BI database (bi_published and the catalogue's 32 tables)
//   powerbi/data/{pk}/{table}.csv  one folder of CSV copies per published project
//   powerbi/data/_all/{table}.csv  the copies over all published projects
//
// Every operation opens its own connection with bi_open_at and closes it at its end; no connection
// is shared between threads.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "norvo/base/sqlite.hpp"
#include "norvo/text/result.hpp"

namespace norvo::bi {

inline constexpr std::string_view kBiAllFolder = "_all";

std::filesystem::path bi_folder(const std::filesystem::path& data_dir);
std::filesystem::path bi_db_path(const std::filesystem::path& data_dir);
// The CSV folder of a BI project key, or of "_all". Creates nothing.
std::filesystem::path bi_data_path(const std::filesystem::path& data_dir, std::string_view folder);

// "{datasetId}-{projectId}", both plain decimal.
std::string bi_project_key(int64_t dataset_id, int64_t project_id);

// The schema batch: bi_published, then every catalogue table with its indexes, one statement a line.
std::string bi_schema_sql();

// Opens or creates the database, WAL journal, 5000 ms busy time-out, and brings it up to the
// catalogue: missing tables and indexes are created and missing columns added (untyped). Nothing is
// dropped or changed otherwise.
Result<base::Db> bi_open_database(const std::filesystem::path& path);
inline Result<base::Db> bi_open_at(const std::filesystem::path& data_dir) {
  return bi_open_database(bi_db_path(data_dir));
}

}  // namespace norvo::bi
