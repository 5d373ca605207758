// The readers and writers of scenario edits, scopes, fragnet links and delay events.
#include <gtest/gtest.h>

#include "norvo/wire/delay_event.hpp"
#include "norvo/wire/edit.hpp"
#include "norvo/wire/record_reading.hpp"
#include "norvo/wire/scope.hpp"
#include "wire/edit_fields.hpp"

namespace norvo::wire {
namespace {

// Malformed text throws here, so a typo in a test literal shows up as an exception and not as a
// reader error. The parser keeps 5 as unsigned, -1 as signed and 5.0 as a float, and the expected
// texts depend on that difference.
Json parse(const char* text) { return Json::parse(text); }

// The error is compared as a whole text, not searched for a part.
struct ErrorCase {
  const char* input;
  const char* error;
};

// A JSON text read as an edit list holding one edit.
std::string edit_error(const char* edit) {
  auto r = deserialize_edit(Json::array({parse(edit)}));
  // Success turns into a text of its own, so a case that is wrongly accepted fails with a readable
  // mismatch instead of an access to a missing error.
  return r ? std::string("<ok>") : r.error().text();
}

// The texts also fix the order of the checks. A bad id is reported although op is missing too, and
// {"op":"duration"} names activity first, although mode is missing as well.
TEST(EditReader, RefusesWithTheExactTexts) {
  // There are 13 operations, so index 13 is the first one out of range, while -1 is refused as a
  // type because it cannot be an index at all. A null id or enabled is an error, although leaving
  // the key out gives a default. A mode may be a map whose single key names the variant, but the
  // value under that key must then be null.
  const ErrorCase cases[] = {
      {R"(1)", "invalid type: integer `1`, expected struct Edit"},
      {R"([])", "invalid type: sequence, expected struct Edit"},
      {R"({"op":"duration"})", "missing field `activity`"},
      {R"({"op":"duration","activity":"A","value":1})", "missing field `mode`"},
      {R"({"activity":"A"})", "missing field `op`"},
      {R"({"id":5})", "invalid type: integer `5`, expected a string"},
      {R"({"id":null,"op":"dataDate"})", "invalid type: null, expected a string"},
      {R"({"enabled":null,"op":"dataDate"})", "invalid type: null, expected a boolean"},
      {R"({"op":13})", "invalid value: integer `13`, expected variant index 0 <= i < 13"},
      {R"({"op":-1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"op":null})", "invalid type: null, expected variant identifier"},
      {R"({"op":"Duration"})",
       "unknown variant `Duration`, expected one of `duration`, `bulkDuration`, `constraint`, `addRelationship`, "
       "`deleteRelationship`, `modifyRelationship`, `calendar`, `dataDate`, `calendarWeek`, `calendarExceptions`, "
       "`createCalendar`, `bulkCalendar`, `fragnet`"},
      {R"({"op":"duration","activity":"A","mode":{"pct":1},"value":1})", "invalid type: integer `1`, expected unit"},
      {R"({"op":"duration","activity":"A","mode":{},"value":1})", "invalid value: map, expected map with a single key"},
      {R"({"op":"duration","activity":"A","mode":1,"value":1})", "invalid type: integer `1`, expected string or map"},
      {R"({"op":"duration","activity":"A","mode":"add","value":1})",
       "unknown variant `add`, expected one of `set`, `delta`, `pct`"},
      {R"({"op":"addRelationship","pred":"A","succ":"B","kind":"FS","lagDays":null})",
       "invalid type: null, expected f64"},
      {R"({"op":"constraint","activity":"A","kind":"CS_MSO","secondary":null})",
       "invalid type: null, expected a boolean"},
      {R"({"op":"calendar","activity":"A","calendarId":5.0})", "invalid type: floating point `5.0`, expected i64"},
      {R"({"op":"calendarExceptions","calendarId":1,"from":"2025-01-01","to":"2025-01-02","periods":[[480]]})",
       "invalid length 1, expected an array of length 2"},
      {R"({"op":"calendarExceptions","calendarId":1,"from":"2025-01-01","to":"2025-01-02","periods":[[480,1020,0]]})",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"op":"calendarExceptions","calendarId":1,"from":"2025-01-01","to":"2025-01-02","periods":[[-60,480]]})",
       "invalid value: integer `-60`, expected u16"},
      {R"({"op":"calendarExceptions","calendarId":1,"from":"2025-01-01","to":"2025-01-02","periods":null})",
       "invalid type: null, expected a sequence"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"preds":["A1000"]})",
       "invalid type: string \"A1000\", expected struct Link"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"preds":[["A","SS",2,0]]})",
       "invalid length 4, expected 3 elements in sequence"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"preds":[[]]})",
       "invalid length 0, expected struct Link with 3 elements"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"succs":[{"kind":"FS"}]})",
       "missing field `activity`"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"succs":[{"activity":"A","kind":null}]})",
       "invalid type: null, expected a string"},
      {R"({"op":"fragnet","code":"X","name":"n","durationDays":1,"succs":[{"activity":"A","lagDays":"2"}]})",
       "invalid type: string \"2\", expected f64"},
  };
  // Arrays of fixed length fail differently at each end. A period that is too short reports "an
  // array of length 2", while one that is too long is noticed only when the array is closed and
  // reports "2 elements in sequence". Links follow the same pattern with three elements.
  for (const auto& c : cases) EXPECT_EQ(edit_error(c.input), c.error) << c.input;
  // This reader wants the bare list; an object with an "edits" key belongs to
  // deserialize_edits_and_events.
  EXPECT_EQ(deserialize_edit(parse(R"({"edits":[]})")).error().text(), "invalid type: map, expected a sequence");
}

TEST(ScopeReader, RefusesWithTheExactTexts) {
  // The scope is read directly here, so seven elements give the unbuffered text "fewer elements in
  // array". 12.0 is refused as a float even though it is whole, and 9223372036854775808 is one
  // above the i64 maximum, which makes it a bad value and not a bad type.
  const ErrorCase cases[] = {
      {R"(5)", "invalid type: integer `5`, expected struct Scope"},
      {R"({"wbsId":1})", "missing field `kind`"},
      {R"([])", "invalid length 0, expected struct Scope with 6 elements"},
      {R"(["all",null,null,[],null,null,1])", "invalid length 7, expected fewer elements in array"},
      {R"({"kind":null})", "invalid type: null, expected a string"},
      {R"({"kind":"wbs","wbsId":12.0})", "invalid type: floating point `12.0`, expected i64"},
      {R"({"kind":"wbs","wbsId":"12"})", "invalid type: string \"12\", expected i64"},
      {R"({"kind":"wbs","wbsId":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"kind":"activities","activities":null})", "invalid type: null, expected a sequence"},
      {R"({"kind":"activities","activities":[1]})", "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read_wire_record<Scope>(parse(c.input));
    EXPECT_EQ(r ? std::string("<ok>") : r.error().text(), c.error) << c.input;
  }
  // Inside an edit the scope is read from a buffered copy.
  EXPECT_EQ(edit_error(R"({"op":"bulkDuration","pct":1,"scope":["all",null,null,[],null,null,1]})"),
            "invalid length 7, expected 6 elements in sequence");
  // In array form the position decides the field: kind, then wbsId, then codeId, with activities
  // fourth. A short array is accepted once kind is there and the rest take their defaults, while
  // the empty array above is refused.
  auto wbs = read_wire_record<Scope>(parse(R"(["wbs",12])"));
  ASSERT_TRUE(wbs.ok());
  EXPECT_EQ(wbs->wbs_id, 12);
  auto code = read_wire_record<Scope>(parse(R"(["code",null,7])"));
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code->code_id, 7);
  // The unknown key "label" is ignored on reading and not written back. All six fields are written
  // even when unset, as null or, for activities, as an empty list.
  EXPECT_EQ(scope_to_json(*read_wire_record<Scope>(parse(R"({"kind":"all","label":"x"})"))).dump(),
            R"({"activities":[],"calendarId":null,"codeId":null,"kind":"all","resourceId":null,"wbsId":null})");
}

TEST(EditListsAndEvents, RefuseWithTheirPrefixes) {
  // The second case is wrong in both lists and expects the edit error, so edits must be reported
  // before events. Its op 1 is bulkDuration, which needs a scope. For an event id and name are
  // required; party and enabled may be left out but not be null.
  const ErrorCase cases[] = {
      {R"({"edits":5})", "invalid edit: invalid type: integer `5`, expected a sequence"},
      {R"({"edits":[{"op":1}],"events":[5]})", "invalid edit: missing field `scope`"},
      {R"({"events":[{"id":"e"}]})", "invalid delay event: missing field `name`"},
      {R"({"events":[{"name":"e"}]})", "invalid delay event: missing field `id`"},
      {R"({"events":[5]})", "invalid delay event: invalid type: integer `5`, expected struct DelayEvent"},
      {R"({"events":[[]]})", "invalid delay event: invalid length 0, expected struct DelayEvent with 6 elements"},
      {R"({"events":[["e"]]})", "invalid delay event: invalid length 1, expected struct DelayEvent with 6 elements"},
      {R"({"events":[["e","n","p",null,null,true,1]]})",
       "invalid delay event: invalid length 7, expected fewer elements in array"},
      {R"({"events":[{"id":3,"name":"n"}]})", "invalid delay event: invalid type: integer `3`, expected a string"},
      {R"({"events":[{"id":"e","name":"n","party":null}]})",
       "invalid delay event: invalid type: null, expected a string"},
      {R"({"events":[{"id":"e","name":"n","enabled":null}]})",
       "invalid delay event: invalid type: null, expected a boolean"},
      {R"({"events":{"id":"e","name":"n"}})", "invalid delay event: invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) {
    auto r = deserialize_edits_and_events(parse(c.input));
    EXPECT_EQ(r ? std::string("<ok>") : r.error().text(), c.error) << c.input;
  }
  // Missing lists, null lists, a null document and an empty array all mean that there is nothing
  // to read, and none of them is an error.
  for (const char* empty : {"{}", R"({"edits":null,"events":null})", "null", "[]"}) {
    auto r = deserialize_edits_and_events(parse(empty));
    ASSERT_TRUE(r.ok()) << empty;
    EXPECT_TRUE(r->edits.empty() && r->events.empty());
  }
  // The first event is in array form, with party third and enabled sixth; the second is an object
  // that leaves out party, notes and enabled.
  auto short_form = deserialize_edits_and_events(
      parse(R"({"events":[["e","n","p",null,null,false],{"id":"f","name":"m","date":null}]})"));
  ASSERT_TRUE(short_form.ok());
  EXPECT_FALSE(short_form->events[0].enabled);
  EXPECT_EQ(short_form->events[0].party, "p");
  EXPECT_TRUE(short_form->events[1].enabled);
  // A party that was left out is written as an empty string, not as null, whereas date and notes
  // are written as null. This matches the reader, which refuses a null party.
  EXPECT_EQ(delay_events_to_json({short_form->events[1]}).dump(),
            R"([{"date":null,"enabled":true,"id":"f","name":"m","notes":null,"party":""}])");
}

TEST(EditReader, DefaultsAndLeniencies) {
  // The op may be given by index, and 12 selects fragnet. The second edit has a stray "pct" key
  // beside its value, which is ignored, and names its mode through the map form. Unlike
  // addRelationship, modifyRelationship accepts a null lagDays.
  auto edits = deserialize_edit(parse(R"([
    {"op":"dataDate","date":"2025-03-01T08:00:00"},
    {"op":"duration","activity":"A","mode":{"pct":null},"value":5,"pct":3},
    {"op":12,"code":"X","name":"n","durationDays":2,"succs":[["A1000"],{"activity":"B","kind":"ss","lagDays":-1.5}]},
    {"op":"modifyRelationship","pred":"A","succ":"B","lagDays":null,"note":null,"event":null}
  ])"));
  // The test must stop here on failure, since the lines below dereference the result and index
  // into it.
  ASSERT_TRUE(edits.ok()) << edits.error().text();
  const Edit& dd = (*edits)[0];
  EXPECT_EQ(dd.id, "");
  EXPECT_TRUE(dd.enabled);
  EXPECT_FALSE(dd.event || dd.note);
  // std::get throws if another alternative is held, so this also checks which operation was
  // chosen.
  EXPECT_EQ(std::get<DurationEdit>((*edits)[1].op).mode, DurationMode::Pct);
  const auto& fragnet = std::get<FragnetEdit>((*edits)[2].op);
  // A link given by its activity alone gets kind "FS" and no lag. The kind is kept as it was
  // written, so "ss" in the next link does not become "SS".
  EXPECT_EQ(fragnet.succs[0], (Link{"A1000", "FS", 0.0}));
  EXPECT_EQ(fragnet.succs[1], (Link{"B", "ss", -1.5}));
  const auto& modify = std::get<ModifyRelationshipEdit>((*edits)[3].op);
  // kind was left out and lagDays was null; both must come out as unset.
  EXPECT_FALSE(modify.kind || modify.lag_days);
}

TEST(EditWriter, WritesEveryKeyAndReadsBackAllThirteenOperations) {
  // One edit for each operation, in the order of the variant's alternatives; the check on
  // op.index() below relies on that order. Some scopes and links use the array form, so the short
  // forms are covered as well.
  const char* all = R"([
    {"id":"e0","op":"duration","activity":"A1","mode":"delta","value":2.5,"event":"ev","note":"n"},
    {"id":"e1","op":"bulkDuration","scope":{"kind":"wbs","wbsId":-3},"pct":-10},
    {"id":"e2","op":"constraint","activity":"A1","kind":"CS_MSOA","date":"2025-01-02T08:00:00","secondary":true},
    {"id":"e3","op":"addRelationship","pred":"A1","succ":"A2","kind":"SS","lagDays":1},
    {"id":"e4","op":"deleteRelationship","pred":"A1","succ":"A2","enabled":false},
    {"id":"e5","op":"modifyRelationship","pred":"A1","succ":"A2","kind":"FF"},
    {"id":"e6","op":"calendar","activity":"A1","calendarId":7},
    {"id":"e7","op":"dataDate","date":"2025-03-01T08:00:00.250"},
    {"id":"e8","op":"calendarWeek","calendarId":7,"week":[[],[[480,720],[780,1020]],[],[],[],[],[]],"hoursPerDay":9},
    {"id":"e9","op":"calendarExceptions","calendarId":7,"from":"2025-12-24","to":"2025-12-26","only":"work","label":"Xmas"},
    {"id":"e10","op":"createCalendar","newCalendarId":-1,"name":"Overtime","fromCalendarId":7},
    {"id":"e11","op":"bulkCalendar","scope":["activities",null,null,["A1"," A2"]],"calendarId":-1},
    {"id":"e12","op":"fragnet","code":"F1","name":"Extra","durationDays":3,"calendarId":null,
     "preds":[{"activity":"A1"}],"succs":[["A2","SF",0.5]]}
  ])";
  auto edits = deserialize_edit(parse(all));
  ASSERT_TRUE(edits.ok()) << edits.error().text();
  // Guards the fixed indexes used below, which go up to 12.
  ASSERT_EQ(edits->size(), 13u);
  // Ties the order of the variant's alternatives to the numeric op that the reader accepts. Moving
  // an alternative, or adding one in the middle, would change what a numeric op means.
  for (std::size_t i = 0; i < edits->size(); ++i) EXPECT_EQ((*edits)[i].op.index(), i);
  const Json written = edits_to_json(*edits);
  auto again = deserialize_edit(written);
  ASSERT_TRUE(again.ok()) << again.error().text();
  // Compares the edits and not the JSON, because the written form differs from the input: array
  // forms become objects and keys that were left out are filled in.
  EXPECT_EQ(*again, *edits);

  // Joins the keys in the order in which the object yields them, which is alphabetical, so a
  // missing, extra or renamed key changes the text.
  auto keys = [](const Json& o) {
    std::string out;
    for (const auto& [k, v] : o.items()) out += k + ",";
    return out;
  };
  EXPECT_EQ(keys(written[0]), "activity,enabled,event,id,mode,note,op,value,");
  // calendarId is listed although it is null: an unset field keeps its key.
  EXPECT_EQ(keys(written[12]), "calendarId,code,durationDays,enabled,event,id,name,note,op,preds,succs,");
  EXPECT_TRUE(written[12]["calendarId"].is_null());
  // Edit 5 gave no lagDays, so it is written as null, which modifyRelationship reads back as
  // unset.
  EXPECT_EQ(written[5]["lagDays"], nullptr);
  // Days without periods stay as empty lists, so the position of each day in the week is kept.
  EXPECT_EQ(written[8]["week"].dump(), "[[],[[480,720],[780,1020]],[],[],[],[],[]]");
  EXPECT_EQ(written[7]["date"], "2025-03-01T08:00:00.250");
  EXPECT_EQ(written[9]["from"], "2025-12-24");
  // The link came in as ["A2","SF",0.5] and leaves in object form.
  EXPECT_EQ(written[12]["succs"].dump(), R"([{"activity":"A2","kind":"SF","lagDays":0.5}])");

  // A number that is not finite is written as null and does not read back.
  Edit infinite{"x", true, {}, {}, DurationEdit{"A", DurationMode::Set, std::numeric_limits<double>::infinity()}};
  const Json inf = edit_to_json(infinite);
  EXPECT_TRUE(inf["value"].is_null());
  // The reader takes the null for a wrong type, so the edit is refused as a whole and not read
  // with a default value.
  EXPECT_EQ(deserialize_edit(Json::array({inf})).error().text(), "invalid type: null, expected f64");
}

}  // namespace
}  // namespace norvo::wire
