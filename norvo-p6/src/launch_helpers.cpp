// The three text helpers of the launch-argument parser.
#include <string_view>

#include "norvo/p6/launch.hpp"
#include "norvo/text/ascii.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo::p6 {

namespace {

// Cuts launch arguments into pieces and cleans the values they carry. An argument holding several
// switches is split at its semicolons, while a list value is split at semicolons and commas and
// passes each item through the single-value cleaner. Thus lists and single values drop the same
// empty and "default" items. Results are owned strings, so no view into the input outlives a call.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> expand_launch_argument(const std::string& arg) {
  const bool joined = arg.find(";--") != std::string::npos || arg.find("; --") != std::string::npos ||
                      arg.find(";/") != std::string::npos;
  if (!joined) return {arg};
  std::vector<std::string> pieces;
  std::string_view rest(arg);
  while (true) {
    // Once a joined switch is found, each semicolon cuts: "--a=1;--b=2;x" gives three pieces,
    // whereas "a;b" was returned whole above.
    const size_t cut = rest.find(';');
    const std::string_view piece = trim_white_space(rest.substr(0, cut));
    if (!piece.empty()) pieces.emplace_back(piece);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return pieces;
}

std::optional<std::string> clean_launch_value(const std::string& value) {
  const std::string_view v = trim_white_space(strip_quotes(trim_white_space(value)));
  if (v.empty() || ascii_iequals(v, "default")) return std::nullopt;
  return std::string(v);
}

std::vector<std::string> split_launch_list(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t cut = value.find_first_of(";,", start);
    if (auto item = clean_launch_value(value.substr(start, cut == std::string::npos ? std::string::npos : cut - start)))
      items.push_back(std::move(*item));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  return items;
}

}  // namespace norvo::p6
