#include "norvo/base/args.hpp"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <limits>

#include "norvo/base/clock.hpp"
#include "norvo/model/schedule_queries.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::base {

using nlohmann::json;

namespace {

Error missing(std::string_view key) { return Error("missing argument '" + std::string(key) + "'"); }

const json* member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

Result<int64_t> arg_int(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v) return missing(key);
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
    return missing(key);
  }
  if (v->is_string()) {
    if (auto n = parse_decimal_int(v->get_ref<const std::string&>())) return *n;
  }
  return missing(key);
}

Result<std::string_view> arg_str(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v || !v->is_string()) return missing(key);
  return std::string_view(v->get_ref<const std::string&>());
}

Status check_path_text(std::string_view text, std::string_view what) {
  if (text.find('\0') == std::string_view::npos) return ok_status();
  return Error(std::string(what) + " holds a NUL character, which no path can hold");
}

namespace {

std::string argument_named(std::string_view key) { return "the argument '" + std::string(key) + "'"; }

}  // namespace

Result<std::string_view> arg_path(const json& args, std::string_view key) {
  auto text = arg_str(args, key);
  if (!text) return text.take_error();
  if (Status st = check_path_text(*text, argument_named(key)); !st) return st.take_error();
  return *text;
}

Result<std::optional<std::string>> opt_path(const json& args, std::string_view key) {
  const json* v = member(args, key);
  if (!v || !v->is_string()) return std::optional<std::string>{};
  const std::string& text = v->get_ref<const std::string&>();
  if (Status st = check_path_text(text, argument_named(key)); !st) return st.take_error();
  return std::optional<std::string>(text);
}

namespace {

// UTF-8 -> UTF-16, full case mapping of the root locale, back to UTF-8.
std::string unicode_case(std::string_view text, bool upper) {
  std::string valid = decode_utf8_lossy(text);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8(nullptr, 0, &n16, valid.data(), static_cast<int32_t>(valid.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return valid;
  std::u16string wide(static_cast<size_t>(n16), u'\0');
  err = U_ZERO_ERROR;
  u_strFromUTF8(wide.data(), n16, nullptr, valid.data(), static_cast<int32_t>(valid.size()), &err);
  if (U_FAILURE(err)) return valid;
  // A full mapping grows a UTF-16 text at most threefold.
  std::u16string mapped(wide.size() * 3 + 1, u'\0');
  err = U_ZERO_ERROR;
  int32_t nm = upper ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), n16, "", &err)
                     : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), n16, "", &err);
  if (U_FAILURE(err)) return valid;
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &n8, mapped.data(), nm, &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return valid;
  std::string out(static_cast<size_t>(n8), '\0');
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), n8, nullptr, mapped.data(), nm, &err);
  if (U_FAILURE(err)) return valid;
  return out;
}

}  // namespace

std::string unicode_lower(std::string_view text) { return unicode_case(text, false); }
std::string unicode_upper(std::string_view text) { return unicode_case(text, true); }

namespace {

const std::string* project_node_guid(const Schedule& schedule, int64_t project_id) {
  for (const WbsNode& n : schedule.wbs)
    if (n.project_id == project_id && n.is_project_node) return n.guid ? &*n.guid : nullptr;
  return nullptr;
}

}  // namespace

std::string make_project_key(const Schedule& schedule, int64_t project_id) {
  const Project* p = find_project(schedule, project_id);
  if (!p) return "pid:" + int_text(project_id);
  if (const std::string* node = project_node_guid(schedule, project_id)) return "guid:" + *node;
  if (p->guid) return "guid:" + *p->guid;
  return "code:" + unicode_lower(p->short_name);
}

std::optional<std::string> superseded_project_key(const Schedule& schedule, int64_t project_id) {
  const Project* p = find_project(schedule, project_id);
  const std::string* node = project_node_guid(schedule, project_id);
  if (!p || !p->guid || !node || *p->guid == *node) return std::nullopt;
  return "guid:" + *p->guid;
}

std::vector<int64_t> json_int_list(const json& list) {
  std::vector<int64_t> out;
  if (!list.is_array()) return out;
  for (const json& v : list) {
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) out.push_back(static_cast<int64_t>(u));
    } else if (v.is_number_integer()) {
      out.push_back(v.get<int64_t>());
    }
  }
  return out;
}

Error p6_database_missing_error(const json& resolution) {
  if (resolution.is_object()) {
    auto it = resolution.find("reason");
    if (it != resolution.end() && it->is_string()) return Error(it->get<std::string>());
  }
  return Error("no P6 database configured");
}

std::string now_minute_label() { return "Snapshot " + now_minute_text(); }

std::string compact_json(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace norvo::base
