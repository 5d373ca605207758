// Interpreting P6 calendar text into a working week and dated exceptions.
#include "norvo/xer/calendar.hpp"

#include <algorithm>
#include <cmath>

#include "norvo/text/ascii.hpp"
#include "norvo/text/number.hpp"
#include "norvo/text/unicode.hpp"

namespace norvo {

namespace {

// Day 0 of P6's day numbers (the spreadsheet epoch): 1 is 1899-12-31, 45292 is 2024-01-01.
constexpr int64_t kDayZero = days_from_civil(1899, 12, 30);
constexpr int64_t kMinYear = -262143;
constexpr int64_t kMaxYear = 262142;

// The text without any White_Space character or U+007F. Bytes that are not well-formed UTF-8 are kept.
std::string remove_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (!is_white_space(b) && b != 0x7F) out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const Utf8Step step = utf8_next(text, i);
    if (!step.valid || !is_white_space(step.code_point)) out.append(text.substr(i, step.length));
    i += step.length;
  }
  return out;
}

// Characters shown escaped in a parameter list: controls, format characters, separators other
// than the blank, surrogates, private-use characters and noncharacters.
bool is_printable(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c < 0xA0) return true;
  if (c == 0xA0 || c == 0xAD || c == 0x1680 || c == 0x180E || c == 0x061C || c == 0x06DD || c == 0x070F ||
      c == 0x08E2 || c == 0xFEFF || c == 0x110BD || c == 0x110CD || c == 0xE0001)
    return false;
  if ((c >= 0x0600 && c <= 0x0605) || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
      (c >= 0x205F && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0x3000 || (c >= 0xD800 && c <= 0xF8FF) ||
      (c >= 0xFDD0 && c <= 0xFDEF) || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0x13430 && c <= 0x1343F) ||
      (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0020 && c <= 0xE007F) ||
      c >= 0xF0000)
    return false;
  if ((c & 0xFFFE) == 0xFFFE) return false;
  return true;
}

// A warning shows at most this many parameters, and this many characters of each name or parameter: real
// calendar data holds a few short ones, and a crafted one must not make a warning longer than itself.
constexpr std::size_t kShownParams = 16;
constexpr std::size_t kShownChars = 64;

// A name from the data as shown in warnings: its first kShownChars characters, then "…" when cut.
std::string shown_name(std::string_view name) {
  const std::string_view shown = utf8_prefix(name, kShownChars);
  std::string out(shown);
  if (shown.size() < name.size()) out += "\u2026";
  return out;
}

// The parameter list as shown in warnings: ["s", "08:00", "f"], with quotation marks and
// backslashes escaped, NUL as \0 and other unprintable characters as \u{hex}. A byte that is not
// well-formed UTF-8 is shown as U+FFFD. Past kShownParams parameters or kShownChars characters of one,
// "…" stands for the rest.
std::string show_params(const std::vector<std::string>& params) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t k = 0; k < params.size(); ++k) {
    if (k > 0) out += ", ";
    if (k == kShownParams) {
      out += "\u2026";
      break;
    }
    out.push_back('"');
    const std::string& p = params[k];
    std::size_t shown = 0;
    for (std::size_t i = 0; i < p.size(); ++shown) {
      if (shown == kShownChars) {
        out += "\u2026";
        break;
      }
      const Utf8Step step = utf8_next(p, i);
      const char32_t c = step.code_point;
      i += step.length;
      if (c == '"' || c == '\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
      } else if (c == 0) {
        out += "\\0";
      } else if (!is_printable(c)) {
        out += "\\u{";
        char digits[8];
        int n = 0;
        for (char32_t v = c; v != 0 || n == 0; v >>= 4) digits[n++] = kHex[v & 0xF];
        while (n > 0) out.push_back(digits[--n]);
        out.push_back('}');
      } else {
        append_utf8(out, c);
      }
    }
    out.push_back('"');
  }
  out.push_back(']');
  return out;
}

// The second text of the first pair (1st and 2nd parameter, 3rd and 4th, ...) whose first text is
// the single letter `lower` or its capital. `found` says whether such a pair exists; the result is
// none when it lacks its second text.
std::optional<std::string_view> pair_value(const std::vector<std::string>& params, char lower, bool& found) {
  const char upper = static_cast<char>(lower - 'a' + 'A');
  for (std::size_t i = 0; i < params.size(); i += 2) {
    const std::string& key = params[i];
    if (key.size() == 1 && (key[0] == lower || key[0] == upper)) {
      found = true;
      if (i + 1 < params.size()) return std::string_view(params[i + 1]);
      return std::nullopt;
    }
  }
  found = false;
  return std::nullopt;
}

}  // namespace

Result<CalendarNode> parse_calendar_node(std::string_view text, std::size_t& pos, int depth) {
  if (depth > kMaxCalendarNodeDepth) return Error("calendar nesting too deep");
  auto expect = [&](char c) -> bool {
    if (pos < text.size() && text[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  auto expected = [&](char c) {
    return Error(std::string("expected '") + c + "' at " + uint_text(std::min(pos, text.size())));
  };
  auto read_until = [&](char stop) {
    std::size_t end = text.find(stop, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    pos = end;
    return piece;
  };

  if (!expect('(')) return expected('(');
  read_until('|');  // the node's id, not kept
  if (!expect('|')) return expected('|');
  if (!expect('|')) return expected('|');
  CalendarNode node;
  node.name = std::string(read_until('('));
  if (!expect('(')) return expected('(');
  const std::string_view params = read_until(')');
  if (!expect(')')) return expected(')');
  if (!expect('(')) return expected('(');
  while (pos < text.size() && text[pos] == '(') {
    Result<CalendarNode> child = parse_calendar_node(text, pos, depth + 1);
    if (!child) return child.take_error();
    node.children.push_back(std::move(child).value());
  }
  if (!expect(')')) return expected(')');
  if (!expect(')')) return expected(')');
  if (!params.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t bar = params.find('|', start);
      node.params.emplace_back(
          params.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
      if (bar == std::string_view::npos) break;
      start = bar + 1;
    }
  }
  return node;
}

const CalendarNode* find_calendar_node(const CalendarNode& node, std::string_view name) {
  // Depth first with an explicit stack, so a tree built by hand of any depth is searched safely.
  std::vector<const CalendarNode*> stack{&node};
  while (!stack.empty()) {
    const CalendarNode* n = stack.back();
    stack.pop_back();
    if (ascii_iequals(n->name, name)) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

std::optional<uint16_t> parse_clock_time(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto hours = parse_decimal_uint(trim_white_space(text.substr(0, colon)), 65535);
  const auto minutes = parse_decimal_uint(trim_white_space(text.substr(colon + 1)), 65535);
  if (!hours || !minutes || *hours > 24 || *minutes > 59) return std::nullopt;
  return static_cast<uint16_t>(*hours * 60 + *minutes);
}

std::vector<WorkPeriod> parse_work_periods(const std::vector<CalendarNode>& nodes, std::vector<std::string>& warnings) {
  std::vector<WorkPeriod> kept;
  for (const CalendarNode& node : nodes) {
    bool has_start = false, has_finish = false;
    const auto start_text = pair_value(node.params, 's', has_start);
    const auto finish_text = pair_value(node.params, 'f', has_finish);
    // Minutes, or -1 when the time is missing or does not read.
    auto minutes = [](const std::optional<std::string_view>& t) -> int {
      if (!t) return -1;
      const auto m = parse_clock_time(*t);
      return m ? static_cast<int>(*m) : -1;
    };
    const int start = minutes(start_text);
    int finish = minutes(finish_text);
    if (start < 0 || finish < 0) {
      warnings.push_back("unreadable work period " + show_params(node.params));
      continue;
    }
    if (finish == 0) finish = 1440;  // 00:00 as a finish is the midnight that ends the day
    if (start < finish) {
      kept.push_back(WorkPeriod{static_cast<uint16_t>(start), static_cast<uint16_t>(finish)});
    } else {
      warnings.push_back("ignored inverted work period " + show_params(node.params));
    }
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const WorkPeriod& a, const WorkPeriod& b) { return a.start_min < b.start_min; });
  std::vector<WorkPeriod> merged;
  for (const WorkPeriod& p : kept) {
    if (!merged.empty() && p.start_min <= merged.back().end_min) {
      merged.back().end_min = std::max(merged.back().end_min, p.end_min);
    } else {
      merged.push_back(p);
    }
  }
  return merged;
}

bool is_missing_week_warning(std::string_view warning) {
  return warning.find("no DaysOfWeek") != std::string_view::npos;
}

ParsedCalendarData parse_calendar_data(std::string_view raw) {
  ParsedCalendarData out;
  const std::string text = remove_white_space(raw);
  if (text.empty()) {
    out.warnings.emplace_back("calendar data is empty");
    return out;
  }
  std::size_t pos = 0;
  Result<CalendarNode> parsed = parse_calendar_node(text, pos, 0);
  if (!parsed) {
    out.warnings.push_back("calendar data could not be parsed: " + parsed.error().text());
    return out;
  }
  const CalendarNode& root = parsed.value();

  if (const CalendarNode* days = find_calendar_node(root, "DaysOfWeek")) {
    for (const CalendarNode& day : days->children) {
      const auto number = parse_decimal_uint(day.name, UINT64_MAX);
      if (number && *number >= 1 && *number <= 7) {
        out.week[*number - 1] = parse_work_periods(day.children, out.warnings);
      } else {
        out.warnings.push_back("unknown weekday node '" + shown_name(day.name) + "'");
      }
    }
  } else {
    out.warnings.emplace_back("calendar has no DaysOfWeek section");
  }

  if (const CalendarNode* exceptions = find_calendar_node(root, "Exceptions")) {
    for (const CalendarNode& exception : exceptions->children) {
      bool has_day = false;
      const auto day_text = pair_value(exception.params, 'd', has_day);
      const auto number = day_text ? parse_decimal_number(*day_text) : std::nullopt;
      if (!number) {
        out.warnings.push_back("exception without date " + show_params(exception.params));
        continue;
      }
      const double whole = std::isnan(*number) ? 0.0 : std::floor(*number);
      // Far beyond the supported years (about ±96 million days) the day count is not converted.
      bool in_range = std::isfinite(whole) && std::fabs(whole) < 1e12;
      LocalDate date;
      if (in_range) {
        date = civil_from_days(kDayZero + static_cast<int64_t>(whole));
        in_range = date.year >= kMinYear && date.year <= kMaxYear;
      }
      if (!in_range) {
        out.warnings.push_back("exception date out of range: " + fixed_number_text(*number));
        continue;
      }
      out.exceptions[date] = parse_work_periods(exception.children, out.warnings);
    }
  }
  out.parsed = true;
  return out;
}

}  // namespace norvo
