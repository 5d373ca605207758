import { describe, expect, it } from "vitest";
import { dateRuns } from "../src/components/dateRuns";
import {
  categoryChips,
  changeLogCsv,
  comparisonCards,
  comparisonCsv,
  comparisonRows,
  explorerSelection,
  filterChanges,
} from "../src/shared/versions/comparisonView";
import { comparisonRange, bar, drawnBar, ganttLabelLayout, openingX, rowEndText, timeX, visibleWindow } from "../src/shared/versions/ganttGeometry";
import { defaultCompareRef, hasComparable, versionGroups } from "../src/shared/versions/versions";
import type { CompareChange, CompareReply, CompareRow, VersionList } from "../src/engine/versionTypes";
import { toCsv } from "../src/components/csv";

const emptyList: VersionList = {
  current: { ref: "ds:1:10", label: "P1 · XER · 2026-03-05" },
  baselines: [],
  p6Baselines: [],
  scenarios: [],
  others: [],
};

const baseline = (id: number, approved: boolean, origin = "snapshot") => ({
  ref: `ds:${100 + id}:10`,
  baseline: { id, version: id, name: `BL${id}`, approved, origin, createdAt: "2026-03-01 09:00:00" },
});
const p6 = (id: number, project: boolean, imported = false) => ({
  ref: `p6b:1:10:${id}`,
  imported,
  baseline: { projectId: id, shortName: `P6-${id}`, name: null, baselineType: project ? "Project" : null, isProjectBaseline: project, dataDate: "2026-01-02 08:00:00" },
});
const other = (ref: string, label: string, sameProject: boolean) => ({ ref, label, sameProject });

describe("defaultCompareRef", () => {
  it.each([
    ["nothing", emptyList, null],
    ["the approved baseline", { ...emptyList, baselines: [baseline(1, false), baseline(2, true)] }, "ds:102:10"],
    ["the first baseline", { ...emptyList, baselines: [baseline(1, false), baseline(2, false)] }, "ds:101:10"],
    ["the P6 project baseline", { ...emptyList, p6Baselines: [p6(7, false), p6(8, true), p6(9, false)] }, "p6b:1:10:8"],
    ["the last P6 baseline", { ...emptyList, p6Baselines: [p6(7, false), p6(9, false)] }, "p6b:1:10:9"],
    [
      "the first other version of the same project",
      { ...emptyList, others: [other("ds:5:1", "X", false), other("ds:6:10", "Y", true), other("ds:7:10", "Z", true)] },
      "ds:6:10",
    ],
    ["no other version of the same project", { ...emptyList, others: [other("ds:5:1", "X", false)] }, null],
  ])("takes %s", (_, list, expected) => {
    expect(defaultCompareRef(list as VersionList)).toBe(expected);
  });

  it("offers nothing to compare without baselines or other versions", () => {
    expect(hasComparable(emptyList)).toBe(false);
    expect(hasComparable({ ...emptyList, others: [other("ds:5:1", "X", false)] })).toBe(true);
  });
});

describe("versionGroups", () => {
  it("lists the entries in their groups with their texts", () => {
    const list: VersionList = {
      ...emptyList,
      engine: { ref: "eng:1:10" },
      baselines: [baseline(1, false, "dataset"), baseline(2, true, "p6-baseline")],
      p6Baselines: [p6(8, true), p6(9, false, true)],
      scenarios: [{ ref: "sc:4", kind: "delay", name: "Late steel", version: 3, updatedAt: "2026-03-04 10:00:00" }],
      others: [other("ds:9:10", "b update", true), other("ds:8:10", "a update", true), other("ds:5:1", "Other", false)],
    };
    const groups = versionGroups(list, null, true);
    expect(groups.map((g) => g.label)).toEqual([
      null,
      "Norvo baselines",
      "P6 baselines (read from P6)",
      "Norvo scenarios (engine-calculated)",
      "Other versions of this project",
      "Other projects",
    ]);
    expect(groups[0].options.map((o) => o.label)).toEqual([
      "Choose a version…",
      "Current — P1 · XER · 2026-03-05",
      "Current recalculated by the Norvo engine (use with scenarios)",
    ]);
    expect(groups[1].options.map((o) => o.label)).toEqual(["v1 BL1 · from file · 2026-03-01", "★ v2 BL2 · from P6 · 2026-03-01"]);
    expect(groups[2].options.map((o) => o.label)).toEqual(["◆ P6-8 (Project) · data date 2026-01-02"]);
    expect(groups[3].options.map((o) => o.label)).toEqual(["Delay · Late steel (v3) · 2026-03-04"]);
    expect(groups[4].options.map((o) => o.value)).toEqual(["ds:8:10", "ds:9:10"]);
    // The chosen version is always offered: the current one after a swap, else the reference itself.
    expect(versionGroups(emptyList, "ds:1:10").map((g) => g.options.map((o) => o.label))).toEqual([["Current — P1 · XER · 2026-03-05"]]);
    expect(versionGroups(emptyList, "eng:1:10")[0].options).toEqual([{ value: "eng:1:10", label: "eng:1:10" }]);
  });
});

const row = (over: Partial<CompareRow>): CompareRow => ({
  key: "k", code: "A1", name: "Alpha", wbs: "1.2", state: "matched", kind: "Task", milestone: false, aId: 1, bId: 1,
  aStart: "2026-03-02T08:00:00", aFinish: "2026-03-06T17:00:00", bStart: "2026-03-02T08:00:00", bFinish: "2026-03-06T17:00:00",
  startVarDays: 0, finishVarDays: 0, aDurationDays: 5, bDurationDays: 5, durationVarDays: 0, aFloatDays: 2, bFloatDays: 2,
  aCritical: false, bCritical: false, aStatus: "NotStarted", bStatus: "NotStarted", aCost: 0, bCost: 0, aUnits: 0, bUnits: 0,
  changes: 0, ...over,
});

const rows: CompareRow[] = [
  row({ code: "SAME" }),
  row({ code: "LATE", finishVarDays: 3, changes: 1, milestone: true }),
  row({ code: "EARLY", finishVarDays: -5 }),
  row({ code: "NEW", state: "added", aId: null, finishVarDays: null, bCritical: true }),
  row({ code: "GONE", state: "deleted", bId: null, finishVarDays: null }),
  row({ code: "CRIT", aCritical: false, bCritical: true }),
  row({ code: "COST", bCost: 10, changes: 1 }),
];
const codes = (list: CompareRow[]) => list.map((r) => r.code);

describe("comparisonRows", () => {
  it.each([
    ["changed rows by the size of the finish variance", { tab: "activities", text: "", changedOnly: true, order: "variance" }, ["NEW", "GONE", "EARLY", "LATE", "COST"]],
    ["every row in the reply's order", { tab: "activities", text: "", changedOnly: false, order: "date" }, ["SAME", "LATE", "EARLY", "NEW", "GONE", "CRIT", "COST"]],
    ["milestones", { tab: "milestones", text: "", changedOnly: true, order: "date" }, ["LATE"]],
    ["criticality changes, Changed only ignored", { tab: "critical", text: "", changedOnly: true, order: "date" }, ["NEW", "CRIT"]],
    ["units and cost", { tab: "resources", text: "", changedOnly: false, order: "date" }, ["COST"]],
    ["a filter on code, name and WBS", { tab: "activities", text: "  ea ", changedOnly: false, order: "date" }, ["EARLY"]],
  ])("%s", (_, filter, expected) => {
    expect(codes(comparisonRows(rows, filter as Parameters<typeof comparisonRows>[1]))).toEqual(expected);
  });

  it("hands the shown rows that exist in B to the explorer", () => {
    expect(explorerSelection(rows)).toEqual({ label: "Comparison selection", ids: [1, 1, 1, 1, 1, 1] });
    expect(explorerSelection([rows[4]])).toBeNull();
  });
});

const change = (over: Partial<CompareChange>): CompareChange => ({
  category: "Duration", activityCode: "A1", activityName: "Alpha", field: "Original duration", before: "2.0d", after: "3.0d",
  finishImpactDays: 1.5, criticalInB: true, impact: "high", ...over,
});

const reply: CompareReply = {
  a: { label: "Baseline", projectId: 10, shortName: "P1", dataDate: null, finish: "2026-06-01T17:00:00", activities: 6 },
  b: { label: "Current", projectId: 10, shortName: "P1", dataDate: "2026-03-01T08:00:00", finish: "2026-06-04T17:00:00", activities: 6 },
  summary: {
    matched: 5, added: 1, deleted: 1, matchedByGuid: 4, finishLater: 1, finishEarlier: 1, durationChanged: 2, enteredCritical: 1,
    leftCritical: 0, relationshipsAdded: 1, relationshipsDeleted: 2, relationshipsModified: 0, projectFinishVarDays: 3,
    milestonesSlipped: 1, aCost: 0, bCost: 10, aUnits: 0, bUnits: 0,
    changesByCategory: { Duration: 1, Relationship: 2, "Added activity": 1 },
  },
  activities: rows,
  changes: [
    change({}),
    change({ category: "Relationship", field: "Predecessor A0", before: "FS", after: "(deleted)", impact: "medium", finishImpactDays: null }),
    change({ category: "Relationship", activityCode: "B2", field: "Predecessor A1", before: "(none)", after: "SS +2.0d", impact: "low", criticalInB: false }),
    change({ category: "Added activity", activityCode: "NEW", field: "Activity", before: "", after: "=NEW thing", impact: "medium" }),
  ],
  dataDateB: "2026-03-01T08:00:00",
};

describe("the comparison cards and the change log", () => {
  it("fills the cards", () => {
    const cards = comparisonCards(reply);
    expect(cards.map((c) => [c.label, c.value, c.tone])).toEqual([
      ["Project finish", "+3 d", "bad"],
      ["Activities", "5", undefined],
      ["Finish later", "1", "bad"],
      ["Milestones slipped", "1", "bad"],
      ["Critical path", "+1 / −0", "warn"],
      ["Logic", "3", undefined],
    ]);
    expect(cards[0].sub).toBe("01-Jun-26 → 04-Jun-26");
    expect(cards[1].sub).toBe("matched (4 by GUID) · +1 added · −1 deleted");
    expect(cards[5].sub).toBe("relationship changes (+1 −2 ~0)");
  });

  it("offers the categories by count and filters by category, impact and text", () => {
    expect(categoryChips(reply).map((c) => c.label)).toEqual(["All (4)", "Relationship (2)", "Duration (1)", "Added activity (1)"]);
    const f = (category: string | null, impact: "all" | "medium" | "high", text = "") =>
      filterChanges(reply.changes, { category, impact, text }).map((c) => c.field);
    expect(f(null, "high")).toEqual(["Original duration"]);
    expect(f(null, "medium")).toEqual(["Original duration", "Predecessor A0", "Activity"]);
    expect(f("Relationship", "all")).toEqual(["Predecessor A0", "Predecessor A1"]);
    expect(f(null, "all", " SS +2")).toEqual(["Predecessor A1"]);
  });

  it("exports every activity and every change", () => {
    const csv = comparisonCsv(reply);
    expect(csv.length).toBe(5 + rows.length);
    expect(csv[0]).toEqual(["Norvo Schedule Comparison"]);
    const late = csv.find((r) => r[0] === "LATE")!;
    expect(toCsv([late])).toBe("\uFEFFLATE,Alpha,1.2,matched,2026-03-02T08:00,2026-03-02T08:00,0.00,2026-03-06T17:00,2026-03-06T17:00,3.00,5.0,5.0,0.0,2.0,2.0,N,N,0.00,0.00");
    const log = changeLogCsv(reply);
    expect(log.length).toBe(5 + reply.changes.length);
    expect(toCsv([log[4], log[6]])).toBe(
      "\uFEFFCategory,Activity ID,Activity name,Field,Previous value,Current value,Finish movement (d),Critical in current,Impact\r\n" +
        "Relationship,A1,Alpha,Predecessor A0,FS,(deleted),,Y,medium",
    );
    // A value that would run as a formula is guarded.
    expect(toCsv([log[8]])).toContain(",'=NEW thing,");
  });
});

describe("the comparison Gantt", () => {
  it("spans every date of its rows, from a week before to two weeks after, in UTC", () => {
    const range = comparisonRange(rows);
    expect(new Date(range.start).toISOString()).toBe("2026-02-23T08:00:00.000Z");
    expect(new Date(range.end).toISOString()).toBe("2026-03-20T17:00:00.000Z");
    expect(timeX(range.start, range, 2)).toBe(8);
    expect(bar("2026-03-02T08:00:00", "2026-03-02T08:00:00", range, 2)?.width).toBe(2);
    expect(bar(null, "2026-03-02T08:00:00", range, 2)).toBeNull();
    const none = comparisonRange([], Date.UTC(2026, 0, 1));
    expect(none.end - none.start).toBe((7 + 30 + 14) * 86_400_000);
  });

  it("draws only the rows near the visible area", () => {
    expect(visibleWindow(0, 520, 26, 10_000, 5)).toEqual({ first: 0, last: 25 });
    expect(visibleWindow(26_000, 520, 26, 10_000, 5)).toEqual({ first: 995, last: 1025 });
    expect(visibleWindow(0, 520, 26, 3, 5)).toEqual({ first: 0, last: 3 });
  });

  it("opens on the first rows' data and draws bars in the stretch of the chart in view", () => {
    // Decades of dates: the first rows lie forty years after the range's start.
    const old = row({ code: "OLD", aStart: "1986-01-06T08:00:00", aFinish: "1986-02-06T17:00:00", bStart: "1986-01-06T08:00:00", bFinish: "1986-02-06T17:00:00" });
    const late = [
      row({ code: "L1", aStart: "2026-03-09T08:00:00", aFinish: "2026-03-20T17:00:00", bStart: "2026-03-10T08:00:00", bFinish: "2026-03-25T17:00:00" }),
      row({ code: "L2", aStart: null, aFinish: null, bStart: null, bFinish: null }),
    ];
    const range = comparisonRange([...late, old]);
    expect(openingX(late, range, 2)).toBe(timeX(Date.UTC(2026, 2, 9, 8), range, 2));
    expect(openingX([row({ aStart: null, aFinish: null, bStart: null, bFinish: null })], range, 2)).toBeNull();
    const from = timeX(Date.UTC(2026, 1, 1), range, 2);
    const b = drawnBar(late[0].bStart, late[0].bFinish, range, 2, from, 1_000);
    expect(b?.x).toBeCloseTo((37 + 8 / 24) * 2, 6);
    expect(b?.width).toBeCloseTo((15 + 9 / 24) * 2, 6);
    expect(drawnBar(old.aStart, old.aFinish, range, 2, from, 1_000)).toBeNull();
  });

  // Text as a font of fixed advance draws it: 8 px a bold character, 6 px another.
  const fixed = (text: string, bold: boolean) => text.length * (bold ? 8 : 6);
  it.each([
    // Short IDs: the 360 px column, the ID's column as wide as the widest ID (and a px to spare).
    [800, ["A1", "A10"], { width: 360, codeWidth: 25 }],
    // 18 characters (145 px) and "+12.5" (31 px) leave the name 360 - 16 - 12 - 31 - 145 = 156 px.
    [800, ["P1EWCC-PWP01-3060W", "A1"], { width: 360, codeWidth: 145 }],
    // 40 characters (321 px): the column grows to keep 60 px for the name, up to 45 % of the view...
    [1400, ["P1EWCC-PWP01-3060-LONG-ACTIVITY-CODE-40X"], { width: 440, codeWidth: 321 }],
    // ... and where that is not room enough the name gives way, then the ID is cut to the room left.
    [800, ["P1EWCC-PWP01-3060-LONG-ACTIVITY-CODE-40X"], { width: 360, codeWidth: 301 }],
  ] as [number, string[], object][])("lays out the label column of a %d px view for IDs like %j", (view, codes, layout) => {
    const ends = ["+12.5", "added", "0.0"];
    const l = ganttLabelLayout(view, codes, ends, fixed);
    expect(l).toEqual(layout);
    // The padding, the two gaps and the widest end text always fit beside the ID.
    expect(l.codeWidth + 16 + 12 + 31).toBeLessThanOrEqual(l.width);
  });

  it("ends a matched row with its finish variance and another with its state", () => {
    expect(rowEndText(row({ state: "matched", finishVarDays: 2.5 }))).toBe("+2.5");
    expect(rowEndText(row({ state: "added" }))).toBe("added");
  });
});


describe("a legend's dates", () => {
  it.each([
    ["Imported 2026-12-28 10:15 · takt.xer", [["Imported ", false], ["2026-12-28 10:15", true], [" · takt.xer", false]]],
    ["v2 Recovery · 17-Nov-16 to 2026-12-28", [["v2 Recovery · ", false], ["17-Nov-16", true], [" to ", false], ["2026-12-28", true]]],
    ["Scenario", [["Scenario", false]]],
    ["", []],
  ])("are runs of their own in %j", (text, runs) => {
    expect(dateRuns(text).map((r) => [r.text, r.date])).toEqual(runs);
  });
});
