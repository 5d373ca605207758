#pragma once
// Records that describe a schedule rather than its work: where it came from, its projects,
// their P6 scheduling options and the tables of the source.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "norvo/text/datetime.hpp"

namespace norvo {

// Where the schedule came from.
struct SourceInfo {
  std::string kind;                        // "xer", "p6xml", "eppm", "javaapi", "p6-sqlite"
  std::optional<std::string> file_name;    // as the import received it
  std::optional<std::string> p6_version;   // from the export header
  std::optional<std::string> export_date;  // exactly as the header writes it; never parsed
  std::optional<std::string> export_user;
  std::optional<std::string> database_name;
  std::optional<std::string> currency;
  std::optional<std::string> sha256;  // 64 lower-case hex digits; set by the import
  bool operator==(const SourceInfo&) const = default;
};

// One P6 project of the schedule.
struct Project {
  int64_t id = 0;
  std::string short_name;
  std::optional<std::string> name;  // name of the project's own WBS node
  std::optional<int64_t> default_calendar_id;
  std::optional<LocalDateTime> data_date;
  std::optional<LocalDateTime> plan_start;
  std::optional<LocalDateTime> plan_end;
  std::optional<LocalDateTime> scheduled_end;
  std::optional<LocalDateTime> must_finish_by;  // taken from the same P6 field as plan_end
  std::optional<int64_t> baseline_project_id;
  std::optional<std::string> critical_path_type;  // "CT_TotFloat", "CT_DrivPath"
  std::optional<double> critical_float_hrs;
  std::optional<std::string> guid;
  bool operator==(const Project&) const = default;
};

// Every non-empty field of a P6 options row, keyed by P6's field name; ordered by the bytes of the key.
using RawOptions = std::map<std::string, std::string>;

// P6's scheduling options of one project. The P6 codes are kept as exported, never translated.
struct ScheduleOptions {
  int64_t project_id = 0;
  std::optional<bool> retained_logic;
  std::optional<bool> progress_override;
  std::optional<std::string> lag_calendar;  // "rcal_Predecessor", "rcal_Successor", "rcal_24Hour", "rcal_ProjDefault"
  std::optional<std::string> float_type;    // "FT_SF", "FT_FF", "FT_SmFl"
  std::optional<bool> open_critical;
  std::optional<std::string> outer_depend_type;
  std::optional<bool> use_expected_end;
  std::optional<bool> multiple_longest_paths;
  RawOptions raw;
  bool operator==(const ScheduleOptions&) const = default;
};

// One table of the source, counted.
struct TableSummary {
  std::string name;
  uint64_t rows = 0;
  uint64_t fields = 0;
  bool modelled = false;  // one of the tables the schedule builder reads
  bool operator==(const TableSummary&) const = default;
};

}  // namespace norvo
