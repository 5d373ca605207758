/*
 * Lists, saves and deletes a project's risks, kept as JSON payloads in rows filed under the
 * project key. The request handlers read the arguments and take the store lock, while the store_
 * functions work on the locked store and run the SQL. Id, times and creator live in columns: they
 * are stripped from the payload on saving and put back on listing. A risk saved without a code
 * gets the number after the highest in use in its project.
 */
#include "norvo/core/risks.hpp"

#include <limits>

#include "norvo/base/args.hpp"
#include "norvo/base/compact_json.hpp"
#include "norvo/base/stored_texts.hpp"
#include "norvo/core/dataset_project.hpp"
#include "norvo/core/replies.hpp"
#include "norvo/core/service.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/text_bounds.hpp"
#include "norvo/text/unicode.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/record_writing.hpp"

namespace norvo::core {
namespace {

// A saved risk: its row and the code it was saved under.
struct SavedRisk {
  int64_t id = 0;
  nlohmann::json code;  // as the saved risk holds it
};

}  // namespace
}  // namespace norvo::core

namespace norvo::records {

template <>
struct Record<core::SavedRisk> {
  using T = core::SavedRisk;
  static constexpr std::string_view name = "SavedRisk";
  static constexpr auto fields =
      std::make_tuple(wire::required("id", &T::id), wire::required<wire::AsReply>("code", &T::code));
};

}  // namespace norvo::records

namespace norvo::core {

using nlohmann::json;

Result<std::vector<RiskRecord>> store_risk_rows(Store& store, std::string_view project_key) {
  auto stmt = store.db.prepare(
      "SELECT id,payload,created_at,updated_at,created_by FROM risks WHERE project_key=?1 ORDER BY id");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, project_key); !st) return st.take_error();
  return stmt->collect_rows([](const base::Statement& row) -> Result<RiskRecord> {
    int64_t id = 0;
    std::string payload, created, updated;
    std::optional<std::string> by;
    if (Status st = row.read_row(id, payload, created, updated, by); !st) return st.take_error();
    json obj = json::parse(payload, nullptr, /*allow_exceptions=*/false);
    // Not valid JSON, or (never written by the program) not an object: shown as an empty object.
    if (obj.is_discarded() || !obj.is_object()) obj = json::object();
    // Set after parsing, so the columns win over members of the same name in a payload.
    obj["id"] = id;
    obj["createdAt"] = created;
    obj["updatedAt"] = updated;
    obj["createdBy"] = by.has_value() ? json(*by) : json(nullptr);
    return obj;
  });
}

// Without an id, a row is inserted with equal creation and update times; with one, only the
// payload and update time change and the first creator stays.
Result<int64_t> store_save_risk(Store& store, std::optional<int64_t> risk_id, std::string_view project_key,
                                const json& risk, const std::optional<std::string>& user) {
  json copy = risk;
  if (copy.is_object())
    for (const char* k : {"id", "createdAt", "updatedAt", "createdBy"}) copy.erase(k);
  std::string now = base::now_text();
  std::string text = base::compact_json(copy);
  if (!risk_id) {
    auto stmt = store.db.prepare(
        "INSERT INTO risks(project_key,payload,created_at,updated_at,created_by) VALUES(?1,?2,?3,?3,?4)");
    if (!stmt) return stmt.take_error();
    if (Status st = stmt->bind_all(project_key, text, now, user); !st) return st.take_error();
    if (Status st = stmt->run(); !st) return st.take_error();
    return store.db.last_insert_rowid();
  }
  // The row must belong to the same project: an id of another project's risk is not found.
  auto stmt = store.db.prepare("UPDATE risks SET payload=?2, updated_at=?3 WHERE id=?1 AND project_key=?4");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind_all(*risk_id, text, now, project_key); !st) return st.take_error();
  if (Status st = stmt->run(); !st) return st.take_error();
  if (store.db.changes() == 0) return Error("risk " + int_text(*risk_id) + " not found");
  return *risk_id;
}

// Deleting an id that does not exist succeeds as well, since the number of changed rows is not
// checked.
Status store_delete_risk(Store& store, int64_t risk_id) {
  auto stmt = store.db.prepare("DELETE FROM risks WHERE id=?1");
  if (!stmt) return stmt.take_error();
  if (Status st = stmt->bind(1, risk_id); !st) return st;
  return stmt->run();
}

// Repeated prefixes are all dropped, so "R-R-7" and "7" both give 7; a code whose remainder does
// not parse as a number gives nothing.
std::optional<int64_t> risk_code_number(const RiskRecord& record) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find("code");
  if (it == record.end() || !it->is_string()) return std::nullopt;
  std::string_view code = it->get_ref<const std::string&>();
  while (code.starts_with("R-")) code.remove_prefix(2);
  return parse_decimal_int(code);
}

// Records without a numbered code are passed over; if no record has one, the result is empty.
std::optional<int64_t> max_risk_code_number(const std::vector<RiskRecord>& records) {
  std::optional<int64_t> best;
  for (const RiskRecord& r : records)
    if (auto n = risk_code_number(r); n && (!best || *n > *best)) best = n;
  return best;
}

std::string risk_code_text(int64_t number) {
  // Width 3 counts a minus sign, as a padded format does: -4 gives "-04".
  if (number < 0) {
    // Negating as unsigned keeps the smallest int64_t from overflowing.
    std::string m = std::to_string(0 - static_cast<uint64_t>(number));
    while (m.size() + 1 < 3) m.insert(m.begin(), '0');
    return "R--" + m;
  }
  // Three digits are a minimum, not a limit: 7 gives "R-007" and 1234 gives "R-1234".
  std::string digits = int_text(number);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return "R-" + digits;
}

namespace {

// A null pointer, a value that is not text and text of white space only all count as blank.
bool non_blank_text(const json* v) {
  return v && v->is_string() && !trim_white_space(v->get_ref<const std::string&>()).empty();
}

}  // namespace

Result<json> risk_list(Service& service, const json& args) {
  auto project = load_dataset_project(service, args);
  if (!project) return project.take_error();
  auto project_key_text = project_key(service, *project);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  // Locked only after the project and its key are known, as those calls are given the whole
  // service and not the locked store.
  auto store = service.store.lock();
  if (!store) return store.take_error();
  auto rows = store_risk_rows(**store, key);
  if (!rows) return rows.take_error();
  json out = json::array();
  for (auto& r : *rows) out.push_back(std::move(r));
  return out;
}

Result<json> risk_save(Service& service, const json& args) {
  auto project = load_dataset_project(service, args);
  if (!project) return project.take_error();
  auto project_key_text = project_key(service, *project);
  if (!project_key_text) return project_key_text.take_error();
  const std::string key = std::move(*project_key_text);
  if (!args.is_object() || !args.contains("risk")) return Error("missing risk");
  json risk = args["risk"];
  // The four members the row keeps itself are not stored with the risk.
  base::StoredTexts texts;
  texts.bound_json(
      risk, "risk",
      {{"title", kNameBytes}, {"code", kCodeBytes}, {"id", 0}, {"createdAt", 0}, {"updatedAt", 0}, {"createdBy", 0}});
  // A risk that is not an object has no title and is refused here, so the code below can treat it
  // as an object.
  const json* title = risk.is_object() && risk.contains("title") ? &risk["title"] : nullptr;
  if (!non_blank_text(title)) return Error("give the risk a title");

  // Left empty, the risk is inserted as a new one. That happens for a missing id, a text or
  // fractional id, and an unsigned one above the int64_t range, such as 9223372036854775808.
  std::optional<int64_t> id;
  if (auto it = risk.find("id"); it != risk.end()) {
    // Tested first because nlohmann::json also counts unsigned numbers as integers, and reading a
    // large one directly as int64_t would change its value.
    if (it->is_number_unsigned()) {
      if (it->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        id = static_cast<int64_t>(it->get<uint64_t>());
    } else if (it->is_number_integer()) {
      id = it->get<int64_t>();
    }
  }

  const json* code = risk.contains("code") ? &risk["code"] : nullptr;
  if (!non_blank_text(code)) {
    std::optional<int64_t> highest;
    {
      // The lock ends with this block, since the save below locks the store again.
      auto store = service.store.lock();
      if (!store) return store.take_error();
      auto rows = store_risk_rows(**store, key);
      if (!rows) return rows.take_error();
      // Only the highest number counts, so gaps are not refilled: saved codes "R-003" and "R-012"
      // lead to "R-013".
      highest = max_risk_code_number(*rows);
    }
    int64_t next = 1;
    if (highest) {
      // Adding one to the largest int64_t would overflow.
      if (*highest == std::numeric_limits<int64_t>::max())
        return Error("cannot give the risk a code: " + risk_code_text(*highest) + " is the highest possible number");
      next = *highest + 1;
    }
    risk["code"] = risk_code_text(next);
  }

  int64_t stored = 0;
  {
    auto store = service.store.lock();
    if (!store) return store.take_error();
    std::optional<std::string> user = current_user(service);
    auto saved = store_save_risk(**store, id, key, risk, user);
    if (!saved) return saved.take_error();
    stored = *saved;
  }
  // The code goes back with the id so that the caller learns one assigned here.
  json reply = wire::wire_json(SavedRisk{.id = stored, .code = risk["code"]});
  base::add_stored_text_warnings(reply, texts);
  return reply;
}

Result<json> risk_delete(Service& service, const json& args) {
  auto store = service.store.lock();
  if (!store) return store.take_error();
  auto id = base::arg_int(args, "id");
  if (!id) return id.take_error();
  if (Status st = store_delete_risk(**store, *id); !st) return st.take_error();
  return done_reply();
}

}  // namespace norvo::core
