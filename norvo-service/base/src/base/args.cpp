/*
 * Reads typed values out of a JSON object of arguments. The required readers answer a missing key
 * and an unusable value with the same "missing argument" error, while the optional path reader
 * gives an empty optional for both. Both path readers also refuse text with a NUL character.
 */
#include "norvo/base/args.hpp"

#include <limits>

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
  // The library counts unsigned numbers as integers too, so they are kept out here and
  // range-checked below: 9223372036854775808 is refused rather than turned negative.
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
    return missing(key);
  }
  // A number sent as text is taken as well; a JSON real matches no branch and is refused.
  if (v->is_string()) {
    if (auto n = parse_decimal_int(v->get_ref<const std::string&>())) return *n;
  }
  return missing(key);
}

// The view points into `args`, which must outlive it unchanged.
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

// Entries that are not integers or exceed int64_t are dropped without an error, so the result can
// be shorter than the list and positions need not match: [1, "2", 3] gives 1 and 3.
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

}  // namespace norvo::base
