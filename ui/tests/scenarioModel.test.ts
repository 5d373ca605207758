import { describe, expect, it } from "vitest";
import {
  buildEdit,
  defaultFields,
  describeEdit,
  findActivity,
  nextFragnetId,
  randomId,
  scenarioCsvRows,
  scenarioPageFor,
  scopeProblem,
  scopeText,
  toEditDateTime,
  wbsOptions,
} from "../src/shared/scenario/scenarioModel";
import type { EditFormFields } from "../src/shared/scenario/scenarioModel";
import {
  costPerDay,
  delayCsvRows,
  editsToSend,
  exposure,
  interactionText,
  orphanEdits,
  removeEvent,
  replaceGroup,
} from "../src/pages/delay-impact/delayModel";
import { currentVsBaselineDays, editArgs, p6EmptyText, registerSource, sourceText, starNotice } from "../src/pages/baseline-manager/baselineModel";
import type { DelayEvent, DelayReply, Edit, ScenarioContext, ScenarioResult } from "../src/engine/scenarioTypes";

const ctx: ScenarioContext = {
  dataDate: "2021-11-01T08:00:00",
  baseFinish: "2022-03-01T17:00:00",
  p6Finish: "2022-03-01T17:00:00",
  activities: [
    { id: 1, code: "A1010", name: "Excavate", status: "NotStarted", remainingDays: 5, totalFloatDays: 0, critical: true },
    { id: 2, code: "A1020", name: "Footings", status: "InProgress", remainingDays: 3, totalFloatDays: 2.5, critical: false },
  ],
  relationships: [{ pred: "A1010", succ: "A1020", kind: "SS", lagDays: 0 }],
  calendars: [{ id: 7, name: "Standard", hoursPerDay: 8, activities: 2, week: [], upcomingExceptions: [] }],
  wbs: [
    { id: 11, parentId: 10, seq: 2, code: "B", name: "Second" },
    { id: 10, parentId: null, seq: 0, code: "P", name: "Project" },
    { id: 12, parentId: 10, seq: 1, code: "A", name: "First" },
    { id: 13, parentId: 12, seq: 0, code: "A.1", name: "Deep" },
  ],
  codeTypes: [{ id: 1, name: "Phase", values: [{ id: 5, value: "P1", description: "Phase one", count: 2 }] }],
  resources: [],
  costs: { currency: "USD", remaining: 10, labourRemaining: 5 },
};

const fields = (part: Partial<EditFormFields>): EditFormFields => ({ ...defaultFields(ctx, "duration"), ...part });

describe("the edit form", () => {
  it("matches Activity IDs ignoring case and sends the activity's own ID", () => {
    expect(findActivity(ctx, " a1010 ")?.code).toBe("A1010");
    expect(buildEdit(fields({ activity: " a1010", number: "5" }), ctx)).toEqual({
      op: { op: "duration", activity: "A1010", mode: "delta", value: 5 },
    });
    expect(buildEdit(fields({ activity: "Z9" }), ctx)).toEqual({ problem: 'Activity "Z9" is not in this project' });
    expect(buildEdit(fields({ activity: "A1010", number: "x" }), ctx)).toEqual({ problem: "Enter a number" });
  });

  it("builds each operation with its defaults and checks", () => {
    const cases: [Partial<EditFormFields>, unknown][] = [
      [{ op: "bulkDuration", number: "10" }, { op: { op: "bulkDuration", pct: 10, scope: { kind: "critical" } } }],
      [{ op: "bulkDuration", scope: { kind: "wbs" } }, { problem: "Pick a WBS element" }],
      [{ op: "bulkDuration", scope: { kind: "activities" }, scopeText: "A1010; A1020,  A1030" }, { op: { op: "bulkDuration", pct: 5, scope: { kind: "activities", activities: ["A1010", "A1020", "A1030"] } } }],
      [{ op: "constraint", activity: "A1010", constraint: "", date: "" }, { op: { op: "constraint", activity: "A1010", kind: "", date: null } }],
      [{ op: "constraint", activity: "A1010", date: "" }, { problem: "Pick a date" }],
      [{ op: "constraint", activity: "A1010", date: "2021-12-01" }, { op: { op: "constraint", activity: "A1010", kind: "CS_MSOA", date: "2021-12-01T08:00:00" } }],
      [{ op: "addRelationship", activity: "A1010", activity2: "a1020", lag: "" }, { op: { op: "addRelationship", pred: "A1010", succ: "A1020", kind: "FS", lagDays: 0 } }],
      [{ op: "modifyRelationship", activity: "A1010", activity2: "A1020", lag: "" }, { op: { op: "modifyRelationship", pred: "A1010", succ: "A1020", lagDays: null } }],
      [{ op: "modifyRelationship", activity: "A1010", activity2: "A1020", lag: "2", relKind: "FF", relKindChosen: true }, { op: { op: "modifyRelationship", pred: "A1010", succ: "A1020", lagDays: 2, kind: "FF" } }],
      [{ op: "deleteRelationship", activity: "A1010", activity2: "B" }, { problem: 'Activity "B" is not in this project' }],
      [{ op: "dataDate", date: "2021-12-06" }, { op: { op: "dataDate", date: "2021-12-06T08:00:00" } }],
      [{ op: "fragnet", code: " ", activity: "A1010" }, { problem: "Give the new activity an ID" }],
      [{ op: "fragnet", code: "DLY-001" }, { problem: "Tie the delay activity to a predecessor and/or successor" }],
      [
        { op: "fragnet", code: "DLY-001", activity2: "a1020", number: "4", calendarId: null },
        { op: { op: "fragnet", code: "DLY-001", name: "Delay", durationDays: 4, calendarId: null, preds: [], succs: [{ activity: "A1020", kind: "FS", lagDays: 0 }] } },
      ],
    ];
    for (const [part, expected] of cases) expect(buildEdit(fields(part), ctx)).toEqual(expected);
    expect(defaultFields(ctx, "dataDate").date).toBe("2021-11-01");
  });

  it("counts fragnet IDs up keeping their width", () => {
    expect(nextFragnetId("DLY-001")).toBe("DLY-002");
    expect(nextFragnetId("DLY-099")).toBe("DLY-100");
    expect(nextFragnetId("X9")).toBe("X10");
    expect(nextFragnetId("DELAY")).toBe("DELAY");
  });
});

describe("describing edits and scopes", () => {
  const e = (op: object) => op as unknown as Edit;
  it("writes one line per operation", () => {
    const cases: [object, string][] = [
      [{ op: "duration", activity: "A1010", mode: "set", value: 5 }, "A1010: remaining duration = 5.0d"],
      [{ op: "duration", activity: "A1010", mode: "delta", value: 0 }, "A1010: remaining duration +0d"],
      [{ op: "duration", activity: "A1010", mode: "pct", value: -10 }, "A1010: remaining duration -10%"],
      [{ op: "bulkDuration", pct: 10, scope: { kind: "wbs", wbsId: 12 } }, "WBS A (and below): remaining duration +10%"],
      [{ op: "constraint", activity: "A1010", kind: "", date: null }, "A1010: clear primary constraint"],
      [{ op: "constraint", activity: "A1010", kind: "CS_MEO", date: "2021-12-01T08:00:00", secondary: true }, "A1010: Finish On 01-Dec-21 (secondary)"],
      [{ op: "addRelationship", pred: "A", succ: "B", kind: "FS", lagDays: 0 }, "add A → B FS"],
      [{ op: "addRelationship", pred: "A", succ: "B", kind: "SS", lagDays: 2 }, "add A → B SS lag 2d"],
      [{ op: "modifyRelationship", pred: "A", succ: "B", lagDays: 1 }, "A → B: lag 1.0d"],
      [{ op: "deleteRelationship", pred: "A", succ: "B" }, "delete A → B"],
      [{ op: "calendar", activity: "A", calendarId: 7 }, "A: calendar → Standard"],
      [{ op: "calendar", activity: "A", calendarId: 9 }, "A: calendar → calendar 9"],
      [{ op: "dataDate", date: "2021-12-06T08:00:00" }, "data date → 06-Dec-21 08:00"],
      [{ op: "calendarWeek", calendarId: 7, week: [[], [[480, 960]], [[480, 960]], [], [], [], []] }, "Standard: work week Mon Tue · 16.0 h/week"],
      [{ op: "calendarExceptions", calendarId: 7, from: "2021-12-27", to: "2021-12-31", periods: [], only: "work", label: "Xmas" }, "Standard: non-work 27-Dec-21–31-Dec-21 (work days only) · Xmas"],
      [{ op: "createCalendar", newCalendarId: -1, name: "OT", fromCalendarId: 7 }, 'new calendar "OT" (copy of Standard)'],
      [{ op: "fragnet", code: "D1", name: "Late", durationDays: 3, calendarId: null, preds: [{ activity: "A" }], succs: [] }, 'insert D1 "Late" 3d after A before —'],
    ];
    for (const [op, text] of cases) expect(describeEdit(e(op), ctx)).toBe(text);
    expect(scopeText({ kind: "code", codeId: 5 }, ctx)).toBe("code P1");
    expect(scopeText({ kind: "activities", activities: ["A", "B"] }, ctx)).toBe("2 listed activities");
    expect(scopeProblem({ kind: "resource" })).toBe("Pick a resource");
    expect(scopeProblem({ kind: "all" })).toBeNull();
  });

  it("lists the WBS depth first by seq, two blanks a level", () => {
    expect(wbsOptions(ctx).map((w) => w.label)).toEqual(["P Project", "  A First", "    A.1 Deep", "  B Second"]);
  });

  it("small helpers", () => {
    expect(scenarioPageFor("delay")).toBe("delay-impact");
    expect(scenarioPageFor("calendar")).toBe("calendar-simulator");
    expect(scenarioPageFor("what-if")).toBe("project-simulator");
    expect(randomId()).toMatch(/^[0-9a-z]{8}$/);
    expect(toEditDateTime("2021-12-01")).toBe("2021-12-01T08:00:00");
    expect(toEditDateTime("2021-12-01T10:30")).toBe("2021-12-01T10:30:00");
    expect(toEditDateTime("2021-12-01T10:30:15")).toBe("2021-12-01T10:30:15");
  });

  it("writes the scenario CSV rows", () => {
    const edits = [{ id: "x", enabled: false, event: null, op: "deleteRelationship", pred: "A", succ: "B" } as Edit];
    const result = {
      outcomes: [{ id: "x", ok: false, message: "no relationship A → B" }],
      baseFinish: "b",
      scenarioFinish: "s",
      finishDeltaDays: 1.5,
      milestones: [{ code: "M", name: "End", base: "b", scenario: "s", deltaDays: 1.5 }],
      comparison: { activities: [{ code: "A", name: "n", state: "matched", aFinish: "1", bFinish: "2", finishVarDays: 0.0005 }] },
    } as unknown as ScenarioResult;
    expect(scenarioCsvRows(edits, result, ctx)).toEqual([
      ["Section", "Item", "Detail", "Base", "Scenario", "Delta days"],
      ["Change", "disabled", "delete A → B"],
      ["Outcome", "failed", "no relationship A → B"],
      ["Project", "Finish", "", "b", "s", 1.5],
      ["Milestone", "M", "End", "b", "s", 1.5],
    ]);
  });
});

describe("delay events", () => {
  const events: DelayEvent[] = [
    { id: "e1", name: "Design", party: "Owner", enabled: true, date: null },
    { id: "e2", name: "Steel", party: "Contractor", enabled: true, date: null },
  ];
  const edit = (id: string, event: string | null) => ({ id, enabled: true, event, op: "dataDate", date: "d" }) as Edit;
  const edits = [edit("a", "e1"), edit("b", "gone"), edit("c", ""), edit("d", "e2"), edit("e", null)];

  it("sends an empty or unknown event as null, and lists those changes apart", () => {
    expect(editsToSend(edits, events).map((e) => e.event)).toEqual(["e1", null, null, "e2", null]);
    expect(orphanEdits(edits, events).map((e) => e.id)).toEqual(["b", "c", "e"]);
    const removed = removeEvent(edits, events, "e1");
    expect(removed.events.map((e) => e.id)).toEqual(["e2"]);
    expect(removed.edits.map((e) => e.id)).toEqual(["b", "c", "d", "e"]);
    expect(replaceGroup(edits, (e) => e.event === "e1", [edit("z", "e1")]).map((e) => e.id)).toEqual(["b", "c", "d", "e", "z"]);
  });

  it("prices and describes the impacts", () => {
    expect(costPerDay("")).toBeNull();
    expect(costPerDay("abc")).toBeNull();
    expect(costPerDay("0")).toBe(0);
    expect(exposure(-2, 100)).toBe(0);
    expect(exposure(2.5, 100)).toBe(250);
    expect(exposure(2, null)).toBeNull();
    expect(interactionText(-0.004)).toBe("events act independently");
    expect(interactionText(-1)).toBe("1.0 d overlap (concurrent delays)");
    expect(interactionText(0.5)).toBe("0.5 d compounding");
  });

  it("writes the delay CSV", () => {
    const reply = {
      combinedDays: 2,
      events: [
        { id: "e1", name: "Design", party: "Owner", edits: 1, inputDays: 2, availableFloatDays: 0, isolatedDays: 2, incrementalDays: 2, cumulativeDays: 2, absorbedDays: 0, milestonesDelayed: 1 },
      ],
      milestones: [{ code: "M", name: "End", base: "b", combined: "c", combinedDays: 2, byEvent: {} }],
    } as unknown as DelayReply;
    const rows = delayCsvRows(reply, 10);
    expect(rows[1]).toEqual(["Design", "Owner", 1, 2, 0, 2, 2, 2, 0, 1, 20]);
    expect(rows[2]).toEqual(["All events combined", "", "", "", "", 2, "", "", "", "", 20]);
    expect(rows[3]).toEqual([]);
    expect(rows[5]).toEqual(["M End", "b", "c", 2, 0]);
  });
});

describe("baselines", () => {
  it("texts and arguments", () => {
    expect(sourceText("p6-baseline")).toBe("P6 baseline");
    expect(sourceText("dataset")).toBe("Registered file");
    expect(sourceText("norvo-snapshot")).toBe("Norvo snapshot");
    expect(currentVsBaselineDays("2022-03-10T17:00:00", "2022-03-01T17:00:00")).toBe(9);
    expect(currentVsBaselineDays(null, "2022-03-01T17:00:00")).toBeNull();
    expect(registerSource("ds:12:345")).toEqual({ sourceDatasetId: 12, sourceProjectId: 345 });
    expect(registerSource("eng:12:345")).toBeNull();
    expect(editArgs(3, null, "x")).toBeNull();
    expect(editArgs(3, "New", null)).toEqual({ id: 3, name: "New" });
    expect(editArgs(3, "New", "")).toEqual({ id: 3, name: "New", notes: "" });
    expect(p6EmptyText(undefined)).toBe("This project has no baselines in P6.");
    expect(p6EmptyText("Baselines are read from a P6 database.")).toBe("Baselines are read from a P6 database.");
    const entry = { ref: "ds:1:2", baseline: { id: 1, version: 1, name: "BL1", approved: true, origin: "dataset", createdAt: "" } };
    expect(starNotice(entry)).toBe("Approval removed.");
    expect(starNotice({ ...entry, baseline: { ...entry.baseline, approved: false } })).toBe("BL1 is now the approved baseline.");
  });
});
