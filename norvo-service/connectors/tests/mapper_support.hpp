#pragma once
// Small object sets for the mapper's tests, and reading the tables it writes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "norvo/connectors/p6_mapper.hpp"

namespace norvo::connectors::testing {

inline P6Row row(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
  P6Row r;
  for (const auto& [k, v] : fields) r.insert(k, v);
  return r;
}

inline const XerTable& table(const XerFile& file, std::string_view name) {
  for (const XerTable& t : file.tables)
    if (t.name == name) return t;
  ADD_FAILURE() << "no table " << name;
  static const XerTable none;
  return none;
}

// The values of one row of a table, by column name.
inline std::vector<std::string> values(const XerFile& file, std::string_view name, std::size_t index,
                                       std::initializer_list<std::string_view> columns) {
  const XerTable& t = table(file, name);
  std::vector<std::string> out;
  if (index >= t.row_count()) {
    ADD_FAILURE() << name << " has no row " << index;
    return out;
  }
  for (std::string_view c : columns) {
    EXPECT_TRUE(t.field_position(c)) << name << " has no column " << c;
    out.emplace_back(xer_row_field(t.row(index), c));
  }
  return out;
}

// One column of every row of a table.
inline std::vector<std::string> column(const XerFile& file, std::string_view name, std::string_view col) {
  const XerTable& t = table(file, name);
  std::vector<std::string> out;
  for (const XerRow r : t.rows()) out.emplace_back(xer_row_field(r, col));
  return out;
}

// A set with one project 7 (root WBS 70).
inline P6ObjectSet one_project() {
  P6ObjectSet set;
  set.projects.push_back(row({{"ObjectId", "7"}, {"WBSObjectId", "70"}, {"Id", "P-1"}, {"Name", "Plant"}}));
  return set;
}

}  // namespace norvo::connectors::testing
