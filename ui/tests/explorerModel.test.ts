import { describe, expect, it } from "vitest";
import {
  actualSpan,
  buildRows,
  chartRange,
  headerTicks,
  pixelsPerDay,
  readColumns,
  readNameWidth,
  scrollForRow,
  shownActivities,
  toggleColumn,
} from "../src/pages/schedule-explorer/explorerModel";
import type { ViewActivity, ViewWbs } from "../src/engine/explorerTypes";

const act = (id: number, over: Partial<ViewActivity> = {}): ViewActivity => ({
  id, code: `A${id}`, name: `Activity ${id}`, kind: "Task", status: "NotStarted", critical: false, wbsId: null,
  start: "2026-03-02T08:00:00", finish: "2026-03-06T17:00:00", actualStart: null, actualFinish: null, baselineStart: null,
  baselineFinish: null, originalDurationDays: 5, remainingDurationDays: 5, totalFloatDays: 0, percentComplete: 0, ...over,
});
const wbs = (id: number, parentId: number | null, seq: number, isProjectNode = false): ViewWbs => ({
  id, parentId, seq, code: `W${id}`, name: `Node ${id}`, isProjectNode,
});

describe("stored columns", () => {
  it.each([
    [null, ["code", "name", "od", "rd", "start", "finish", "tf", "pct"]],
    ["[]", ["code", "name", "od", "rd", "start", "finish", "tf", "pct"]],
    ["not json", ["code", "name", "od", "rd", "start", "finish", "tf", "pct"]],
    ['["bogus","tf"]', ["code", "tf"]],
    ['["pct","name","code"]', ["code", "name", "pct"]],
  ])("%s gives %j", (stored, expected) => {
    expect(readColumns(stored)).toEqual(expected);
  });

  it("keeps the Activity ID and the table order when ticking", () => {
    expect(toggleColumn(["code", "pct"], "start", true)).toEqual(["code", "start", "pct"]);
    expect(toggleColumn(["code", "pct"], "code", false)).toEqual(["code", "pct"]);
    expect(toggleColumn(["code", "pct"], "pct", false)).toEqual(["code"]);
    expect([readNameWidth(null), readNameWidth("0"), readNameWidth("abc"), readNameWidth("330")]).toEqual([270, 270, 270, 330]);
  });
});

describe("shown activities and rows", () => {
  const activities = [
    act(1, { wbsId: 11, start: "2026-03-05T08:00:00" }),
    act(2, { wbsId: 11, critical: true }),
    act(3, { wbsId: 12, kind: "FinishMilestone", status: "Completed" }),
    act(4, { wbsId: 99, start: null }),
    act(5, { wbsId: 13, code: "B5", name: "Pour slab" }),
  ];
  const tree = [wbs(10, null, 0, true), wbs(12, 10, 2), wbs(11, 10, 1), wbs(13, 12, 0)];
  const none = { ids: null, search: "", status: "all", criticalOnly: false, milestonesOnly: false };

  it.each([
    ["all, by start then ID", none, [4, 2, 3, 5, 1]],
    ["by search on code or name", { ...none, search: " SLAB " }, [5]],
    ["by status", { ...none, status: "Completed" }, [3]],
    ["critical only", { ...none, criticalOnly: true }, [2]],
    ["milestones", { ...none, milestonesOnly: true }, [3]],
    ["a handed filter", { ...none, ids: [1, 5] }, [5, 1]],
  ])("%s", (_, f, ids) => {
    expect(shownActivities(activities, f).map((a) => a.id)).toEqual(ids);
  });

  it("groups by WBS with counts of shown activities only", () => {
    const shown = shownActivities(activities, none);
    const rows = buildRows(shown, tree, true, new Set());
    expect(rows.map((r) => (r.kind === "wbs" ? `W${r.id}:${r.depth}:${r.count}` : `a${r.activity.id}:${r.depth}`))).toEqual([
      "W10:0:4", "W11:1:2", "a2:2", "a1:2", "W12:1:2", "a3:2", "W13:2:1", "a5:3", "a4:0",
    ]);
    const filtered = buildRows(shownActivities(activities, { ...none, criticalOnly: true }), tree, true, new Set());
    expect(filtered.map((r) => (r.kind === "wbs" ? `W${r.id}:${r.count}` : `a${r.activity.id}`))).toEqual(["W10:1", "W11:1", "a2"]);
    const collapsed = buildRows(shown, tree, true, new Set([12]));
    expect(collapsed.filter((r) => r.kind === "activity").length).toBe(3);
    expect(buildRows(shown, tree, false, new Set()).every((r) => r.kind === "activity" && r.depth === 0)).toBe(true);
    // A cycle of parents does not loop.
    expect(buildRows(shown, [wbs(11, 12, 0), wbs(12, 11, 0)], true, new Set()).length).toBeGreaterThan(0);
  });
});

describe("time and bars", () => {
  it("spans every activity from two weeks before to a month after, in UTC", () => {
    const r = chartRange([act(1), act(2, { baselineStart: "2026-01-01T00:00:00" })], true);
    expect(new Date(r.start).toISOString()).toBe("2025-12-18T00:00:00.000Z");
    expect(new Date(r.end).toISOString()).toBe("2026-04-05T17:00:00.000Z");
    const undated = chartRange([act(1, { start: null, finish: null })], false, Date.UTC(2026, 0, 1));
    expect((undated.end - undated.start) / 86_400_000).toBe(74);
  });

  it("fits the chart and labels its header by the scale", () => {
    const range = { start: Date.UTC(2026, 0, 1), end: Date.UTC(2026, 0, 101) };
    expect(pixelsPerDay("Week", 1000, 400, range)).toEqual({ px: 5, label: "Week" });
    expect(pixelsPerDay("Fit", 1424, 400, range)).toEqual({ px: 10, label: "Week" });
    expect(pixelsPerDay("Fit", 400, 400, range).px).toBe(0.03);
    const t = headerTicks({ start: Date.UTC(2025, 10, 20), end: Date.UTC(2026, 1, 10) }, "Month");
    expect(t.upper.map((x) => x.text)).toEqual(["2025", "2026"]);
    expect(t.lower.map((x) => x.text)).toEqual(["Nov", "Dec", "Jan", "Feb"]);
    const q = headerTicks({ start: Date.UTC(2025, 0, 1), end: Date.UTC(2025, 11, 31) }, "Year");
    expect(q.lower.map((x) => x.text)).toEqual(["Q1", "Q2", "Q3", "Q4"]);
    const w = headerTicks({ start: Date.UTC(2026, 2, 1), end: Date.UTC(2026, 2, 20) }, "Week");
    expect(w.lower.map((x) => x.text)).toEqual(["Mar", "2", "9", "16"]);
  });

  it("draws the actual bar to the progress point", () => {
    const running = act(1, { status: "InProgress", actualStart: "2026-03-02T08:00:00", finish: "2026-03-10T17:00:00" });
    expect(actualSpan(running, "2026-03-04T08:00:00")).toEqual({ from: Date.UTC(2026, 2, 2, 8), to: Date.UTC(2026, 2, 4, 8) });
    expect(actualSpan({ ...running, actualStart: "2026-03-05T08:00:00" }, "2026-03-04T08:00:00")).toBeNull();
    const done = act(2, { status: "Completed", actualStart: "2026-03-02T08:00:00", finish: "2026-03-06T17:00:00" });
    expect(actualSpan(done, "2026-03-20T08:00:00")?.to).toBe(Date.UTC(2026, 2, 6, 17));
    expect(actualSpan(act(3), "2026-03-04T08:00:00")).toBeNull();
  });

  it("scrolls a row a third of the way down only when it is out of view", () => {
    expect(scrollForRow(5, 0, 480)).toBeNull();
    expect(scrollForRow(100, 0, 480)).toBe(2400 - 160);
    expect(scrollForRow(2, 1000, 480)).toBe(0);
  });
});
