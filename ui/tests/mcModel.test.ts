import { describe, expect, it } from "vitest";
import {
  chartRange,
  configToSend,
  curvePoints,
  daysBetween,
  defaultRule,
  histogramBars,
  mergeSettings,
  progressText,
  tornadoRows,
} from "../src/shared/simulation/mcModel";
import { settingsProblem } from "../src/pages/monte-carlo/monteCarloModel";
import type { McActivity, McResult } from "../src/shared/simulation/mcModel";

function result(p0: string, p100: string): McResult {
  const percentiles = Array.from({ length: 101 }, (_, i) => (i < 50 ? p0 : p100));
  return {
    finish: { percentiles, meanDays: 0, stdevDays: 0, mean: p0, min: p0, max: p100 },
    histogram: [
      { from: p0, to: p100, count: 3, cumulativePct: 30 },
      { from: p100, to: p100, count: 6, cumulativePct: 100 },
    ],
  } as unknown as McResult;
}

describe("simulation settings", () => {
  it("merges saved keys over the defaults and keeps keys other pages edit", () => {
    const s = mergeSettings({ iterations: 5000, cost: { indirectPerDay: 10 } });
    expect(s.iterations).toBe(5000);
    expect(s.useRegister).toBe(true);
    expect(s.rules).toHaveLength(1);
    expect(s.cost).toEqual({ indirectPerDay: 10 });
    expect(mergeSettings([1, 2]).iterations).toBe(1000);
  });

  it("refuses rules and estimates out of order, ignoring disabled rules", () => {
    const s = mergeSettings(null);
    expect(settingsProblem(s)).toBeNull();
    const table: [Partial<ReturnType<typeof defaultRule>>, string | null][] = [
      [{ minPct: -100 }, "Uncertainty rule: the minimum must be above −100%."],
      [{ minPct: 5, mlPct: 0 }, "Uncertainty rule: min ≤ most likely ≤ max."],
      [{ minPct: 5, mlPct: 0, enabled: false }, null],
    ];
    for (const [change, message] of table) expect(settingsProblem({ ...s, rules: [{ ...s.rules[0], ...change }] })).toBe(message);
    expect(settingsProblem({ ...s, estimates: [{ activity: "A1", dist: "pert", minDays: 3, mlDays: 2, maxDays: 4 }] })).toBe(
      "Estimate for A1: min ≤ most likely ≤ max.",
    );
  });

  it("sends the enabled rules only and the target at 17:00", () => {
    const s = mergeSettings({ target: "2026-05-04" });
    s.rules = [defaultRule(), { ...defaultRule("critical"), enabled: false }];
    const sent = configToSend(s);
    expect((sent.rules as unknown[]).length).toBe(1);
    expect(sent.target).toBe("2026-05-04T17:00:00");
    expect(configToSend(mergeSettings(null)).target).toBeNull();
  });
});

describe("results", () => {
  it("writes progress with the time left once iterations are done", () => {
    expect(progressText({ done: 0, total: 100, elapsedMs: 0, label: "" })).toBe("0 / 100 iterations");
    expect(progressText({ done: 25, total: 100, elapsedMs: 5000, label: "" })).toBe("25 / 100 iterations · about 15 s left");
  });

  it("orders the tornado by absolute correlation and keeps 15", () => {
    const acts = Array.from({ length: 20 }, (_, i) => ({ code: `A${i}`, correlation: i % 2 ? -i / 20 : i / 20 }) as McActivity);
    acts.push({ code: "none", correlation: null } as McActivity);
    const rows = tornadoRows(acts);
    expect(rows).toHaveLength(15);
    expect(rows[0].code).toBe("A19");
    expect(rows.every((r) => r.code !== "none")).toBe(true);
  });

  it("counts days between date-times", () => {
    expect(daysBetween("2026-01-01T00:00:00", "2026-01-03T12:00:00")).toBe(2.5);
    expect(daysBetween(null, "2026-01-03")).toBeNull();
  });

  it("lays the S-curve and the histogram over a widened range", () => {
    const r = result("2026-01-10T08:00:00", "2026-01-10T16:00:00");
    const range = chartRange([r], [null])!;
    // Under a day: three days each side, then 4 %.
    const span = 8 * 3_600_000 + 6 * 86_400_000;
    expect(range.to - range.from).toBeCloseTo(span * 1.08, -1);
    const points = curvePoints(r, range, 100, 50).split(" ");
    expect(points).toHaveLength(101);
    expect(points[0].endsWith(",50.0")).toBe(true);
    expect(points[100].endsWith(",0.0")).toBe(true);
    const bars = histogramBars(r, range, 100, 50);
    // the fullest bin reaches 55 % of the plot height
    expect(bars[1].h).toBeCloseTo(27.5);
    expect(bars[0].h).toBeCloseTo(13.75);
    expect(chartRange([], [])).toBeNull();
  });
});

describe("estimates, risk choice and exports", () => {
  const activities = [
    { id: 1, code: "A1020", name: "Frame", status: "NotStarted", remainingDays: 12.34, totalFloatDays: 0, critical: true },
    { id: 2, code: "A1000", name: "Start", status: "Completed", remainingDays: 0, totalFloatDays: 0, critical: false },
  ];
  it("adds an estimate around the remaining duration, replacing the activity's earlier one", async () => {
    const { addEstimate } = await import("../src/pages/monte-carlo/monteCarloModel");
    const s = mergeSettings(null);
    const once = addEstimate(s, " a1020 ", activities).settings!;
    expect(once.estimates).toEqual([{ activity: "A1020", dist: "triangular", minDays: 11.1, mlDays: 12.3, maxDays: 16 }]);
    expect(addEstimate(once, "A1020", activities).settings!.estimates).toHaveLength(1);
    expect(addEstimate(s, "nope", activities).message).toBe('Activity "nope" is not in this project');
    expect(addEstimate(s, "A1000", activities).message).toBe("A1000 is complete or a milestone");
  });

  it("reads the number fields, offers only estimable activities and shows a risk as the run uses it", async () => {
    const { correlationEntry, entryNumber, estimableActivities, riskRunText } = await import("../src/pages/monte-carlo/monteCarloModel");
    const { newRisk } = await import("../src/shared/risk/riskModel");
    expect([entryNumber(" "), entryNumber("-7.5"), correlationEntry("1.4"), correlationEntry("-1"), correlationEntry("0.3")]).toEqual([0, -7.5, 1, 0, 0.3]);
    const milestone = { ...activities[0], id: 3, code: "M1", kind: "FinishMilestone" };
    expect(estimableActivities([...activities, milestone]).map((a) => a.code)).toEqual(["A1020"]);
    const r = { ...newRisk(), title: "Crane", probability: 40, schedule: { min: 1, ml: 5, max: 9 }, post: { probability: 10, schedule: { min: 0, ml: 2, max: 4 } } };
    expect([riskRunText(r, false), riskRunText(r, true)]).toEqual(["40% · 5d", "10% · 2d"]);
  });

  it("stores a full tick list as null", async () => {
    const { toggleRiskId } = await import("../src/pages/monte-carlo/monteCarloModel");
    const untick = toggleRiskId(null, 2, [1, 2, 3]);
    expect(untick).toEqual([1, 3]);
    expect(toggleRiskId(untick, 2, [1, 2, 3])).toBeNull();
  });

  it("writes the CSV sections and the convergence lines", async () => {
    const { mcCsvRows } = await import("../src/pages/monte-carlo/monteCarloModel");
    const { convergenceLines } = await import("../src/shared/simulation/mcModel");
    const r = {
      ...result("2026-01-10T08:00:00", "2026-01-12T08:00:00"),
      iterations: 10, seed: 4, deterministicFinish: null, deterministicConfidencePct: 0, milestones: [], activities: [], risks: [],
      convergence: [{ iteration: 5, meanDays: 1, p80Days: 2 }, { iteration: 10, meanDays: 1.5, p80Days: 2.04 }],
      warnings: ["2 activities have no calendar", "Stopped early"],
    } as unknown as McResult;
    const rows = mcCsvRows(r);
    expect(rows[0]).toEqual(["Section", "Item", "Value", "Detail"]);
    // run rows, 101 percentiles, then one row per warning at the end
    expect(rows).toHaveLength(1 + 2 + 101 + 2);
    expect(rows.slice(-2)).toEqual([
      ["Warning", "", "2 activities have no calendar", ""],
      ["Warning", "", "Stopped early", ""],
    ]);
    const c = convergenceLines(r, 100, 50);
    expect(c.lo).toBe(1);
    // the caption names the largest value itself; the range above it is only the drawing's
    expect(c.largest).toBe(2.04);
    expect(c.hi).toBeCloseTo(2.05);
    expect(c.p80.split(" ")[1].startsWith("100.0,")).toBe(true);
  });
});
