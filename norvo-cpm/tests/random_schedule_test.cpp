// Generated schedules: re-dating a prepared network equals the one-shot pass, the results keep their
// invariants against the plain calendar walks, and passes on many threads agree.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "norvo/cpm/lib.hpp"
#include "norvo/test_support/generate.hpp"
#include "reference_checks.hpp"
#include "reference_pass.hpp"
#include "support.hpp"

namespace norvo::cpm {
namespace {

// A failed ASSERT returns from this helper only, and the calling test carries on. The size check
// has to come before the loop, which indexes both vectors by the same i.
void expect_same(const CpmResult& a, const CpmResult& b) {
  EXPECT_EQ(a.project_id, b.project_id);
  EXPECT_EQ(a.engine, b.engine);
  EXPECT_EQ(a.data_date, b.data_date);
  EXPECT_EQ(a.project_finish, b.project_finish);
  ASSERT_EQ(a.activities.size(), b.activities.size());
  for (size_t i = 0; i < a.activities.size(); ++i) {
    ASSERT_EQ(a.activities[i], b.activities[i]) << "activity " << a.activities[i].activity_id;
  }
  EXPECT_EQ(a.links, b.links);
  EXPECT_EQ(a.warnings, b.warnings);
}

// Takes its choices from the caller's generator, and the two optional dates consume an extra draw
// only when chosen. Adding or reordering draws here therefore changes whatever the calling test
// draws afterwards.
CpmOptions varied_options(const Schedule& s, std::mt19937_64& rng) {
  CpmOptions o = *cpm_options_for_project(s, 1);
  // The moduli must match the enums: values 0 to 2 are cast to a float type and 0 to 3 to a lag
  // calendar.
  o.float_type = static_cast<FloatType>(rng() % 3);
  o.lag_calendar = static_cast<LagCalendar>(rng() % 4);
  o.retained_logic = rng() % 2;
  o.progress_override = rng() % 4 == 0;
  // The offsets added here and to the project start are not negative, so neither date falls before
  // the data date.
  if (rng() % 4 == 0) o.must_finish_by = o.data_date + static_cast<int64_t>(rng() % 200'000);
  if (rng() % 4 == 0) o.project_start = o.data_date + static_cast<int64_t>(rng() % 5'000);
  return o;
}

TEST(RandomSchedules, RedatingAPreparedNetworkEqualsTheOneShotPass) {
  std::mt19937_64 rng(4242);
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    test::GenerateSpec spec;
    spec.activities = 150 + static_cast<size_t>(rng() % 150);
    spec.links = spec.activities * 3 / 2;
    spec.loops = seed % 3 == 0;
    const Schedule s = test::generate_schedule(seed, spec);
    const CpmOptions o = varied_options(s, rng);
    const CpmNetwork net = prepare_network(s, 1, o);
    // One pass object serves the four rounds of a seed, so anything left over from an earlier
    // round shows up as a difference from the one-shot result.
    CpmPass pass(net);
    LinkMeasures measures;  // one set for every round: nothing of an earlier pass may stay in it
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      DurationOverrides overrides;
      // The same new durations are kept in two forms: hours by activity id for the one-shot call,
      // and minutes by network position for the prepared network. Both must be changed together or
      // the two runs date different work.
      std::vector<int64_t> durations = net.durations();
      for (const Activity& a : s.activities) {
        if (rng() % 3 != 0) continue;
        // The last round stretches work far beyond the span the network was prepared for.
        const double hours = round == 3 ? a.remaining_duration_hrs * 40 + 4000 : static_cast<double>(rng() % 120);
        overrides[a.id] = hours;
        const uint32_t at = *net.position_of(a.id);
        durations[at] = net.duration_minutes(at, hours);
      }
      // Round 0 compares the durations as prepared. Its overrides are still drawn but go unused on
      // both sides, here through the null pointer and below through net.durations().
      auto expected = schedule_project(s, 1, o, round == 0 ? nullptr : &overrides);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      ASSERT_TRUE(run_pass(net, round == 0 ? net.durations() : durations, pass).ok());
      expect_same(pass_result(net, pass, 0.0), *expected);
      ASSERT_TRUE(measure_links(net, pass, measures).ok());
      // The order holds network positions, and the same number indexes the measures and the
      // expected activities. Completed activities are left out of the comparison.
      for (uint32_t i : net.order) {
        if (net.activities[i].completed) continue;
        EXPECT_EQ(minutes_to_hours(measures.free_float[i]), expected->activities[i].free_float_hrs);
        EXPECT_EQ(measures.on_longest_path[i] != 0, expected->activities[i].on_longest_path);
      }
      for (size_t j = 0; j < net.result_links.size(); ++j) {
        // Result links are numbered apart from network links: result_links[j] gives the network
        // link whose slack belongs to result j.
        EXPECT_EQ(minutes_to_hours(measures.link_slack[net.result_links[j]]), expected->links[j].slack_hrs);
      }
    }
  }
}

// A planner's edits made in place on a prepared network give what the one-shot pass gives on the schedule
// with the same edits.
TEST(RandomSchedules, EditingAPreparedNetworkEqualsTheOneShotPassOfTheEditedSchedule) {
  std::mt19937_64 rng(5150);
  for (uint64_t seed = 40; seed < 48; ++seed) {
    test::GenerateSpec spec;
    spec.activities = 150 + static_cast<size_t>(rng() % 100);
    spec.links = spec.activities * 3 / 2;
    spec.loops = seed % 3 == 0;
    Schedule s = test::generate_schedule(seed, spec);
    // Without repeated (predecessor, successor, kind) relationships, the kept links are the relationships.
    std::set<std::tuple<int64_t, int64_t, RelationshipKind>> seen;
    // The insert fails for a triple already in the set, so the first of each group of repeats
    // stays and the later ones go. The set then describes the surviving relationships and is kept
    // up to date by the edits below.
    std::erase_if(s.relationships, [&seen](const Relationship& r) {
      return !seen.insert({r.predecessor_id, r.successor_id, r.kind}).second;
    });
    const CpmOptions o = varied_options(s, rng);
    CpmNetwork net = prepare_network(s, 1, o);
    // The edits use one index k for both the network's link and the schedule's relationship, which
    // works only while the two lists match one to one.
    ASSERT_EQ(net.links.size(), s.relationships.size());
    CpmPass pass(net);
    for (int round = 0; round < 5; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      for (int e = 0; e < 6; ++e) {
        const uint32_t k = static_cast<uint32_t>(rng() % net.links.size());
        Relationship& r = s.relationships[k];
        const auto kind = static_cast<RelationshipKind>(rng() % 4);
        // The lags include none, fractions, leads and extremes: 1e7 hours is more than a thousand
        // years.
        const double lags[] = {0.0, -4.0, 8.0, 36.5, -400.0, 1e7};
        const double lag = lags[rng() % 6];
        const Status edited = set_link(net, k, kind, lag);
        // Setting a link to the kind it already has is allowed and changes only its lag. A refused
        // edit is not copied to the schedule, so both sides stay the same for the comparison.
        if (seen.contains({r.predecessor_id, r.successor_id, kind}) && kind != r.kind) {
          EXPECT_FALSE(edited.ok());  // the pair already has a link of that kind
          continue;
        }
        ASSERT_TRUE(edited.ok()) << edited.error().text();
        // The old triple is read from r, so it must be erased before r.kind changes. If an FS link
        // becomes SS, FS is free again for another link of that pair.
        seen.erase({r.predecessor_id, r.successor_id, r.kind});
        seen.insert({r.predecessor_id, r.successor_id, kind});
        r.kind = kind;
        r.lag_hrs = lag;
      }
      for (int e = 0; e < 4; ++e) {
        const size_t at = static_cast<size_t>(rng() % s.activities.size());
        Activity& a = s.activities[at];
        auto pick = [&]() -> std::optional<Constraint> {
          // Twelve outcomes: 0 to 9 become a constraint kind, 10 and 11 mean no constraint, so
          // about one pick in six clears the slot.
          const uint64_t v = rng() % 12;
          if (v >= 10) return std::nullopt;
          Constraint c;
          c.kind = static_cast<ConstraintKind>(v);  // every kind, ALAP and unknown included
          // One draw in eight leaves the date unset, so kinds also arrive without one, unless the
          // far date below fills it. The ordinary days run from 8 to 27 January 2024.
          if (rng() % 8 != 0)
            c.date =
                LocalDateTime{2024, 1, static_cast<uint8_t>(8 + rng() % 20), static_cast<uint8_t>(rng() % 24), 0, 0, 0};
          if (rng() % 10 == 0) c.date = test::dt(2093, 5, 4, 9);  // beyond the prepared span
          return c;
        };
        a.primary_constraint = pick();
        a.secondary_constraint = pick();
        // The same pair goes to the schedule and to the network, found there by position. Either
        // one may be empty, which replaces whatever constraint an earlier round set.
        ASSERT_TRUE(set_constraints(net, *net.position_of(a.id), a.primary_constraint, a.secondary_constraint).ok());
      }
      // Edits pile up over the rounds in both s and net, so the one-shot pass starts afresh from
      // the edited schedule while the network carries its changes forward.
      auto expected = schedule_project(s, 1, o);
      ASSERT_TRUE(expected.ok()) << expected.error().text();
      ASSERT_TRUE(run_pass(net, net.durations(), pass).ok());
      expect_same(pass_result(net, pass, 0.0), *expected);
    }
  }
  // Two activities and one link make 0 the only valid link index and 0 and 1 the valid positions,
  // so the calls below ask for the first index past each end.
  test::Plan p;
  p.add(1, 8);
  p.add(2, 8);
  p.link(1, 2);
  CpmNetwork net = prepare_network(p.s, 1, p.options());
  EXPECT_EQ(set_link(net, 1, RelationshipKind::FS, 0).error().text(), "no link 1 in the network");
  EXPECT_EQ(set_constraints(net, 2, std::nullopt, std::nullopt).error().text(),
            "no activity at position 2 of the network");
}

TEST(RandomSchedules, ThePassEqualsAPlainTranscriptionOfTheRules) {
  std::mt19937_64 rng(31337);
  for (uint64_t seed = 200; seed < 230; ++seed) {
    test::GenerateSpec spec;
    spec.activities = 120 + static_cast<size_t>(rng() % 120);
    // Integer arithmetic from left to right: 200 activities give 110, 210 or 310 links, from
    // sparse networks to dense ones.
    spec.links = spec.activities * (1 + rng() % 3) / 2 + 10;
    spec.loops = seed % 4 == 0;
    spec.calendar_run = 1 + static_cast<size_t>(rng() % 60);
    spec.link_window = 2 + static_cast<size_t>(rng() % 30);
    Schedule s = test::generate_schedule(seed, spec);
    if (seed % 5 == 1) s.calendars[1].week[2] = {WorkPeriod{780, 900}, WorkPeriod{420, 720}};  // out of order
    // 13 January 2024 is a Saturday, so on a calendar that rests at weekends the mandatory finish
    // falls outside working time.
    if (seed % 7 == 2)
      s.activities[3].primary_constraint = test::constraint(ConstraintKind::MandatoryFinish, test::dt(2024, 1, 13, 10));
    if (seed % 6 == 5) {  // constraint dates far outside the project's span
      const ConstraintKind kinds[] = {ConstraintKind::FinishOnOrAfter, ConstraintKind::StartOnOrBefore,
                                      ConstraintKind::FinishOnOrBefore, ConstraintKind::StartOn};
      // Eight activities, at indexes 10, 17 and so on to 59, stay within the smallest plan of 120.
      // Even k takes a finish constraint in 1995 and odd k a start constraint in 2091.
      for (size_t k = 0; k < 8; ++k) {
        s.activities[10 + k * 7].secondary_constraint =
            test::constraint(kinds[k % 4], k % 2 ? test::dt(2091, 3, 1, 9) : test::dt(1995, 6, 1, 9));
      }
    }
    const CpmOptions o = varied_options(s, rng);
    DurationOverrides overrides;
    if (seed % 3 == 0) {
      for (const Activity& a : s.activities) {
        // The extra quarter hour makes every override a fraction of an hour, such as 37.25, so
        // whole-hour rounding in either pass would show.
        if (rng() % 4 == 0) overrides[a.id] = static_cast<double>(rng() % 200) + 0.25;
      }
    }
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto got = schedule_project(s, 1, o, seed % 3 == 0 ? &overrides : nullptr);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o, seed % 3 == 0 ? &overrides : nullptr);
    // A fatal failure inside the helper ends only the helper; this wrapper ends the test as well,
    // at the seed named by the trace.
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));
  }
}

// The export-shaped project of the benchmarks: six calendars with holidays, a data date at midnight, work
// started with nothing left, and the lag calendar, float type and progress options varied.
TEST(RandomSchedules, AnExportShapedProjectEqualsThePlainTranscription) {
  std::mt19937_64 rng(2017);
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Schedule s = test::generate_export_shaped(seed);
    const CpmOptions o = varied_options(s, rng);
    auto got = schedule_project(s, 1, o);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));
  }
}

// The constraint-heavy export shape (a third of the activities constrained, a quarter progressed, a third of
// the links across calendars), one-shot and re-dated with other durations, equals the plain transcription.
TEST(RandomSchedules, AConstraintHeavyExportEqualsThePlainTranscriptionWhenRedated) {
  std::mt19937_64 rng(31);
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    const Schedule s = test::generate_constrained_export(seed, 1'500, 2'300);
    const CpmOptions o = varied_options(s, rng);
    const CpmNetwork net = prepare_network(s, 1, o);
    CpmPass pass(net);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
      DurationOverrides overrides;
      std::vector<int64_t> durations = net.durations();
      for (const Activity& a : s.activities) {
        // Round 0 stops at the first condition, so it consumes no draws and leaves the override
        // map empty: it checks the schedule's own durations against the reference.
        if (round == 0 || rng() % 2 != 0) continue;
        const double hours = static_cast<double>(rng() % 160);
        overrides[a.id] = hours;
        const uint32_t at = *net.position_of(a.id);
        durations[at] = net.duration_minutes(at, hours);
      }
      ASSERT_TRUE(run_pass(net, durations, pass).ok());
      const CpmResult want = test::reference_pass(s, 1, o, &overrides);
      ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(pass_result(net, pass, 0.0), want));
    }
  }
}

// Copies of a calendar under other ids, as exports carry them, are dated through the calendar they copy:
// the results equal the plain transcription's, which dates each copy on its own, and re-dating the network
// equals the one-shot pass. A calendar that differs from its original by one exception stays apart.
TEST(RandomSchedules, CopiesOfACalendarDateAsTheCalendarTheyCopy) {
  std::mt19937_64 rng(4242);
  for (uint64_t seed = 4; seed <= 7; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Schedule s = test::generate_export_shaped(seed, 1'500, 2'400, 5);
    // The count must be taken before the copies are added, because the checks below use it as the
    // index of the first copy.
    const size_t originals = s.calendars.size();
    test::add_calendar_copies(s, 3);
    s.calendars.back().exceptions[LocalDate{2024, 3, 5}] = {};  // no longer a copy
    CpmOptions o = varied_options(s, rng);
    // At least one seed must take lags through the successor's calendar, whatever the random
    // options gave.
    if (seed == 4) o.lag_calendar = LagCalendar::Successor;
    const CpmNetwork net = prepare_network(s, 1, o);
    // Copies follow the originals, so the copy of c is at originals + c. With six originals, 6 to
    // 10 must have no table of their own, while 11, changed by the exception, must have one.
    for (size_t c = 0; c + 1 < originals; ++c) EXPECT_FALSE(net.calendars[originals + c].tabulated()) << c;
    EXPECT_TRUE(net.calendars[2 * originals - 1].tabulated());

    auto got = schedule_project(s, 1, o);
    ASSERT_TRUE(got.ok()) << got.error().text();
    const CpmResult want = test::reference_pass(s, 1, o);
    ASSERT_NO_FATAL_FAILURE(test::expect_as_reference(*got, want));

    CpmPass pass(net);
    ASSERT_TRUE(run_pass(net, net.durations(), pass).ok());
    expect_same(pass_result(net, pass, 0.0), *got);
  }
}

TEST(RandomSchedules, FloatsLinksAndFlagsAgreeWithThePlainCalendarWalks) {
  std::mt19937_64 rng(99);
  for (uint64_t seed = 100; seed < 108; ++seed) {
    test::GenerateSpec spec;
    spec.activities = 250;
    spec.links = 400;
    spec.loops = seed % 2 == 0;
    const Schedule s = test::generate_schedule(seed, spec);
    CpmOptions o = varied_options(s, rng);
    // The total float check below measures from early finish to late finish, which is the finish
    // float, so the random choice is overridden.
    o.float_type = FloatType::Finish;
    auto run = schedule_project(s, 1, o);
    ASSERT_TRUE(run.ok());
    const CpmResult& r = *run;
    std::map<int64_t, WorkCalendar> walks;
    for (const Calendar& c : s.calendars) walks[c.id] = work_calendar_from(c, false);
    std::map<int64_t, const Activity*> by_id;
    for (const Activity& a : s.activities) by_id[a.id] = &a;
    const int64_t threshold = hours_to_minutes(*s.projects[0].critical_float_hrs);
    size_t checked = 0;
    for (const CpmActivityResult& a : r.activities) {
      // The dates and floats read below are optional values, dereferenced without a check, so
      // activities without a schedule and completed ones are passed over first.
      if (!a.scheduled || by_id[a.activity_id]->status == ActivityStatus::Completed) continue;
      const WorkCalendar& cal = walks.at(*by_id[a.activity_id]->calendar_id);
      const int64_t tf =
          working_minutes_between(cal, datetime_to_minutes(*a.early_finish), datetime_to_minutes(*a.late_finish));
      ASSERT_EQ(*a.total_float_hrs, minutes_to_hours(tf)) << a.activity_id;
      EXPECT_EQ(a.critical, tf <= threshold) << a.activity_id;
      EXPECT_GE(*a.free_float_hrs, 0.0);
      // With a total float of -16 hours the upper bound is 0, and together with the line above it
      // forces the free float to be exactly 0.
      EXPECT_LE(*a.free_float_hrs, std::max(0.0, *a.total_float_hrs));
      ++checked;
    }
    // Without this count the loop could skip nearly everything and still pass.
    EXPECT_GT(checked, 50u);
    const WorkCalendar continuous = continuous_calendar();
    const int64_t project_calendar = *s.projects[0].default_calendar_id;
    // Completed work held in logic by an unfinished predecessor shows its actual dates, not the dates its
    // links impose from.
    std::set<int64_t> held;
    // A predecessor holds completed work only when retained logic applies and progress override
    // does not; otherwise the set stays empty and no link is skipped.
    if (o.retained_logic && !o.progress_override) {
      for (const Relationship& rel : s.relationships) {
        const auto p = by_id.find(rel.predecessor_id), q = by_id.find(rel.successor_id);
        if (p == by_id.end() || q == by_id.end()) continue;
        // Level of effort activities and WBS summaries do not count, at either end of a
        // relationship, as holding or being held.
        const auto in_network = [](const Activity& a) {
          return a.kind != ActivityKind::LevelOfEffort && a.kind != ActivityKind::WbsSummary;
        };
        if (q->second->status == ActivityStatus::Completed && p->second->status != ActivityStatus::Completed &&
            in_network(*p->second) && in_network(*q->second)) {
          held.insert(rel.successor_id);
        }
      }
    }
    for (const CpmLinkResult& l : r.links) {
      if (held.contains(l.predecessor_id)) continue;
      const Activity& pa = *by_id[l.predecessor_id];
      const Activity& sa = *by_id[l.successor_id];
      const CpmActivityResult& pr = test::result_of(r, l.predecessor_id);
      const CpmActivityResult& sr = test::result_of(r, l.successor_id);
      // The lag calendar belongs to the predecessor, the successor, round-the-clock time or, in
      // the remaining case, the project's default calendar.
      const WorkCalendar& lag_cal = o.lag_calendar == LagCalendar::Predecessor      ? walks.at(*pa.calendar_id)
                                    : o.lag_calendar == LagCalendar::Successor      ? walks.at(*sa.calendar_id)
                                    : o.lag_calendar == LagCalendar::TwentyFourHour ? continuous
                                                                                    : walks.at(project_calendar);
      // The kind splits into two questions, where the lag is counted from and which end it
      // reaches. SF is false for both: from the predecessor's start to the successor's finish.
      const bool from_finish = l.kind == RelationshipKind::FS || l.kind == RelationshipKind::FF;
      const bool to_start = l.kind == RelationshipKind::FS || l.kind == RelationshipKind::SS;
      // An FS link with a lag of 8 hours lands 480 working minutes after the predecessor's early
      // finish, counted on the lag calendar. The slack from there is counted on the successor's
      // calendar, which may differ.
      const int64_t imposed = add_working_minutes(
          lag_cal, datetime_to_minutes(from_finish ? *pr.early_finish : *pr.early_start), hours_to_minutes(l.lag_hrs));
      const int64_t slack = working_minutes_between(walks.at(*sa.calendar_id), imposed,
                                                    datetime_to_minutes(to_start ? *sr.early_start : *sr.early_finish));
      ASSERT_EQ(l.slack_hrs, minutes_to_hours(slack)) << l.predecessor_id << " -> " << l.successor_id;
      // Zero or negative slack makes a link driving, except that a link to the start of work that
      // has actually started cannot drive it. A link to its finish still can.
      EXPECT_EQ(l.driving, slack <= 0 && (!sa.actual_start || !to_start));
    }
  }
}

TEST(RandomSchedules, PassesOnEightThreadsAgree) {
  test::GenerateSpec spec;
  spec.activities = 1500;
  spec.links = 2200;
  spec.loops = true;
  const Schedule s = test::generate_schedule(7, spec);
  const CpmOptions o = *cpm_options_for_project(s, 1);
  const CpmResult reference = *schedule_project(s, 1, o);
  const CpmNetwork net = prepare_network(s, 1, o);

  // Both vectors have their full size before the threads start, and each thread writes only
  // element t, so the writes need no lock.
  std::vector<CpmResult> one_shot(8), redated(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      auto r = schedule_project(s, 1, o);
      // A failed run leaves the slot as a default result, and the comparison after the join
      // reports it on the main thread.
      if (r) one_shot[t] = std::move(r).value();
      // The threads share the const network, but each has a pass of its own, because run_pass
      // writes into it.
      CpmPass pass(net);
      const std::vector<int64_t> durations = net.durations();
      for (int k = 0; k < 3; ++k) {
        if (run_pass(net, durations, pass).ok()) redated[t] = pass_result(net, pass, 0.0);
      }
    });
  }
  // The results may be read only after each join, which also makes the threads' writes visible
  // here.
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < 8; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    expect_same(one_shot[t], reference);
    expect_same(redated[t], reference);
  }
}

}  // namespace
}  // namespace norvo::cpm
