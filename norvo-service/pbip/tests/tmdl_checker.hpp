#pragma once
// A structural checker for the TMDL that the generator writes (nothing here parses TMDL fully):
// tab indentation that nests one level at a time (an M expression after "source =" may sit deeper),
// no carriage return, every "ref table" has its file, every relationship end and every DAX reference
// names a declared table, column or measure, the M query's renames land on declared columns, and
// every lineage tag and relationship id is unique.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "norvo/test_support/file_bytes.hpp"

namespace norvo::pbip::testing {

struct TmdlTable {
  std::set<std::string> columns;
  std::set<std::string> measures;
  std::vector<std::string> m_renamed;  // the label side of the query's renames, in order
  std::vector<std::string> m_names;    // the CSV names the query selects, in order
  std::string csv_file;                // the file the query reads
};

struct TmdlModel {
  std::map<std::string, TmdlTable> tables;
  std::vector<std::string> problems;
};

// A TMDL name at the start of `text` (bare or single-quoted); advances `pos` past it.
inline std::string tmdl_take_name(const std::string& text, size_t& pos) {
  std::string out;
  if (pos < text.size() && text[pos] == '\'') {
    for (++pos; pos < text.size(); ++pos) {
      if (text[pos] == '\'') {
        if (pos + 1 < text.size() && text[pos + 1] == '\'') {
          out.push_back('\'');
          ++pos;
          continue;
        }
        ++pos;
        return out;
      }
      out.push_back(text[pos]);
    }
    return out;
  }
  while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
    out.push_back(text[pos++]);
  return out;
}

// The texts between double quotes of an M list "{"a", "b"}" (doubled quotes undone).
inline std::vector<std::string> m_quoted_texts(const std::string& text) {
  std::vector<std::string> out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '"') continue;
    std::string item;
    for (++pos; pos < text.size(); ++pos) {
      if (text[pos] == '"') {
        if (pos + 1 < text.size() && text[pos + 1] == '"') {
          item.push_back('"');
          ++pos;
          continue;
        }
        break;
      }
      item.push_back(text[pos]);
    }
    out.push_back(item);
  }
  return out;
}

inline std::vector<std::string> tmdl_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

// Checks the indentation of one file and fills declared tables; `file` names the file in problems.
inline void tmdl_check_layout(TmdlModel& model, const std::string& file, const std::string& text,
                              std::vector<std::string>& dax, std::vector<std::pair<std::string, std::string>>& refs,
                              std::vector<std::string>& tags) {
  if (text.find('\r') != std::string::npos) model.problems.push_back(file + ": carriage return");
  int previous = 0;
  int expression_floor = -1;  // indentation of a property whose expression follows on deeper lines
  std::string table;
  const auto lines = tmdl_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    int tabs = 0;
    while (tabs < static_cast<int>(line.size()) && line[tabs] == '\t') ++tabs;
    const std::string body = line.substr(tabs);
    if (expression_floor >= 0 && tabs > expression_floor) {
      if (body.rfind("Named = Table.RenameColumns(", 4) == 4) {
        const auto texts = m_quoted_texts(body);
        for (size_t k = 1; k < texts.size(); k += 2) model.tables[table].m_renamed.push_back(texts[k]);
      } else if (body.rfind("Selected = Table.SelectColumns(", 4) == 4) {
        model.tables[table].m_names = m_quoted_texts(body);
      } else if (body.rfind("Source = Csv.Document(", 4) == 4) {
        const auto texts = m_quoted_texts(body);
        if (!texts.empty()) model.tables[table].csv_file = texts[0];
      }
      continue;  // the M expression's own lines
    }
    expression_floor = -1;
    if (!body.empty() && body[0] == ' ')
      model.problems.push_back(file + ":" + std::to_string(i + 1) + ": space indentation");
    if (tabs > previous + 1)
      model.problems.push_back(file + ":" + std::to_string(i + 1) + ": indentation jumps from " +
                               std::to_string(previous) + " to " + std::to_string(tabs));
    previous = tabs;
    if (body == "source =") expression_floor = tabs;
    if (body.rfind("/// ", 0) == 0) continue;
    if (tabs == 0 && body.rfind("table ", 0) == 0) {
      size_t pos = 6;
      table = tmdl_take_name(body, pos);
      model.tables[table];
    } else if (tabs == 1 && body.rfind("column ", 0) == 0) {
      size_t pos = 7;
      model.tables[table].columns.insert(tmdl_take_name(body, pos));
    } else if (tabs == 1 && body.rfind("measure ", 0) == 0) {
      size_t pos = 8;
      model.tables[table].measures.insert(tmdl_take_name(body, pos));
      const size_t eq = body.find(" = ", pos);
      if (eq == std::string::npos)
        model.problems.push_back(file + ": measure without expression");
      else
        dax.push_back(body.substr(eq + 3));
    } else if (body.rfind("lineageTag: ", 0) == 0) {
      tags.push_back(body.substr(12));
    } else if (tabs == 0 && body.rfind("relationship ", 0) == 0) {
      tags.push_back(body.substr(13));
    } else if (body.rfind("fromColumn: ", 0) == 0 || body.rfind("toColumn: ", 0) == 0) {
      size_t pos = body.find(": ") + 2;
      std::string t = tmdl_take_name(body, pos);
      if (pos >= body.size() || body[pos] != '.') model.problems.push_back(file + ": bad column reference " + body);
      ++pos;
      refs.emplace_back(t, tmdl_take_name(body, pos));
    } else if (body.rfind("sortByColumn: ", 0) == 0) {
      size_t pos = 14;
      refs.emplace_back(table, tmdl_take_name(body, pos));
    }
  }
}

// Checks a model's definition folder.
inline TmdlModel tmdl_check_model(const std::filesystem::path& definition) {
  TmdlModel model;
  std::vector<std::string> dax, tags;
  std::vector<std::pair<std::string, std::string>> refs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(definition)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".tmdl") continue;
    tmdl_check_layout(model, entry.path().filename().string(), test_support::read_file_bytes(entry.path()), dax, refs,
                      tags);
  }
  // Every "ref table" has its file, and that file declares the table.
  for (const std::string& line : tmdl_lines(test_support::read_file_bytes(definition / "model.tmdl"))) {
    if (line.rfind("ref table ", 0) != 0) continue;
    size_t pos = 10;
    const std::string name = tmdl_take_name(line, pos);
    if (!std::filesystem::exists(definition / "tables" / (name + ".tmdl")))
      model.problems.push_back("ref table " + name + " has no file");
    if (!model.tables.count(name)) model.problems.push_back("ref table " + name + " is not declared");
  }
  for (const auto& [t, c] : refs) {
    auto it = model.tables.find(t);
    if (it == model.tables.end() || !it->second.columns.count(c))
      model.problems.push_back("reference to undeclared column " + t + "." + c);
  }
  for (const auto& [name, table] : model.tables) {
    std::set<std::string> renamed(table.m_renamed.begin(), table.m_renamed.end());
    if (renamed != table.columns) model.problems.push_back(name + ": the query's columns differ from the columns");
  }
  // DAX: 'Table'[Column] and bare [Measure] references.
  std::set<std::string> all_measures;
  for (const auto& [name, table] : model.tables) all_measures.insert(table.measures.begin(), table.measures.end());
  for (const std::string& e : dax) {
    for (size_t pos = 0; pos < e.size(); ++pos) {
      if (e[pos] == '"') {  // skip DAX texts
        pos = e.find('"', pos + 1);
        if (pos == std::string::npos) break;
        continue;
      }
      if (e[pos] == '\'' || e[pos] == '[') {
        std::string table;
        if (e[pos] == '\'') {
          table = tmdl_take_name(e, pos);
          if (!model.tables.count(table)) model.problems.push_back("DAX names undeclared table " + table);
          if (pos >= e.size() || e[pos] != '[') {
            --pos;
            continue;
          }
        }
        std::string column;
        for (++pos; pos < e.size(); ++pos) {
          if (e[pos] == ']') {
            if (pos + 1 < e.size() && e[pos + 1] == ']') {
              column.push_back(']');
              ++pos;
              continue;
            }
            break;
          }
          column.push_back(e[pos]);
        }
        if (table.empty()) {
          if (!all_measures.count(column)) model.problems.push_back("DAX names undeclared measure " + column);
        } else if (model.tables.count(table) && !model.tables[table].columns.count(column)) {
          model.problems.push_back("DAX names undeclared column " + table + "[" + column + "]");
        }
      }
    }
  }
  std::set<std::string> seen;
  for (const std::string& t : tags)
    if (!seen.insert(t).second) model.problems.push_back("lineage tag repeated: " + t);
  return model;
}

}  // namespace norvo::pbip::testing
