/*
 * Turns tables of the BI database into CSV files, one file per table, either for one project or
 * for a list of projects together. Both writers run a query, build the whole text in memory row by
 * row and pass it to bi_replace_csv, which retries while the target is held open. In the combined
 * copy, relationship key columns get the project's position worked in, so equal ids from two
 * projects stay apart. The functions here don't take csv_copies_lock() themselves, so the caller
 * has to hold it around them.
 */
#include "norvo/bi/csv_copies.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <thread>
#include <unordered_map>

#include "norvo/base/file_write.hpp"
#include "norvo/bi/bi_database.hpp"
#include "norvo/bi/published.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/path_text.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::bi {

// The mutex is created on first use and is not recursive, so code that already holds it must not
// lock it again.
std::mutex& csv_copies_lock() {
  static std::mutex lock;
  return lock;
}

// Text with a comma, quote or line break is wrapped in quotes and its inner quotes are doubled:
// a"b,c becomes "a""b,c". Other text goes out unchanged, and empty text looks the same as a null
// cell.
void csv_push_text(std::string& line, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

// These two codes alone lead to a retry; any other value, including 0, makes bi_replace_csv give
// up at once.
bool csv_error_means_held_open(int err) { return err == EBUSY || err == ETXTBSY; }

Status bi_replace_csv(const std::filesystem::path& folder, std::string_view table, std::string_view content) {
  const auto target = folder / (std::string(table) + ".csv");
  // The writers hold csv_copies_lock(), so a temporary of this copy that exists now was left by a write
  // that never finished.
  base::remove_stale_temporaries(target);
  // A file that stays held open costs 20 pauses of 150 ms, about 3 seconds, during which the
  // caller keeps the lock.
  constexpr int kTries = 20;
  Status last = ok_status();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    int err = 0;
    last = base::replace_file(target, content, base::FileAccess::Private, &err);
    if (last) return last;
    if (!csv_error_means_held_open(err))
      return Error(path_display_text(target) + " could not be written: " + last.error().text());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // The kCsvInUse text in the message is what csv_copy_failed_for_good looks for, so rewording the
  // message without it would turn a passing failure into a final one.
  return Error(path_display_text(target) + std::string(kCsvInUse) + last.error().text());
}

bool csv_copy_failed_for_good(const Error& error) { return error.message.find(kCsvInUse) == std::string::npos; }

namespace {

std::string valid_text(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : decode_utf8_lossy(bytes);
}

// One field by the storage class of the cell; in the all-projects copy `position` shifts a
// relationship key column (integers by position × 10^12, texts as "{position}|{text}").
void push_field(std::string& line, const base::Statement& row, int i, const BiColumnDef& column,
                std::optional<int64_t> position, bool relationship_key) {
  // The stored class of the cell decides, not the declared column type, since SQLite can hold any
  // class in an ordinary column. Null and blob add nothing; the caller has already written the
  // comma, so later fields stay in their columns.
  switch (row.column_type(i)) {
    case base::CellType::Null:
    case base::CellType::Blob:
      return;
    case base::CellType::Integer: {
      const int64_t v = row.raw_int(i);
      if (column.type == BiColumnType::Boolean) {
        line += v == 0 ? "false" : "true";
        return;
      }
      // With position 3, the value 4567 becomes 3000000004567. If the multiplication or the
      // addition would overflow, the value is written unshifted.
      if (relationship_key && position) {
        int64_t shifted = 0;
        if (!__builtin_mul_overflow(*position, int64_t{1'000'000'000'000}, &shifted) &&
            !__builtin_add_overflow(shifted, v, &shifted)) {
          append_int(line, shifted);
          return;
        }
      }
      append_int(line, v);
      return;
    }
    case base::CellType::Real:
      append_fixed_number(line, row.raw_real(i));
      return;
    case base::CellType::Text: {
      std::string text = valid_text(row.raw_bytes(i));
      // The prefix goes on before quoting, so it ends up inside the quotes: at position 2, the
      // text a,b is written as "2|a,b".
      if (relationship_key && position) {
        std::string prefixed;
        append_int(prefixed, *position);
        prefixed += '|';
        prefixed += text;
        text = std::move(prefixed);
      }
      csv_push_text(line, text);
      return;
    }
  }
}

// The same string serves as the CSV header and as the SELECT list, which keeps headings and fields
// in one order.
std::string column_list(const BiTableDef& table, bool with_pk) {
  std::string out;
  for (const auto& c : table.columns) {
    if (!with_pk && c.name == "pk") continue;
    if (!out.empty()) out += ',';
    out += c.name;
  }
  return out;
}

// Relationships name tables and columns by label, while the writers look them up by name, so both
// ends are translated here. The set holds views into the catalogue's strings and depends on them
// staying alive. A label that isn't found adds nothing.
std::set<std::pair<std::string_view, std::string_view>> relationship_key_columns() {
  std::set<std::pair<std::string_view, std::string_view>> out;
  auto resolve = [&out](std::string_view table_label, std::string_view column_label) {
    for (const auto& t : bi_catalogue()) {
      if (t.label != table_label) continue;
      for (const auto& c : t.columns)
        if (c.label == column_label) {
          out.insert({t.name, c.name});
          return;
        }
      return;
    }
  };
  for (const auto& r : pbi_model_relationships()) {
    resolve(r.from_table, r.from_column);
    resolve(r.to_table, r.to_column);
  }
  return out;
}

}  // namespace

Status bi_write_project_csv(base::Db& db, const BiTableDef& table, const std::string& pk,
                            const std::filesystem::path& folder) {
  if (Status st = base::create_private_folders(folder); !st) return st;
  const std::string columns = column_list(table, false);
  // The header is there before any row is read, so a project without rows still gets a file with
  // headings.
  std::string content = columns + "\r\n";
  auto st = db.prepare("SELECT " + columns + " FROM " + std::string(table.name) + " WHERE pk=?1");
  if (!st) return st.take_error();
  if (auto b = st->bind(1, std::string_view(pk)); !b) return b;
  for (;;) {
    auto more = st->step();
    if (!more) return more.take_error();
    if (!*more) break;
    std::string line;
    for (int i = 0; i < st->column_count(); ++i) {
      if (i) line += ',';
      // The SELECT leaves out pk, so result column 0 is catalogue column 1. This holds only while
      // pk is the first column of the table.
      push_field(line, *st, i, table.columns[static_cast<size_t>(i) + 1], std::nullopt, false);
    }
    content += line;
    content += "\r\n";
  }
  return bi_replace_csv(folder, table.name, content);
}

Status bi_write_all_csv(base::Db& db, const BiTableDef& table, const std::vector<std::string>& keys,
                        const std::filesystem::path& folder) {
  if (Status st = base::create_private_folders(folder); !st) return st;
  const auto key_columns = relationship_key_columns();
  std::unordered_map<std::string, int64_t> position;
  // Positions start at 1 and follow the order of keys; emplace keeps the first one for a repeated
  // key, so A, B, A gives A=1 and B=2. Tables that are to be joined need the same list in the same
  // order.
  for (size_t i = 0; i < keys.size(); ++i) position.emplace(keys[i], static_cast<int64_t>(i + 1));

  const bool is_projects = table.name == "projects";
  const int label_column = is_projects ? bi_column_index(table, "project_label") : -1;
  std::unordered_map<std::string, int> label_count;
  // Labels are counted in a pass of their own, because the first row written must already know
  // whether a later one shares its label. Projects outside keys don't count.
  if (is_projects) {
    auto st = db.prepare("SELECT pk, project_label FROM projects");
    if (!st) return st.take_error();
    for (;;) {
      auto more = st->step();
      if (!more) return more.take_error();
      if (!*more) break;
      std::string row_pk, label;
      std::optional<std::string> stored;
      if (auto r = st->read_row(row_pk, stored); !r) return r;
      if (position.count(row_pk)) ++label_count[stored.value_or("")];
    }
  }

  const std::string columns = column_list(table, true);
  std::string content = columns + "\r\n";
  std::vector<std::pair<int64_t, std::string>> lines;
  auto st = db.prepare("SELECT " + columns + " FROM " + std::string(table.name));
  if (!st) return st.take_error();
  for (;;) {
    auto more = st->step();
    if (!more) return more.take_error();
    if (!*more) break;
    // The key is read from result column 0, so this too relies on pk coming first in the
    // catalogue.
    auto row_pk = st->get_text(0);
    if (!row_pk) return row_pk.take_error();
    auto found = position.find(*row_pk);
    if (found == position.end()) continue;
    std::string line;
    for (int i = 0; i < st->column_count(); ++i) {
      if (i) line += ',';
      const BiColumnDef& column = table.columns[static_cast<size_t>(i)];
      if (i == label_column && st->column_type(i) == base::CellType::Text) {
        std::string label = valid_text(st->raw_bytes(i));
        // The count is looked up by the raw bytes, as it was stored, not by the cleaned label. If
        // two projects are labelled Tower, the one with pk 12-3 is written as "Tower (#12)".
        if (label_count[std::string(st->raw_bytes(i))] >= 2)
          label += " (#" + row_pk->substr(0, row_pk->find('-')) + ")";
        csv_push_text(line, label);
        continue;
      }
      push_field(line, *st, i, column, found->second, key_columns.count({table.name, column.name}) > 0);
    }
    line += "\r\n";
    lines.emplace_back(found->second, std::move(line));
  }
  // Rows are put in the order of keys; the stable sort leaves the rows of one project in the order
  // the query gave them.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : lines) content += entry.second;
  return bi_replace_csv(folder, table.name, content);
}

// The keys are read once, so the tables written in this pass share one numbering. A table that
// fails becomes a warning and the next one is still tried; only failing to get the keys or open
// the database ends the call with an error.
Result<std::vector<std::string>> bi_rebuild_all_csv(core::Service& service, const BiSections& sections) {
  auto keys = bi_published_keys(service);
  if (!keys) return keys.take_error();
  auto db = bi_open_at(service.data_dir);
  if (!db) return db.take_error();
  const auto folder = bi_data_path(service.data_dir, kBiAllFolder);
  std::vector<std::string> warnings;
  for (const auto& table : bi_catalogue()) {
    const bool wanted = table.name == "projects" || section_requested(sections, table.section);
    if (!wanted) continue;
    if (auto st = bi_write_all_csv(*db, table, *keys, folder); !st) warnings.push_back(st.error().message);
  }
  return warnings;
}

}  // namespace norvo::bi
