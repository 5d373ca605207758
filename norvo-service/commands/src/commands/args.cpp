/*
 * Looks up members of a command's arguments and converts them without ever failing. The readers by
 * key go through arg_member, so a non-object and a missing key look alike to them, and the integer
 * ones leave the conversion to the json_opt functions.
 */
#include "norvo/commands/args.hpp"

#include <limits>

namespace norvo::commands {

using nlohmann::json;

const json* arg_member(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  // Points into args, so it is valid only while args lives unchanged.
  return it == args.end() ? nullptr : &*it;
}

std::optional<int64_t> json_opt_int(const json& value) {
  // Must come first: is_number_integer is also true for unsigned values, and 9223372036854775808
  // would turn negative there.
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

std::optional<uint64_t> json_opt_u64(const json& value) {
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  // Reached by signed values only: a 5 stored as signed passes, -1 gives nothing.
  if (value.is_number_integer()) {
    const int64_t v = value.get<int64_t>();
    if (v >= 0) return static_cast<uint64_t>(v);
  }
  return std::nullopt;
}

std::optional<int64_t> opt_int(const json& args, std::string_view key) {
  const json* v = arg_member(args, key);
  return v ? json_opt_int(*v) : std::nullopt;
}

std::optional<uint64_t> opt_u64(const json& args, std::string_view key) {
  const json* v = arg_member(args, key);
  return v ? json_opt_u64(*v) : std::nullopt;
}

std::optional<std::string> opt_str(const json& args, std::string_view key) {
  const json* v = arg_member(args, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

bool flag(const json& args, std::string_view key) {
  const json* v = arg_member(args, key);
  return v && v->is_boolean() && v->get<bool>();
}

bool flag_unless_false(const json& args, std::string_view key) {
  const json* v = arg_member(args, key);
  return !(v && v->is_boolean() && !v->get<bool>());
}

}  // namespace norvo::commands
