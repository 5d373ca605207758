/*
 * Checks how calendar text, written as nested parenthesised nodes, becomes a week of work periods,
 * a map of dated exceptions and a list of warnings. Small helpers build the texts, which then go
 * through parse_calendar_data; the last tests call the node parser and the node search directly.
 * Periods are minutes from midnight, and the week is indexed from 0 while the weekday nodes count
 * from 1. A broken structure makes the whole parse fail with one warning, whereas a bad weekday,
 * period or exception is left out with its own warning and the rest is kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "norvo/xer/calendar.hpp"

namespace norvo {
namespace {

using Periods = std::vector<WorkPeriod>;

// One node without a name: its parameters alternate key and value, "s" before the start and "f"
// before the finish, and its child list is empty.
std::string period(const std::string& start, const std::string& finish) {
  return "(0||0(s|" + start + "|f|" + finish + ")())";
}

// Both arguments are strings of complete sibling nodes joined without separators. They go into the
// child lists of the two sections, so an empty string gives a section that is present but has no
// children.
std::string calendar(const std::string& days, const std::string& exceptions = "") {
  return "(0||CalendarData()((0||DaysOfWeek()(" + days + "))(0||Exceptions()(" + exceptions + "))))";
}

// Nodes 1 and 7 have no periods and are the free days; nodes 2 to 6 each work 08:00 to 12:00 and
// 13:00 to 17:00.
std::string standard_week() {
  std::string days = "(0||1()())";
  for (int d = 2; d <= 6; ++d) {
    days += "(0||" + std::to_string(d) + "()(" + period("08:00", "12:00") + period("13:00", "17:00") + "))";
  }
  return days + "(0||7()())";
}

TEST(CalendarData, ReadsAStandardWeek) {
  // Blanks and line breaks anywhere are removed before the text is read.
  std::string text = calendar(standard_week());
  // The first insertion lands just after the opening parenthesis, the second between the closing
  // ones. It holds a no-break space and the DEL control character, so more than ASCII blanks must
  // be removed.
  text.insert(1, " \r\n\t");
  text.insert(text.size() - 3, "\xC2\xA0 \x7F");
  const ParsedCalendarData c = parse_calendar_data(text);
  EXPECT_TRUE(c.parsed);
  EXPECT_TRUE(c.warnings.empty());
  EXPECT_TRUE(c.week[0].empty());
  EXPECT_TRUE(c.week[6].empty());
  // 08:00 is 8 * 60 = 480 and 17:00 is 17 * 60 = 1020. The lunch gap keeps the two periods apart.
  for (int d = 1; d <= 5; ++d) EXPECT_EQ(c.week[d], (Periods{{480, 720}, {780, 1020}})) << d;
  EXPECT_TRUE(c.exceptions.empty());
}

TEST(CalendarData, EmptyAndUnreadableTexts) {
  // The last text is the UTF-8 form of U+3000, the ideographic space. Text made only of blanks
  // gets the same warning as no text.
  for (const std::string text : {"", " \r\n \t", "\xE3\x80\x80"}) {
    const ParsedCalendarData c = parse_calendar_data(text);
    EXPECT_FALSE(c.parsed);
    EXPECT_EQ(c.warnings, (std::vector<std::string>{"calendar data is empty"}));
  }
  struct Case {
    std::string text;
    std::string why;
  };
  // Positions are byte offsets counted from 0, and at the end of the text the offset equals its
  // length. "(0||CalendarData()(" has 4 + 12 + 3 = 19 bytes, hence "at 19".
  const Case cases[] = {
      {"(0||CalendarData()(", "expected ')' at 19"},
      {"(0||CalendarData(", "expected ')' at 17"},
      {"x", "expected '(' at 0"},
      {"(0|x", "expected '|' at 3"},
      {"(0||Name", "expected '(' at 8"},
      {"(0||N()x", "expected '(' at 7"},
      {"(0||N()()", "expected ')' at 9"},
  };
  for (const Case& c : cases) {
    const ParsedCalendarData d = parse_calendar_data(c.text);
    EXPECT_FALSE(d.parsed);
    EXPECT_EQ(d.warnings, (std::vector<std::string>{"calendar data could not be parsed: " + c.why})) << c.text;
    // A failed parse must leave no half-filled week behind.
    for (const auto& day : d.week) EXPECT_TRUE(day.empty());
  }
  // Text after the first node is ignored.
  EXPECT_TRUE(parse_calendar_data(calendar(standard_week()) + "garbage(((").parsed);
}

// Each level opens two parentheses, one for the node and one for its child list, so each also
// needs two to close.
std::string nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "(0||n()(";
  for (int i = 0; i < levels; ++i) text += "))";
  return text;
}

TEST(CalendarData, NestingIsBounded) {
  // With the outermost node at depth 0, 65 levels put the innermost at depth 64, the deepest one
  // accepted; one more level fails the whole parse.
  const ParsedCalendarData ok = parse_calendar_data(nested(65));
  EXPECT_TRUE(ok.parsed);
  // A missing week section is only a warning: the structure was readable, so parsed stays true.
  EXPECT_EQ(ok.warnings, (std::vector<std::string>{"calendar has no DaysOfWeek section"}));
  const ParsedCalendarData deep = parse_calendar_data(nested(66));
  EXPECT_FALSE(deep.parsed);
  EXPECT_EQ(deep.warnings, (std::vector<std::string>{"calendar data could not be parsed: calendar nesting too deep"}));
  // Far deeper input fails the same way without exhausting the stack.
  EXPECT_FALSE(parse_calendar_data(nested(200000)).parsed);
}

// The long number is 2^64 + 3, which would pass for day 3 if it wrapped around in 64 bits. "+2" is
// read as day 2, so its period is first stored and then replaced by that of the plain "2" node.
TEST(CalendarData, WeekdayNodes) {
  const ParsedCalendarData c =
      parse_calendar_data(calendar("(0||0()())(0||8()())(0||Mon()())(0||18446744073709551619()())(0||+2()(" +
                                   period("08:00", "09:00") + "))(0||2()(" + period("10:00", "11:00") + "))"));
  EXPECT_EQ(c.warnings,
            (std::vector<std::string>{"unknown weekday node '0'", "unknown weekday node '8'",
                                      "unknown weekday node 'Mon'", "unknown weekday node '18446744073709551619'"}));
  EXPECT_EQ(c.week[1], (Periods{{600, 660}}));  // a later node for the same day replaces the earlier
}

TEST(CalendarData, MissingWeekAndLetterCase) {
  const ParsedCalendarData none = parse_calendar_data("(0||CalendarData()((0||VIEW(ShowTotal|Y)())))");
  EXPECT_TRUE(none.parsed);
  // Asserted because the next check indexes the first warning.
  ASSERT_EQ(none.warnings, (std::vector<std::string>{"calendar has no DaysOfWeek section"}));
  EXPECT_TRUE(is_missing_week_warning(none.warnings[0]));
  EXPECT_FALSE(is_missing_week_warning("unknown weekday node '0'"));

  // Section names match in any letter case, and the outer node may have any name. Node 3 fills
  // week[2].
  const ParsedCalendarData lower =
      parse_calendar_data("(0||c()((0||daysofweek()((0||3()(" + period("08:00", "16:00") + "))))))");
  EXPECT_TRUE(lower.warnings.empty());
  EXPECT_EQ(lower.week[2], (Periods{{480, 960}}));
}

// Periods of one day come out sorted, and those that overlap or touch are merged: 10:00 to 14:00
// with 08:00 to 12:00 gives 480 to 840. A finish of 00:00 counts as the end of the day, 1440, but
// any other finish at or before the start drops the period with a warning. Keys match in any
// letter case.
TEST(CalendarData, WorkPeriods) {
  struct Case {
    std::string periods;
    Periods result;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {period("08:00", "00:00"), {{480, 1440}}, {}},
      {period("17:00", "08:00"), {}, {"ignored inverted work period [\"s\", \"17:00\", \"f\", \"08:00\"]"}},
      {period("08:00", "08:00"), {}, {"ignored inverted work period [\"s\", \"08:00\", \"f\", \"08:00\"]"}},
      {period("8", "17:00"), {}, {"unreadable work period [\"s\", \"8\", \"f\", \"17:00\"]"}},
      {"(0||0(s|08:00)())", {}, {"unreadable work period [\"s\", \"08:00\"]"}},
      {"(0||0(s|08:00|f)())", {}, {"unreadable work period [\"s\", \"08:00\", \"f\"]"}},
      {"(0||0()())", {}, {"unreadable work period []"}},
      {period("10:00", "14:00") + period("08:00", "12:00"), {{480, 840}}, {}},
      {period("08:00", "12:00") + period("12:00", "16:00"), {{480, 960}}, {}},
      {period("13:00", "14:00") + period("08:00", "09:00"), {{480, 540}, {780, 840}}, {}},
      {period("08:00", "18:00") + period("09:00", "10:00"), {{480, 1080}}, {}},
      {"(0||0(F|17:00|S|08:00)())", {{480, 1020}}, {}},
      {"(0||0(x|s|s|09:00|f|10:00)())", {{540, 600}}, {}},  // pairs are 1st+2nd, 3rd+4th, ...
      {period("22:00", "24:30"), {{1320, 1470}}, {}},
  };
  for (const Case& c : cases) {
    // Weekday node 2 is the only one given, so its periods are found in week[1].
    const ParsedCalendarData d = parse_calendar_data(calendar("(0||2()(" + c.periods + "))"));
    EXPECT_EQ(d.week[1], c.result) << c.periods;
    EXPECT_EQ(d.warnings, c.warnings) << c.periods;
  }
}

// Hour 24 is accepted with any minute, so the largest result is 24 * 60 + 59 = 1499. "65536:00"
// must be refused and not wrap to hour 0 in 16 bits. Leading zeros, a plus sign and blanks around
// either part are allowed, but both parts must be there and no third may follow.
TEST(CalendarData, ClockTimes) {
  struct Case {
    std::string text;
    std::optional<uint16_t> minutes;
  };
  const Case cases[] = {
      {"08:00", 480},
      {"8:5", 485},
      {"+8:+05", 485},
      {"24:00", 1440},
      {"24:30", 1470},
      {"24:59", 1499},
      {"00:00", 0},
      {" 9 : 15 ", 555},
      {"25:00", std::nullopt},
      {"23:60", std::nullopt},
      {"8", std::nullopt},
      {":30", std::nullopt},
      {"8:", std::nullopt},
      {"-1:00", std::nullopt},
      {"65536:00", std::nullopt},
      {"08:00:00", std::nullopt},
      {"0008:0030", 510},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_clock_time(c.text), c.minutes) << c.text;
}

// Exception dates are day numbers counted from 1899-12-30, so 1 is 1899-12-31 and 45292 is
// 2024-01-01. Fractions round down, which turns 45293.9 into 45293.
TEST(CalendarData, Exceptions) {
  const std::string day = period("08:00", "12:00");
  const ParsedCalendarData c = parse_calendar_data(
      calendar(standard_week(), "(0||0(d|45292)())(0||1(d|45293.9)(" + day + "))(0||2(D|45293)())(0||3(x|1|d|1)())" +
                                    "(0||4(d|word)())(0||5(d|1e15)())(0||6(d)())(0||7(s|1)())(0||8(d|-inf)())"
                                    "(0||9(d|nan)())(0||10(d|-1.5)())(0||11(d|\"\\)())"));
  // The node for 45293.9 has a work period, but the later node for 45293 has none and replaces it,
  // so 2024-01-02 ends up free. An empty list is still an entry: it marks the date as an exception
  // without work.
  const std::map<LocalDate, Periods> expected = {
      {LocalDate{1899, 12, 28}, {}},  // -1.5 rounds down to -2
      {LocalDate{1899, 12, 30}, {}},  // nan counts as 0
      {LocalDate{1899, 12, 31}, {}}, {LocalDate{2024, 1, 1}, {}},
      {LocalDate{2024, 1, 2}, {}},  // the later exception for the date wins
  };
  EXPECT_EQ(c.exceptions, expected);
  // Warnings keep the order of the nodes. A parameter that holds a quote or a backslash is shown
  // with both escaped.
  EXPECT_EQ(c.warnings, (std::vector<std::string>{
                            "exception without date [\"d\", \"word\"]",
                            "exception date out of range: 1000000000000000",
                            "exception without date [\"d\"]",
                            "exception without date [\"s\", \"1\"]",
                            "exception date out of range: -inf",
                            "exception without date [\"d\", \"\\\"\\\\\"]",
                        }));
}

// Text that is no number is reported as an exception without date, while a number beyond the
// supported years is reported as out of range. "1e400" belongs to the second group because it
// reads as infinity; "1e-400" reads as 0 and gives the base date 1899-12-30.
TEST(CalendarData, ExceptionDayNumbers) {
  struct Case {
    std::string number;
    std::optional<LocalDate> date;
    std::string warning;
  };
  const Case cases[] = {
      {"1", LocalDate{1899, 12, 31}, ""},
      {"45292.9", LocalDate{2024, 1, 1}, ""},
      {"+4.5292e4", LocalDate{2024, 1, 1}, ""},
      {"45292.", LocalDate{2024, 1, 1}, ""},
      {".5", LocalDate{1899, 12, 30}, ""},
      {"1e-400", LocalDate{1899, 12, 30}, ""},
      {"INFINITY", std::nullopt, "exception date out of range: inf"},
      {"1e400", std::nullopt, "exception date out of range: inf"},
      {"96000000", std::nullopt, "exception date out of range: 96000000"},
      {"-97000000.5", std::nullopt, "exception date out of range: -97000000.5"},
      {".", std::nullopt, "exception without date [\"d\", \".\"]"},
      {"1e", std::nullopt, "exception without date [\"d\", \"1e\"]"},
      {"0x10", std::nullopt, "exception without date [\"d\", \"0x10\"]"},
      {"", std::nullopt, "exception without date [\"d\", \"\"]"},
  };
  for (const Case& c : cases) {
    const ParsedCalendarData d = parse_calendar_data(calendar(standard_week(), "(0||0(d|" + c.number + ")())"));
    if (c.date) {
      // The size is checked along with the date, so a stray second entry would also fail.
      EXPECT_EQ(d.exceptions.size(), 1u) << c.number;
      EXPECT_EQ(d.exceptions.count(*c.date), 1u) << c.number;
      EXPECT_TRUE(d.warnings.empty()) << c.number;
    } else {
      EXPECT_TRUE(d.exceptions.empty()) << c.number;
      EXPECT_EQ(d.warnings, (std::vector<std::string>{c.warning})) << c.number;
    }
  }
  // The edges of the supported years.
  const ParsedCalendarData last = parse_calendar_data(calendar("", "(0||0(d|95051805)())(0||1(d|-96439723)())"));
  // Asserted because begin() and rbegin() must not be dereferenced on an empty map. The map is
  // sorted by date, so the negative number comes first although its node is second.
  ASSERT_EQ(last.exceptions.size(), 2u);
  EXPECT_EQ(last.exceptions.begin()->first, (LocalDate{-262143, 1, 1}));
  EXPECT_EQ(last.exceptions.rbegin()->first, (LocalDate{262142, 12, 31}));
  // One day past each edge is refused with a warning.
  const ParsedCalendarData beyond = parse_calendar_data(calendar("", "(0||0(d|95051806)())(0||1(d|-96439724)())"));
  EXPECT_EQ(beyond.warnings, (std::vector<std::string>{"exception date out of range: 95051806",
                                                       "exception date out of range: -96439724"}));
}

// Control characters and the invisible U+200B are shown as code point escapes, while a printable
// letter such as U+00E9 stays as it is. The input literal is split after \x01 because a hex escape
// would otherwise take in the following "b" as another digit.
TEST(CalendarData, ParameterListEscapes) {
  const ParsedCalendarData d =
      parse_calendar_data(calendar("(0||2()((0||0(a\x01"
                                   "b|\xE2\x80\x8B|\xC3\xA9)())))"));
  EXPECT_EQ(d.warnings,
            (std::vector<std::string>{"unreadable work period [\"a\\u{1}b\", \"\\u{200b}\", \"\xC3\xA9\"]"}));
  // A crafted node shows its first 16 parameters and 64 characters of each, and a weekday name its first 64.
  std::string many = "(0||2()((0||0(" + std::string(std::size_t{1} << 20, '\0');
  for (int i = 0; i < 100; ++i) many += "|p";
  many += ")())))(0||" + std::string(std::size_t{1} << 20, 'W') + "()())";
  const ParsedCalendarData crafted = parse_calendar_data(calendar(many));
  std::string shown = "unreadable work period [\"";
  // The limit of 64 counts characters before escaping: 64 NULs are shown as 128 characters. The
  // ellipsis inside the quotes marks a shortened parameter, the one before the bracket marks
  // parameters left out.
  for (int i = 0; i < 64; ++i) shown += "\\0";
  shown += "\xE2\x80\xA6\"";
  for (int i = 0; i < 15; ++i) shown += ", \"p\"";
  shown += ", \xE2\x80\xA6]";
  EXPECT_EQ(crafted.warnings,
            (std::vector<std::string>{shown, "unknown weekday node '" + std::string(64, 'W') + "\xE2\x80\xA6'"}));
}

TEST(CalendarNodes, ParsesNamesParamsAndChildren) {
  const std::string text = "(7||Root(a||b)((1||A()())(2||B(x)((3||C()())))))";
  std::size_t pos = 0;
  // The position is passed by reference and moves past the node that was read, so here it ends at
  // the length of the text.
  Result<CalendarNode> root = parse_calendar_node(text, pos, 0);
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(pos, text.size());
  EXPECT_EQ(root->name, "Root");
  // An empty parameter between two bars is kept, but empty parentheses give no parameters at all
  // rather than one empty one.
  EXPECT_EQ(root->params, (std::vector<std::string>{"a", "", "b"}));
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_TRUE(root->children[0].params.empty());
  const CalendarNode* c = find_calendar_node(*root, "c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "C");
  // The search starts with the given node itself and returns a pointer into the tree, not a copy,
  // so the result is valid only as long as the tree.
  EXPECT_EQ(find_calendar_node(*root, "root"), &root.value());
  EXPECT_EQ(find_calendar_node(*root, "D"), nullptr);
}

// The "x" inside "a" is found before the "x" that is a sibling of "a", although the sibling is
// nearer to the root.
TEST(CalendarNodes, SearchIsDepthFirst) {
  CalendarNode root{
      "r", {}, {CalendarNode{"a", {}, {CalendarNode{"x", {"deep"}, {}}}}, CalendarNode{"x", {"shallow"}, {}}}};
  const CalendarNode* x = find_calendar_node(root, "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->params, (std::vector<std::string>{"deep"}));
}

}  // namespace
}  // namespace norvo
