import { describe, expect, it } from "vitest";
import {
  clampPaths,
  criticalCsvRows,
  diagramScale,
  fitName,
  labelLayout,
  linkPoints,
  linkTooltip,
  monthLines,
  orderForDiagram,
  traceTitle,
  viewContent,
} from "../src/pages/critical-path/criticalModel";
import type { CriticalPathReply, LogicLink, PathActivity } from "../src/pages/critical-path/criticalModel";
import { toCsv } from "../src/components/csv";

function act(id: number, start: string | null, finish: string | null, part: Partial<PathActivity> = {}): PathActivity {
  return {
    id, code: `A${id}`, name: `Activity ${id}`, wbs: "", kind: "Task", status: "NotStarted", start, finish, lateStart: null, lateFinish: null,
    remainingDays: 1, totalFloatDays: 0, p6TotalFloatDays: null, floatToTargetDays: null, path: null, critical: true, p6Critical: false,
    nearCritical: false, ...part,
  };
}

const link = (p: number, s: number, kind: LogicLink["kind"] = "FS", driving = true): LogicLink => ({ predecessorId: p, successorId: s, kind, lagHrs: 0, slackHrs: driving ? 0 : 8, driving });

function reply(): CriticalPathReply {
  return {
    target: { activityId: null, code: null, name: "Project finish", date: null }, engineVerdict: "pass", engineNote: null,
    norvoFinish: null, p6Finish: null, dataDate: null, nearCriticalDays: 10,
    paths: [
      { index: 1, floatDays: 0, activityIds: [1, 2, 77], start: null, finish: null },
      { index: 2, floatDays: 2, activityIds: [3], start: null, finish: null },
    ],
    activities: [
      act(1, "2024-03-04T08:00:00", "2024-03-05T16:00:00"),
      act(2, "2024-03-06T08:00:00", "2024-03-08T16:00:00", { p6TotalFloatDays: 0.25 }),
      act(3, "2024-03-06T08:00:00", "2024-03-06T16:00:00", { critical: false, nearCritical: true, totalFloatDays: 2 }),
    ],
    relationships: [link(1, 2), link(1, 3), link(3, 2, "FS", false)],
    criticalCount: 2, nearCriticalCount: 1, incompleteCount: 3, agreement: { both: 0, norvoOnly: 2, p6Only: 0, neither: 1 }, targets: [], truncated: false,
  };
}

describe("views", () => {
  it("clamps the paths to find", () => {
    for (const [text, n] of [["0", 1], ["75", 50], ["", 1], ["x", 1], ["12", 12], ["3.7", 3]] as const) expect(clampPaths(text)).toBe(n);
  });
  it("titles and fills paths, the near-critical set and traces", () => {
    const r = reply();
    const p1 = viewContent(r, { kind: "path", index: 1 });
    expect(p1.title).toBe("Path 1 — longest path");
    expect(p1.activities.map((a) => a.id)).toEqual([1, 2]);  // an id without a row is dropped
    expect(p1.relationships).toEqual([link(1, 2)]);
    expect(viewContent(r, { kind: "path", index: 2 }).title).toBe("Path 2");
    const near = viewContent(r, { kind: "near" });
    expect(near.title).toBe("Near-critical activities (float ≤ 10 working days)");
    expect(near.activities.map((a) => a.id)).toEqual([3]);
    expect(traceTitle(true, "pred", "A2", false, 150)).toBe("Driving predecessors of A2");
    expect(traceTitle(false, "succ", "A2", true, 50)).toBe("All successors of A2 (first 50)");
  });
  it("writes one CSV row per activity of every path", () => {
    const lines = toCsv(criticalCsvRows(reply(), "TP")).split("\r\n");
    expect(lines[0]).toBe("\uFEFFNorvo Critical Path Explorer,TP,Target:  Project finish");
    expect(lines[1]).toBe("Engine validation,pass");
    expect(lines.slice(4)).toEqual([
      "1,0.00,A1,Activity 1,,2024-03-04T08:00,2024-03-05T16:00,1.0,0.00,,Y,N",
      "1,0.00,A2,Activity 2,,2024-03-06T08:00,2024-03-08T16:00,1.0,0.00,0.25,Y,N",
      "2,2.00,A3,Activity 3,,2024-03-06T08:00,2024-03-06T16:00,1.0,2.00,,N,N",
    ]);
  });
});

describe("logic diagram", () => {
  it("orders rows by start then finish and scales time from a week before to two weeks after", () => {
    const rows = orderForDiagram([act(2, "2024-03-06T08:00:00", "2024-03-08T16:00:00"), act(1, "2024-03-06T08:00:00", "2024-03-06T16:00:00"), act(3, null, null)]);
    expect(rows.map((a) => a.id)).toEqual([3, 1, 2]);
    const s = diagramScale(rows, 4, rows.length);
    expect(s.x(Date.UTC(2024, 1, 28, 8))).toBe(10);  // 7 days before the first start
    expect(s.x(Date.UTC(2024, 2, 6, 8))).toBe(10 + 7 * 4);
    expect(s.width).toBe(600);
    expect(s.height).toBe(34 + 22 * 3 + 10);
    const empty = diagramScale([], 14, 0, Date.UTC(2024, 0, 1));
    expect(empty.x(Date.UTC(2024, 0, 1))).toBe(10 + 7 * 14);
  });
  // Text as a font of fixed advance draws it: 7 px a bold character, 6 px another.
  const fixed = (text: string, bold: boolean) => text.length * (bold ? 7 : 6);
  const texts = (code: string) => ({ codes: [code, "A2"], floats: ["0.0", "-12.5"], p6Floats: ["0.0", "153.0"] });
  it.each([
    // The whole 420 px column where the diagram has room; the floats keep the right-hand end (here
    // "TF Norvo" is 56 px and "153.0" 35 px wide).
    [1300, "A1", { width: 420, nameX: 148, nameWidth: 153, tfX: 311, p6X: 377, tfHeading: "TF Norvo" }],
    // 38 % at 1440 px of window; the name starts after the widest ID ("Activity" here).
    [778, "A1", { width: 296, nameX: 74, nameWidth: 103, tfX: 187, p6X: 253, tfHeading: "TF Norvo" }],
    // At 1100 px the column is 200 px and leaves the name to the tooltip.
    [518, "A1", { width: 200, nameX: null, nameWidth: 0, tfX: 91, p6X: 157, tfHeading: "TF Norvo" }],
    // An 18-character ID is whole at every width: the column grows for it, the name moves right.
    [1300, "P1EWCC-PWP01-3060A", { width: 420, nameX: 148, nameWidth: 153, tfX: 311, p6X: 377, tfHeading: "TF Norvo" }],
    [778, "P1EWCC-PWP01-3060A", { width: 296, nameX: null, nameWidth: 0, tfX: 187, p6X: 253, tfHeading: "TF Norvo" }],
    // At 1100 px the IDs and both floats would leave the bars 265 px: the P6 float gives way to the
    // row's tooltip and the engine's float keeps the right-hand end.
    [518, "P1EWCC-PWP01-3060A", { width: 208, nameX: null, nameWidth: 0, tfX: 144, p6X: null, tfHeading: "TF Norvo" }],
    // Narrower still, the engine float's heading shortens; the IDs stay whole.
    [400, "P1EWCC-PWP01-3060A", { width: 200, nameX: null, nameWidth: 0, tfX: 162, p6X: null, tfHeading: "TF" }],
  ] as [number, string, object][])("lays out the label column of a %d px diagram with IDs like %s", (width, code, layout) => {
    expect(labelLayout(width, texts(code), fixed)).toEqual(layout);
  });
  it("gives both floats up to the row's tooltip where not even the short heading fits beside the IDs", () => {
    const wide = (text: string, bold: boolean) => text.length * (bold ? 9 : 6);
    expect(labelLayout(400, texts("WWWWWWWWWWWWWWWWWW"), wide)).toEqual({ width: 200, nameX: null, nameWidth: 0, tfX: null, p6X: null, tfHeading: "TF Norvo" });
  });
  it("never lets two texts of a row meet, the name giving way first", () => {
    for (const code of ["A1", "P1EWCC-PWP01-3060", "WWWWWWWWWWWWWWWWWW"])
      for (let width = 400; width <= 1800; width += 25) {
        const l = labelLayout(width, texts(code), fixed);
        const codeEnd = 8 + Math.max(fixed(code, true), fixed("Activity", true));
        const floatsEnd = l.p6X ?? l.width + 10 - 8;
        expect(codeEnd).toBeLessThanOrEqual((l.nameX ?? l.tfX ?? floatsEnd) - 10);
        if (l.nameX !== null) expect(l.nameX + l.nameWidth).toBeLessThanOrEqual((l.tfX ?? floatsEnd) - 10);
        if (l.tfX !== null) expect(l.tfX + Math.max(fixed(l.tfHeading, true), fixed("-12.5", false))).toBeLessThanOrEqual(floatsEnd - 8);
        if (l.p6X !== null) expect(l.p6X + fixed("153.0", true)).toBeLessThanOrEqual(l.width);
        // The P6 float gives way before the engine's.
        if (l.tfX === null) expect(l.p6X).toBe(null);
        // Where the column's least width and the IDs leave it, the bars keep 300 px: the floats give way first.
        if (width >= 500 && codeEnd + 10 <= width - 300) expect(width - l.width).toBeGreaterThanOrEqual(300);
        // Short IDs keep both floats in the diagram of the smallest window (518 px).
        if (code === "A1" && width >= 518) expect(l.p6X).not.toBe(null);
      }
  });
  it.each([
    ["Survey for Badgers, Bats, GCN & Reptiles", 1000, "Survey for Badgers, Bats,…"],
    ["Survey for Badgers, Bats, GCN & Reptiles", 60, "Survey fo…"],
    ["Survey for Badgers", 1000, "Survey for Badgers"],
    ["Survey", 5, ""],
  ])("fits the name %s into %d px", (name, width, text) => {
    const fitted = fitName(name, width, fixed);
    expect(fitted).toBe(text);
    expect(fixed(fitted, false)).toBeLessThanOrEqual(width);
  });
  it("draws month lines, quarters only when zoomed out", () => {
    const rows = [act(1, "2024-01-10T08:00:00", "2024-12-20T16:00:00")];
    const monthly = monthLines(diagramScale(rows, 4, 1));
    expect(monthly[0].label).toBe("Jan 2024");
    expect(monthly[0].year).toBe(2024);
    expect(monthly[1].year).toBe(null);
    expect(monthly.slice(1, 3).map((m) => m.label)).toEqual(["Feb", "Mar"]);
    const quarters = monthLines(diagramScale(rows, 0.35, 1)).map((m) => m.label);
    expect(quarters).toEqual(["Jan 2024", "Apr", "Jul", "Oct", "Jan 2025"]);
  });
  it("routes links orthogonally between the ends their kind joins", () => {
    const pred = { x0: 100, x1: 200, y: 45 };
    const succ = { x0: 300, x1: 400, y: 89 };
    expect(linkPoints("FS", pred, succ)).toEqual([[200, 45], [206, 45], [206, 81], [294, 81], [294, 89], [300, 89]]);
    expect(linkPoints("SS", pred, succ)[1]).toEqual([94, 45]);
    expect(linkPoints("FF", pred, succ).at(-1)).toEqual([400, 89]);
    expect(linkPoints("SF", succ, pred)[2]).toEqual([294, 53]);  // upwards: 8 px below the successor's centre
    expect(linkTooltip({ ...link(1, 2), lagHrs: 8 }, "A1", "A2")).toBe("A1 → A2 FS lag 8.0h · driving");
    expect(linkTooltip(link(1, 2, "SS", false), "A1", "A2")).toBe("A1 → A2 SS · slack 8.0h");
  });
});
