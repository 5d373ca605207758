#pragma once
// Editing a copy of an XER text row by row: rows are found by the value of their table's first field.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvo::commands::testing {

class XerCopy {
 public:
  explicit XerCopy(std::string_view text) {
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(from, end - from);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(split(line));
      from = end + 1;
    }
  }

  // Sets one field of the row; false when the table, the row or the field is not there.
  bool set(std::string_view table, std::string_view key, std::string_view field, std::string value) {
    const auto [row, column] = find(table, key, field);
    if (row < 0 || column < 0) return false;
    lines_[row][column] = std::move(value);
    return true;
  }
  bool remove(std::string_view table, std::string_view key) {
    const auto [row, column] = find(table, key, {});
    if (row < 0) return false;
    lines_.erase(lines_.begin() + row);
    return true;
  }
  // Appends a copy of the row just after it, with the fields changed.
  bool duplicate(std::string_view table, std::string_view key,
                 const std::vector<std::pair<std::string, std::string>>& changes) {
    const auto [row, unused] = find(table, key, {});
    if (row < 0) return false;
    std::vector<std::string> copy = lines_[row];
    for (const auto& [field, value] : changes) {
      const int column = column_of(row, field);
      if (column < 0) return false;
      copy[column] = value;
    }
    lines_.insert(lines_.begin() + row + 1, std::move(copy));
    return true;
  }

  std::string text() const {
    std::string out;
    for (const auto& line : lines_) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (i) out.push_back('\t');
        out += line[i];
      }
      out.push_back('\n');
    }
    return out;
  }

 private:
  static std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
      const std::size_t tab = line.find('\t', from);
      parts.emplace_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
      if (tab == std::string_view::npos) return parts;
      from = tab + 1;
    }
  }
  // The column of a field for a row: found in the %F line of the row's table.
  int column_of(int row, std::string_view field) const {
    for (int i = row; i >= 0; --i) {
      if (lines_[i][0] != "%F") continue;
      for (std::size_t c = 1; c < lines_[i].size(); ++c)
        if (lines_[i][c] == field) return static_cast<int>(c);
      return -1;
    }
    return -1;
  }
  std::pair<int, int> find(std::string_view table, std::string_view key, std::string_view field) const {
    bool in_table = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const auto& l = lines_[i];
      if (l[0] == "%T") in_table = l.size() > 1 && l[1] == table;
      if (in_table && l[0] == "%R" && l.size() > 1 && l[1] == key)
        return {static_cast<int>(i), field.empty() ? 0 : column_of(static_cast<int>(i), field)};
    }
    return {-1, -1};
  }
  std::vector<std::vector<std::string>> lines_;
};

}  // namespace norvo::commands::testing
