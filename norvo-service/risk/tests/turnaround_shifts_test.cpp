// The shift table, the phases and the milestones of a turnaround plan, on comparison rows set by hand.
#include <gtest/gtest.h>

#include "norvo/risk/turnaround_shifts.hpp"

namespace norvo::risk {
namespace {

// Builds a time in March 2025 with zero seconds, so cases name only day, hour and minute. The
// casts narrow unchecked, so each argument must fit in eight bits.
LocalDateTime at(int d, int h, int mi = 0) {
  return LocalDateTime{2025, 3, static_cast<uint8_t>(d), static_cast<uint8_t>(h), static_cast<uint8_t>(mi), 0, 0};
}

// Sets only the B side of the comparison, which is where the shift table and the phases are
// expected to take their dates. Either date may be left empty to test rows without a span.
wire::CompareRow row(std::string code, std::optional<LocalDateTime> start, std::optional<LocalDateTime> finish,
                     bool critical = false, std::string wbs = {}, std::string state = "matched") {
  wire::CompareRow r;
  r.code = std::move(code);
  // Reads `r.code` because `code` has already been moved from. The derived name is why milestone
  // texts below read like "M0 Name M0".
  r.name = "Name " + r.code;
  r.wbs = std::move(wbs);
  r.state = std::move(state);
  r.b_start = start;
  r.b_finish = finish;
  r.b_critical = critical;
  return r;
}

wire::CompareRow milestone(std::string code, LocalDateTime date) {
  auto r = row(std::move(code), date, date);
  r.milestone = true;
  return r;
}

// Swapping the arguments flips the sign: 07:00 to 19:30 is 750 minutes, so 12.5 or -12.5 hours.
// Seconds are dropped, so 08:00:59 still counts as 60 minutes after 07:00.
TEST(TurnaroundHours, SignedWholeMinutes) {
  EXPECT_DOUBLE_EQ(hours_between(at(1, 7), at(1, 19, 30)), 12.5);
  EXPECT_DOUBLE_EQ(hours_between(at(1, 19, 30), at(1, 7)), -12.5);
  LocalDateTime with_seconds = at(1, 8);
  with_seconds.second = 59;
  EXPECT_DOUBLE_EQ(hours_between(at(1, 7), with_seconds), 1.0);
}

// The row count is the time from window start to plan finish in 12-hour shifts, rounded up and
// capped at 240. A finish at 19:01 is 721 minutes, hence 2 rows; 1 July is 122 days or 244 shifts,
// so it is cut to 240 and warned about, while 29 June fills exactly 240 without a warning.
TEST(TurnaroundShiftTable, RowCountFollowsThePlanFinish) {
  struct Case {
    std::optional<LocalDateTime> finish;
    std::size_t rows;
    bool warned;
  };
  const LocalDateTime start = at(1, 7);
  const Case cases[] = {
      {at(6, 7), 10, false},                                 // five days
      {at(1, 19), 1, false},                                 // exactly one shift
      {at(1, 19, 1), 2, false},                              // one minute more
      {at(1, 7), 0, false},                                  // at the window start
      {at(1, 6), 0, false},                                  // before it
      {std::nullopt, 0, false},                              // no plan finish
      {LocalDateTime{2025, 7, 1, 7, 0, 0, 0}, 240, true},    // beyond 120 days
      {LocalDateTime{2025, 6, 29, 7, 0, 0, 0}, 240, false},  // exactly 240 shifts
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    // No comparison rows are passed, so the table's length must come from the window start and the
    // finish alone.
    const auto shifts = build_shift_table({}, start, c.finish, warnings);
    EXPECT_EQ(shifts.size(), c.rows);
    EXPECT_EQ(!warnings.empty(), c.warned);
    if (c.warned) {
      EXPECT_EQ(warnings, std::vector<std::string>{kShiftTableLimitedWarning});
    }
    if (!shifts.empty()) {
      EXPECT_EQ(shifts.front().start, start);
    }
    if (shifts.size() > 1) {
      EXPECT_EQ(shifts[1].start, at(1, 19));
    }
  }
}

// A shift includes its start and excludes its end. That is why B, ending at 19:00, works only in
// shift 1 yet finishes in shift 2, and why M1 at 19:00 belongs to shift 2.
TEST(TurnaroundShiftTable, CountsWorkingCriticalFinishingAndMilestones) {
  const std::vector<wire::CompareRow> rows = {
      row("A", at(1, 8), at(1, 20), true),                  // shifts 1 and 2, finishing in 2
      row("B", at(1, 7), at(1, 19)),                        // shift 1 only; finishing in shift 2
      row("C", at(1, 9), at(1, 10), false, {}, "deleted"),  // never counted
      row("D", at(1, 9), at(1, 10), true, {}, "added"),     // counted like a matched row
      row("E", std::nullopt, at(1, 10)),                    // no start: left out
      milestone("M1", at(1, 19)),                           // at the start of shift 2
      milestone("M0", at(1, 7)),                            // at the window start
  };
  std::vector<std::string> warnings;
  const auto shifts = build_shift_table(rows, at(1, 7), at(2, 19), warnings);
  ASSERT_EQ(shifts.size(), 3u);
  EXPECT_TRUE(warnings.empty());
  // A, B and D work here, A and D are critical, and only D finishes. E has a finish inside the
  // shift but no start, so it adds nothing, and M0 is listed without raising the counts.
  EXPECT_EQ(shifts[0], (wire::ShiftRow{at(1, 7), 3, 2, 1, {"M0 Name M0"}}));
  EXPECT_EQ(shifts[1], (wire::ShiftRow{at(1, 19), 1, 1, 2, {"M1 Name M1"}}));
  EXPECT_EQ(shifts[2], (wire::ShiftRow{at(2, 7), 0, 0, 0, {}}));
}

// Rows group by the WBS text before the first dot, so A.1 and A.2 merge into A. The undated group
// sorts first, then groups follow by earliest start.
TEST(TurnaroundPhases, TopLevelWbsInStartOrder) {
  const std::vector<wire::CompareRow> rows = {
      row("B1", at(2, 8), at(3, 8), true, "B"),
      row("A1", at(1, 8), at(1, 20), false, "A.1"),
      row("A2", at(1, 12), at(2, 6), true, "A.2"),
      row("P1", std::nullopt, std::nullopt, true, ""),       // no dates: counted, no span
      row("X1", at(1, 1), at(1, 5), false, "X"),             // all before the window start
      row("Z1", at(1, 6), at(1, 9), false, "Z"),             // begins before the window start
      row("A3", at(1, 9), at(9, 9), false, "A", "deleted"),  // left out
      milestone("M1", at(5, 8)),                             // left out
  };
  const auto phases = build_phases(rows, at(1, 7));
  ASSERT_EQ(phases.size(), 5u);
  EXPECT_EQ(phases[0], (wire::PhaseRow{"(project level)", std::nullopt, std::nullopt, 0.0, 1, 1}));
  EXPECT_EQ(phases[1], (wire::PhaseRow{"X", at(1, 1), at(1, 5), 0.0, 1, 0}));
  // Hours are clipped at the window start while the dates are kept: Z runs from 06:00 to 09:00,
  // but only the 2 hours after 07:00 count.
  EXPECT_EQ(phases[2], (wire::PhaseRow{"Z", at(1, 6), at(1, 9), 2.0, 1, 0}));
  // The span runs from A1's start to A2's finish, 22 hours with the overlap counted once.
  // Including the deleted A3 would stretch it to 9 March.
  EXPECT_EQ(phases[3], (wire::PhaseRow{"A", at(1, 8), at(2, 6), 22.0, 2, 1}));
  EXPECT_EQ(phases[4], (wire::PhaseRow{"B", at(2, 8), at(3, 8), 24.0, 1, 1}));
}

// A milestone before the window start gets negative hours, here 05:00 against 07:00, and one
// without a scenario date keeps its row with date and hours empty.
TEST(TurnaroundMilestones, HoursFromTheWindowStart) {
  std::vector<wire::ScenarioMilestone> milestones(2);
  milestones[0].code = "M1";
  milestones[0].name = "Mechanical complete";
  milestones[0].scenario = at(1, 5);
  milestones[1].code = "M2";
  milestones[1].name = "Start-up";
  const auto rows = build_turnaround_milestones(milestones, at(1, 7));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, "M1");
  EXPECT_EQ(rows[0].name, "Mechanical complete");
  EXPECT_EQ(rows[0].date, at(1, 5));
  EXPECT_EQ(rows[0].hours_from_start, -2.0);
  EXPECT_FALSE(rows[0].p80);
  EXPECT_FALSE(rows[1].date);
  EXPECT_FALSE(rows[1].hours_from_start);
}

}  // namespace
}  // namespace norvo::risk
