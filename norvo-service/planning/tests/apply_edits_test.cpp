// apply_edits: what each operation does to a schedule and the outcome it reports.
#include "norvo/planning/apply_edits.hpp"

#include <gtest/gtest.h>

#include "edit_fixture.hpp"

namespace norvo::planning {
namespace {

using testing::edit;
using testing::edit_fixture;

// One edit as JSON text with the outcome it must give. The message is compared in full and
// affected in order, so a change of wording or listing order fails the case.
struct Case {
  const char* edit;
  bool ok;
  const char* message;
  std::vector<std::string> affected;
};

// Each case on a fresh fixture: the single outcome it gives.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Schedule s = edit_fixture();
    const wire::Edit e = edit(c.edit);
    auto out = apply_edits(s, 1, std::span<const wire::Edit>(&e, 1));
    // A wrong outcome count ends this helper, skipping the cases after it, but the calling test
    // carries on. The edit's JSON is printed to tell which case failed.
    ASSERT_EQ(out.size(), 1u) << c.edit;
    EXPECT_EQ(out[0].ok, c.ok) << c.edit;
    EXPECT_EQ(out[0].message, c.message) << c.edit;
    EXPECT_EQ(out[0].affected, c.affected) << c.edit;
  }
}

// Codes repeat across projects, so the project is part of the lookup. The returned reference
// points into the schedule and lasts only until its activities change. An unknown code throws,
// which fails the test.
const Activity& find(const Schedule& s, const std::string& code, int64_t project = 1) {
  for (const Activity& a : s.activities)
    if (a.code == code && a.project_id == project) return a;
  throw std::runtime_error("no activity " + code);
}

TEST(ApplyEdits, DurationAndBulkDuration) {
  // Durations are shown in days of the activity's own calendar. A delta of -100 stops at 0, and
  // pct adds to what remains, so 50 turns 2d into 3d. Spaces around an ID are ignored but letter
  // case is not, and a failure quotes the ID as typed. The bulk edit passes over the completed
  // activity, the milestone and the level of effort instead of failing on them. A pct of -0.0 must
  // print as +0%, and an unknown scope kind such as All matches nothing.
  check({
      {R"({"op":"duration","activity":"A1000","mode":"set","value":2.5})",
       true,
       "A1000 remaining 5d → 2.5d",
       {"A1000"}},
      {R"({"op":"duration","activity":" A1000 ","mode":"delta","value":-100})",
       true,
       "A1000 remaining 5d → 0d",
       {"A1000"}},
      {R"({"op":"duration","activity":"A1020","mode":"set","value":5})", true, "A1020 remaining 2.4d → 5d", {"A1020"}},
      {R"({"op":"duration","activity":"A1010","mode":"pct","value":50})", true, "A1010 remaining 2d → 3d", {"A1010"}},
      {R"({"op":"duration","activity":"a1000","mode":"set","value":1})", false, "activity 'a1000' not found", {}},
      {R"({"op":"duration","activity":" B ","mode":"set","value":1})", false, "activity ' B ' not found", {}},
      {R"({"op":"duration","activity":"DONE","mode":"set","value":1})",
       false,
       "DONE is complete; its duration cannot change",
       {}},
      {R"({"op":"duration","activity":"M1","mode":"set","value":1})", false, "M1 is a milestone (zero duration)", {}},
      {R"({"op":"duration","activity":"LOE","mode":"set","value":1})",
       false,
       "LOE is a Level of Effort / WBS summary; its duration follows its logic",
       {}},
      {R"({"op":"bulkDuration","scope":{"kind":"all"},"pct":10})",
       true,
       "3 activities +10% remaining duration",
       {"A1000", "A1010", "A1020"}},
      {R"({"op":"bulkDuration","scope":{"kind":"all"},"pct":-0.0})",
       true,
       "3 activities +0% remaining duration",
       {"A1000", "A1010", "A1020"}},
      {R"({"op":"bulkDuration","scope":{"kind":"wbs","wbsId":11},"pct":-12.5})",
       true,
       "2 activities -12.5% remaining duration",
       {"A1010", "A1020"}},
      {R"({"op":"bulkDuration","scope":{"kind":"All"},"pct":10})", false, "no open activities match the selection", {}},
  });
  Schedule s = edit_fixture();
  const wire::Edit e = edit(R"({"op":"duration","activity":"A1010","mode":"set","value":5})");
  apply_edits(s, 1, std::span<const wire::Edit>(&e, 1));
  // Five days at the calendar's 8 hours are stored as 40 hours.
  EXPECT_EQ(find(s, "A1010").remaining_duration_hrs, 40);
  EXPECT_EQ(find(s, "A1010").original_duration_hrs, 16);  // in progress: only what remains changes
  // Project 2 has its own A1000, which an edit to project 1 must leave alone.
  EXPECT_EQ(find(s, "A1000", 2).remaining_duration_hrs, 8);
}

TEST(ApplyEdits, ConstraintsAndDataDate) {
  // The constraint code is trimmed but must match in case, and the error quotes it untrimmed. A
  // blank kind clears the constraint. CS_ALAP passes without a date, so its message has an empty
  // date and two spaces before the note, while CS_MEO without a date is refused.
  check({
      {R"({"op":"constraint","activity":"A1000","kind":" CS_MSOA ","date":"2025-03-10T08:00:00"})",
       true,
       "A1000 CS_MSOA 10-Mar-25 08:00",
       {"A1000"}},
      {R"({"op":"constraint","activity":"A1000","kind":"CS_ALAP"})",
       true,
       "A1000 CS_ALAP  (not honoured by this engine version)",
       {"A1000"}},
      {R"({"op":"constraint","activity":"A1000","kind":"  ","secondary":true})",
       true,
       "A1000 secondary constraint cleared",
       {"A1000"}},
      {R"({"op":"constraint","activity":"A1000","kind":"cs_mso ","date":"2025-03-10T08:00:00"})",
       false,
       "unknown constraint 'cs_mso '",
       {}},
      {R"({"op":"constraint","activity":"A1000","kind":"CS_MEO"})", false, "constraint needs a date", {}},
      {R"({"op":"dataDate","date":"2025-04-01T07:30:00"})",
       true,
       "data date 03-Mar-25 → 01-Apr-25 07:30 (progress is not re-statused; remaining durations unchanged)",
       {}},
  });
  Schedule s = edit_fixture();
  // With no earlier data date the message leaves the old value blank, hence the two spaces before
  // the arrow.
  s.projects[0].data_date.reset();
  const wire::Edit e = edit(R"({"op":"dataDate","date":"2025-04-01T07:30:00"})");
  auto out = apply_edits(s, 1, std::span<const wire::Edit>(&e, 1));
  EXPECT_EQ(out[0].message,
            "data date  → 01-Apr-25 07:30 (progress is not re-statused; remaining durations unchanged)");
  // The same edit fails for a project the schedule does not hold, and still gives an outcome.
  auto missing = apply_edits(s, 9, std::span<const wire::Edit>(&e, 1));
  EXPECT_EQ(missing[0].message, "project not found");
  const wire::Edit c =
      edit(R"({"op":"constraint","activity":"A1000","kind":" CS_MSOA ","date":"2025-03-10T08:00:00"})");
  apply_edits(s, 1, std::span<const wire::Edit>(&c, 1));
  // Stops the test here if no constraint was set, since the next lines dereference it.
  ASSERT_TRUE(find(s, "A1000").primary_constraint);
  // The stored code is the trimmed one, although the edit had spaces around it.
  EXPECT_EQ(find(s, "A1000").primary_constraint->p6_code, "CS_MSOA");
  EXPECT_EQ(find(s, "A1000").primary_constraint->kind, ConstraintKind::StartOnOrAfter);
}

TEST(ApplyEdits, Relationships) {
  // A link is a duplicate only if its type matches too: A1000 to A1010 exists as FS, so FS is
  // refused and SS is added. The self-link check works on trimmed IDs. Types may carry the pr_
  // prefix in lower case. Lags print to one decimal, so 1.25 shows as 1.3d and -0.04 as 0d without
  // a minus sign. Changing neither type nor lag still succeeds, and affected names the successor
  // alone.
  check({
      {R"({"op":"addRelationship","pred":"A1000","succ":"A1020","kind":"pr_ss","lagDays":1.25})",
       true,
       "added A1000 → A1020 SS lag 1.3d",
       {"A1020"}},
      {R"({"op":"addRelationship","pred":"A1000","succ":"A1010","kind":"FS"})",
       false,
       "A1000 → A1010 FS already exists",
       {}},
      {R"({"op":"addRelationship","pred":"A1000","succ":"A1010","kind":"SS"})",
       true,
       "added A1000 → A1010 SS lag 0d",
       {"A1010"}},
      {R"({"op":"addRelationship","pred":"A1000","succ":" A1000","kind":"FS"})",
       false,
       "an activity cannot be its own predecessor",
       {}},
      {R"({"op":"addRelationship","pred":"A1000","succ":"A1020","kind":"XX"})",
       false,
       "unknown relationship type 'XX'",
       {}},
      {R"({"op":"deleteRelationship","pred":"A1010","succ":"A1020"})", true, "deleted A1010 → A1020", {"A1020"}},
      {R"({"op":"deleteRelationship","pred":"A1000","succ":"A1020 "})", false, "no relationship A1000 → A1020 ", {}},
      {R"({"op":"modifyRelationship","pred":"A1010","succ":"A1020","kind":"SS","lagDays":2})",
       true,
       "A1010 → A1020 type SS lag 2d",
       {"A1020"}},
      {R"({"op":"modifyRelationship","pred":"A1000","succ":"A1010","lagDays":-0.04})",
       true,
       "A1000 → A1010 lag 0d",
       {"A1010"}},
      {R"({"op":"modifyRelationship","pred":"A1000","succ":"A1010"})", true, "A1000 → A1010", {"A1010"}},
  });
  Schedule s = edit_fixture();
  // Each edit sees what the earlier ones left. The first link gets id -1, the delete removes the
  // A1010 links without touching it, the FF link gets -2, and the last edit then finds the -1 link
  // and changes its lag from 1 day to 2.
  const std::vector<wire::Edit> list = {
      edit(R"({"op":"addRelationship","pred":"A1000","succ":"A1020","kind":"FS","lagDays":1})"),
      edit(R"({"op":"deleteRelationship","pred":"A1010","succ":"A1020","enabled":false})"),
      edit(R"({"op":"deleteRelationship","pred":"A1010","succ":"A1020"})"),
      edit(R"({"op":"addRelationship","pred":"A1010","succ":"A1020","kind":"FF"})"),
      edit(R"({"op":"modifyRelationship","pred":"A1000","succ":"A1020","lagDays":2})"),
  };
  auto out = apply_edits(s, 1, list);
  ASSERT_EQ(out.size(), 4u);  // the disabled edit gives no outcome
  std::vector<int64_t> ids;
  for (const Relationship& r : s.relationships) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<int64_t>{500, 503, -1, -2}));  // both A1010 → A1020 links went, order kept
  EXPECT_EQ(s.relationships[2].lag_hrs, 16);                 // modified: 2 days on the predecessor's 8 hours
}

TEST(ApplyEdits, Calendars) {
  // Week lists start on Sunday and hold minutes from midnight: 480 to 720 and 780 to 1020 make 8
  // hours, and five such days 40. The week is checked before the calendar is looked up, so an
  // empty week for unknown calendar 9 reports the missing working time. Overlap is found even when
  // periods come out of order, here 700 to 720. Bulk moves skip activities already on the target
  // calendar, whereas a calendar change lists completed ones too. The strike covers 14 days, but
  // only the 10 working ones are changed.
  check({
      {R"({"op":"calendar","activity":"A1010","calendarId":2})", true, "A1010 calendar → Ten hour", {"A1010"}},
      {R"({"op":"calendar","activity":"A1010","calendarId":9})", false, "calendar 9 not found", {}},
      {R"({"op":"bulkCalendar","scope":{"kind":"all"},"calendarId":2})",
       true,
       "3 activities → calendar Ten hour",
       {"A1000", "A1010", "M1"}},
      {R"({"op":"bulkCalendar","scope":{"kind":"calendar","calendarId":2},"calendarId":2})",
       true,
       "0 activities → calendar Ten hour",
       {}},
      {R"({"op":"calendarWeek","calendarId":2,"week":[[],[[480,720],[780,1020]],[[480,720],[780,1020]],[[480,720],[780,1020]],[[480,720],[780,1020]],[[480,720],[780,1020]],[]]})",
       true,
       "Ten hour work week → Mo Tu We Th Fr (40.0 h/week, 8.0 h/day); durations stay in hours, so they take the same "
       "or more days",
       {"A1020"}},
      {R"({"op":"calendarWeek","calendarId":1,"week":[[],[[480,1080]],[],[],[],[],[]]})",
       true,
       "Standard work week → Mo (10.0 h/week, 10.0 h/day); durations stay in hours, so they take fewer days",
       {"A1000", "A1010", "M1", "DONE", "LOE"}},
      {R"({"op":"calendarWeek","calendarId":1,"week":[[],[],[],[],[],[]]})", false, "a work week needs 7 days", {}},
      {R"({"op":"calendarWeek","calendarId":9,"week":[[],[],[],[],[],[],[]]})",
       false,
       "the work week has no working time",
       {}},
      {R"({"op":"calendarWeek","calendarId":1,"week":[[],[[1020,480]],[],[],[],[],[]]})",
       false,
       "invalid work period 17:00–08:00",
       {}},
      {R"({"op":"calendarWeek","calendarId":1,"week":[[],[[700,1020],[480,720]],[],[],[],[],[]]})",
       false,
       "work periods overlap",
       {}},
      {R"({"op":"calendarExceptions","calendarId":1,"from":"2025-03-03","to":"2025-03-16","only":"work","label":"Strike"})",
       true,
       "Standard: non-work on 10 day(s) 03-Mar-25–16-Mar-25 (Strike)",
       {"A1000", "A1010", "M1", "DONE", "LOE"}},
      {R"({"op":"calendarExceptions","calendarId":2,"from":"2025-03-08","to":"2025-03-08","periods":[[480,720]]})",
       true,
       "Ten hour: working time set on 1 day(s) 08-Mar-25–08-Mar-25",
       {"A1020"}},
      {R"({"op":"calendarExceptions","calendarId":2,"from":"2025-03-08","to":"2025-03-07"})",
       false,
       "the end date is before the start date",
       {}},
      {R"({"op":"calendarExceptions","calendarId":2,"from":"2000-01-01","to":"2010-01-09"})",
       false,
       "date range longer than 10 years",
       {}},
      {R"({"op":"createCalendar","newCalendarId":-5,"name":"Overtime","fromCalendarId":2})",
       true,
       "new calendar 'Overtime' copied from Ten hour",
       {}},
      {R"({"op":"createCalendar","newCalendarId":0,"name":"Overtime","fromCalendarId":2})",
       false,
       "scenario calendars use negative ids",
       {}},
      {R"({"op":"createCalendar","newCalendarId":-5,"name":"Overtime","fromCalendarId":8})",
       false,
       "calendar 8 not found",
       {}},
  });
  // Moving keeps durations in days; a new calendar is usable by later edits of the list.
  Schedule s = edit_fixture();
  const std::vector<wire::Edit> list = {
      edit(R"({"op":"calendar","activity":"A1010","calendarId":2})"),
      edit(R"({"op":"createCalendar","newCalendarId":-5,"name":"Overtime","fromCalendarId":2})"),
      edit(R"({"op":"createCalendar","newCalendarId":-5,"name":"Again","fromCalendarId":2})"),
      edit(R"({"op":"calendar","activity":"M1","calendarId":-5})"),
      edit(R"({"op":"calendarExceptions","calendarId":1,"from":"2000-01-01","to":"2010-01-08"})"),
  };
  auto out = apply_edits(s, 1, list);
  // The repeated id is refused, and the edits after it still run.
  EXPECT_EQ(out[2].message, "calendar -5 already exists");
  EXPECT_TRUE(out[3].ok);
  // Both end dates count: 3653 days up to the end of 2009 plus 8 in January make 3661. One day
  // more is refused in the cases above.
  EXPECT_EQ(out[4].message, "Standard: non-work on 3661 day(s) 01-Jan-00–08-Jan-10");
  // A1010 had 16 hours left, 2 days at 8 hours; on the ten-hour calendar 2 days are 20 hours.
  EXPECT_EQ(find(s, "A1010").remaining_duration_hrs, 20);
  // The original duration of this started activity is not converted.
  EXPECT_EQ(find(s, "A1010").original_duration_hrs, 16);
  // The last calendar is the one created by the list, since the second attempt added nothing. It
  // belongs to the edited project whatever calendar it was copied from.
  EXPECT_EQ(s.calendars.back().kind, "CA_Project");
  EXPECT_EQ(s.calendars.back().project_id, 1);
}

TEST(ApplyEdits, Fragnets) {
  // A link may be an object or an array of ID, type and lag, where type and lag can be left out.
  // Affected lists the new activity and then its successors, not its predecessors. The new code is
  // trimmed before it is stored or checked, so 'A1000 ' clashes with A1000 though the message
  // keeps the space. One unknown link, Z here, fails the fragnet even though A1000 is valid.
  check({
      {R"({"op":"fragnet","code":" F1 ","name":"Extra","durationDays":2.5,"preds":[{"activity":"A1000"}],"succs":[["A1020","SS",1],["M1"]]})",
       true,
       "inserted F1 'Extra' (2.5d)",
       {"F1", "A1020", "M1"}},
      {R"({"op":"fragnet","code":" ","name":"x","durationDays":1,"preds":[["A1000"]]})",
       false,
       "fragnet needs an Activity ID",
       {}},
      {R"({"op":"fragnet","code":"A1000 ","name":"x","durationDays":1,"preds":[["A1010"]]})",
       false,
       "activity ID 'A1000 ' already exists",
       {}},
      {R"({"op":"fragnet","code":"F1","name":"x","durationDays":1})",
       false,
       "fragnet needs at least one predecessor or successor",
       {}},
      {R"({"op":"fragnet","code":"F1","name":"x","durationDays":1,"preds":[["A1000"],["Z"]]})",
       false,
       "activity 'Z' not found",
       {}},
  });
  Schedule s = edit_fixture();
  const std::vector<wire::Edit> list = {
      edit(
          R"({"op":"fragnet","code":"F1","name":"Extra","durationDays":2,"preds":[["A1000"],["A1010","FS",1]],"succs":[["A1020","FS",1]]})"),
      edit(R"({"op":"fragnet","code":"F1","name":"Again","durationDays":1,"preds":[["A1000"]]})"),
      edit(R"({"op":"duration","activity":"F1","mode":"set","value":1})"),
      edit(R"({"op":"addRelationship","pred":"A1000","succ":"M1","kind":"FS"})"),
  };
  // Sizes are taken before the edits so that the new entries can be found by position afterwards.
  const std::size_t before = s.activities.size(), rels = s.relationships.size();
  auto out = apply_edits(s, 1, list);
  EXPECT_EQ(out[1].message, "activity ID 'F1' already exists");
  // A later edit can address the inserted activity by its code.
  EXPECT_EQ(out[2].message, "F1 remaining 2d → 1d");
  // The refused second F1 must leave no activity behind.
  ASSERT_EQ(s.activities.size(), before + 1);
  const Activity& f = s.activities.back();
  // Activities and relationships draw from one falling id sequence: the activity takes -1, its
  // three links -2 to -4, and the link added last -5. The refused fragnet in between uses up none.
  EXPECT_EQ(f.id, -1);
  EXPECT_EQ(f.kind, ActivityKind::Task);
  EXPECT_EQ(f.calendar_id, 2);  // the first successor's calendar
  EXPECT_EQ(f.wbs_id, 12);
  // Two predecessor links, one successor link and the separately added link to M1 make four.
  ASSERT_EQ(s.relationships.size(), rels + 4);
  EXPECT_EQ(s.relationships[rels].id, -2);
  EXPECT_EQ(s.relationships[rels + 1].lag_hrs, 8);  // predecessor link: the predecessor's 8 hours
  EXPECT_EQ(s.relationships[rels + 2].id, -4);
  EXPECT_EQ(s.relationships[rels + 2].lag_hrs, 10);  // successor link: the new activity's 10 hours
  EXPECT_EQ(s.relationships[rels + 3].id, -5);

  // No duration (or a negative one) makes a finish milestone on the project's default calendar.
  Schedule m = edit_fixture();
  m.activities[0].calendar_id.reset();
  // Only a predecessor is given, so there is no successor to supply a calendar.
  const wire::Edit zero = edit(R"({"op":"fragnet","code":"F","name":"n","durationDays":-3,"preds":[["A1000"]]})");
  apply_edits(m, 1, std::span<const wire::Edit>(&zero, 1));
  EXPECT_EQ(m.activities.back().kind, ActivityKind::FinishMilestone);
  // The -3 days are stored as 0, never as negative hours.
  EXPECT_EQ(m.activities.back().remaining_duration_hrs, 0);
  EXPECT_EQ(m.activities.back().calendar_id, 1);
}

TEST(ApplyEdits, NewIdsAreCheckedAndListsGoOnAfterFailures) {
  Schedule s = edit_fixture();
  // New ids go below the lowest one in use, so this leaves exactly one, the smallest int64_t.
  // Counting down past it would overflow.
  s.relationships[0].id = std::numeric_limits<int64_t>::min() + 1;
  const std::vector<wire::Edit> list = {
      edit(R"({"id":"a","op":"addRelationship","pred":"A1000","succ":"A1020","kind":"FS"})"),
      edit(R"({"id":"b","op":"addRelationship","pred":"A1000","succ":"M1","kind":"FS"})"),
      edit(R"({"id":"c","op":"fragnet","code":"F","name":"n","durationDays":1,"preds":[["A1000"]]})"),
      edit(R"({"id":"d","op":"duration","activity":"A1000","mode":"set","value":1})"),
  };
  auto out = apply_edits(s, 1, list);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_TRUE(out[0].ok);
  EXPECT_EQ(s.relationships.back().id, std::numeric_limits<int64_t>::min());
  // Ids are shared, so the fragnet after this link fails for the same reason. Both are reported as
  // outcomes and do not stop the list.
  EXPECT_EQ(out[1].message, "no new id is left for a created relationship or activity");
  EXPECT_EQ(out[2].message, "no new id is left for a created relationship or activity");
  // The outcome carries its edit's own id, which lets a caller pair the two. This edit creates
  // nothing, so it succeeds with no ids left.
  EXPECT_EQ(out[3].id, "d");
  EXPECT_TRUE(out[3].ok);
}

}  // namespace
}  // namespace norvo::planning
