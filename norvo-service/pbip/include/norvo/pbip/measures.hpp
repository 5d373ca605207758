#pragma once
// The DAX measures of every generated semantic model, and the DAX reference forms they use.
#include <string>
#include <string_view>
#include <vector>

namespace norvo::pbip {

// One measure: the label of the model table that holds it, its name, its one-line DAX expression and
// its TMDL format string (empty for none).
struct PbipMeasure {
  std::string table;
  std::string name;
  std::string expression;
  std::string format_string;
};

// The 58 measures, in the order they are written into their tables' files.
std::vector<PbipMeasure> pbip_model_measures();

// 'table'[column]: the table name with inner single quotes doubled, the column with inner "]" doubled.
std::string dax_column_ref(std::string_view table, std::string_view column);
// 'table' with inner single quotes doubled.
std::string dax_table_ref(std::string_view table);

// The selected-run form over any table with a "Run Key" column ("MAX" or "SUM"):
// VAR r = [Selected MC Run] RETURN CALCULATE(AGG('t'[c]), 't'[Run Key] = r)
std::string pbip_run_measure(std::string_view table, std::string_view column, std::string_view aggregation);
// pbip_run_measure over 'Monte Carlo Run' with "MAX".
std::string pbip_selected_run_measure(std::string_view column);

}  // namespace norvo::pbip
