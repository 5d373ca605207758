#pragma once
// Interpreting P6 calendar text (the clndr_data field of the CALENDAR table): a tree of
// parenthesised nodes holding the working week (DaysOfWeek) and dated exceptions (Exceptions).
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "norvo/model/work_period.hpp"
#include "norvo/text/datetime.hpp"
#include "norvo/text/result.hpp"

namespace norvo {

// One node of calendar text: "(" id "||" name "(" params ")" "(" children ")" ")".
// The id is read and dropped.
struct CalendarNode {
  std::string name;
  std::vector<std::string> params;  // the parameter text split at "|"; empty when there is none
  std::vector<CalendarNode> children;
};

// The deepest nesting depth a node may have; the first node has depth 0.
inline constexpr int kMaxCalendarNodeDepth = 64;

struct ParsedCalendarData {
  // Index 0 is Sunday, 6 Saturday; an empty list is a day without work.
  std::array<std::vector<WorkPeriod>, 7> week;
  // The working periods of each dated day that differs from the week, in date order; an empty
  // list is a day without work.
  std::map<LocalDate, std::vector<WorkPeriod>> exceptions;
  // In the order in which they arose.
  std::vector<std::string> warnings;
  // Whether the text held a node that was read (when not, week and exceptions are empty).
  bool parsed = false;
};

// Interprets calendar text as xer_row_field gives it. Never fails: what is amiss becomes a warning.
// Every list it gives is sorted, with start_min < end_min in each period and no two periods
// overlapping or touching; end_min is at most 1499.
ParsedCalendarData parse_calendar_data(std::string_view text);

// Parses the node at `pos` of `text` (text already freed of white space) at nesting `depth`, and
// moves `pos` past it. Fails with "calendar nesting too deep" past kMaxCalendarNodeDepth, or with
// "expected '{c}' at {offset}" (a 0-based byte offset; the text's length when it has ended).
// Recursion is bounded by the depth limit.
Result<CalendarNode> parse_calendar_node(std::string_view text, std::size_t& pos, int depth);

// The first node, `node` itself or one below it (depth first, a node before its children), whose
// name equals `name` ignoring ASCII letter case; none when there is none. Does not recurse.
const CalendarNode* find_calendar_node(const CalendarNode& node, std::string_view name);

// The sorted and merged working periods of a weekday's or exception's children; adds a warning
// for each period that cannot be read or is inverted.
std::vector<WorkPeriod> parse_work_periods(const std::vector<CalendarNode>& nodes, std::vector<std::string>& warnings);

// Minutes from midnight of a clock time "H:M" (hours at most 24, minutes at most 59, each read
// on its own), so 24:00 gives 1440 and 24:59 gives 1499; none for anything else.
std::optional<uint16_t> parse_clock_time(std::string_view text);

// Whether a warning is the one for a calendar without a working week ("no DaysOfWeek").
bool is_missing_week_warning(std::string_view warning);

}  // namespace norvo
