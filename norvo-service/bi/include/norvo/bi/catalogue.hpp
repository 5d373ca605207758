#pragma once
// The Power BI table catalogue: the 32 tables of norvo-bi.db, their columns and sections.
//
// This constant table is the one description of the BI layout. Everything that touches a BI
// table reads it and restates nothing:
//   - the database schema (bi_database.cpp: CREATE TABLE / CREATE INDEX, missing columns added on open);
//   - the row writer (row_writer.cpp: the INSERT column order; a row is the values after `pk`);
//   - the CSV copies (the header is the column names in this order);
//   - the generated Power BI model (table and column labels, the key flag: identifier columns are
//     not summarised).
//
// Order matters: tables are created, checked and cleared in catalogue order, and a table's columns
// are its SQL, INSERT and CSV column order. The first column of every table is `pk`, the BI project
// key ("{datasetId}-{projectId}"). No column is declared NOT NULL, primary key or unique; the only
// index of each table is `ix_{table}_pk` on `pk` (and `activities` also has one on (pk, activity_id)).
#include <cstdint>
#include <span>
#include <string_view>

#include "norvo/core/bi_section.hpp"

namespace norvo::bi {

// The type of a BI column; the codes are fixed.
enum class BiColumnType : uint8_t {
  Text = 0,     // TEXT
  Integer = 1,  // INTEGER, 64-bit signed
  Real = 2,     // REAL
  Date = 3,     // TEXT "%Y-%m-%d %H:%M:%S"
  Boolean = 4,  // INTEGER 0 or 1
};

// The SQLite declared type of a column type: TEXT, INTEGER or REAL.
std::string_view bi_declared_type(BiColumnType type);

// The sections (norvo/core/bi_section.hpp), under the names this library has always used.
using core::bi_section_number;
using core::bi_section_of;
using core::BiSection;
using core::BiSections;
using core::every_bi_section;
using core::kBiSectionCount;
using core::kEveryBiSection;
using core::section_requested;

struct BiColumnDef {
  std::string_view name;   // SQL column name and CSV header
  std::string_view label;  // display name in the Power BI model
  BiColumnType type = BiColumnType::Text;
  bool key = false;  // identifier column (pk and record ids)
};

struct BiTableDef {
  std::string_view name;   // SQL table name; CSV file "{name}.csv"
  std::string_view label;  // table name in the Power BI model
  std::span<const BiColumnDef> columns;
  std::string_view description;
  BiSection section = BiSection::Schedule;
};

// The 32 tables in catalogue order.
std::span<const BiTableDef> bi_catalogue();
// The table of that exact name; null when the catalogue has none.
const BiTableDef* bi_find_table(std::string_view name);
// The index of a column in its table; -1 when the table has no such column.
int bi_column_index(const BiTableDef& table, std::string_view column);

}  // namespace norvo::bi

namespace norvo::bi {

// One relationship of the Power BI model, by the catalogue's labels: from table and column to table
// and column.
struct BiModelRelationship {
  std::string_view from_table;
  std::string_view from_column;
  std::string_view to_table;
  std::string_view to_column;
};

// The model's 20 relationships, always in the same order. Their ends are the columns that the
// all-projects CSV copies keep unique across projects.
std::span<const BiModelRelationship> pbi_model_relationships();

}  // namespace norvo::bi
