import { describe, expect, it } from "vitest";
import {
  addProtected,
  budgetCell,
  clampPct,
  compressionConfig,
  compressionCsv,
  curveCaption,
  curveGeometry,
  defaultCompressionSettings,
  defaultRecoveryOptions,
  defaultRecoveryTarget,
  netCostCard,
  planSaveDescription,
  recoveryConfig,
  recoveryCsv,
  stopWarning,
  targetCell,
} from "../src/shared/planner/compressionModel";
import type { CompressionReply, RecoveryReply, RecoveryStrategy } from "../src/shared/planner/compressionModel";
import type { ScenarioResult } from "../src/engine/scenarioTypes";

const reply = (over: Partial<CompressionReply> = {}): CompressionReply => ({
  baseFinish: "2026-06-30T17:00:00",
  target: "2026-06-20T17:00:00",
  achievedFinish: "2026-06-24T17:00:00",
  met: false,
  daysSaved: 6,
  directCost: 1200,
  netCost: -300,
  indirectSaving: 1500,
  costData: true,
  stopReason: "No further gain within the limits",
  warnings: [],
  evaluations: 12,
  elapsedMs: 40,
  edits: [],
  result: {} as ScenarioResult,
  actions: [
    { kind: "crash", code: "A1", name: "Dig", detail: "10.0 → 8.0 d", cost: 1000 },
    { kind: "fast-track", code: "A1 → A2", name: "Dig → Pour", detail: "FS → SS lag 2 d", cost: 200 },
  ],
  steps: [
    { n: 1, kind: "crash", detail: "A1 10.0 → 8.0 d", finish: "2026-06-28T17:00:00", gainDays: 2, cost: 1000, cumulativeCost: 1000 },
    { n: 2, kind: "fast-track", detail: "A1 → A2", finish: "2026-06-24T17:00:00", gainDays: 4, cost: 200, cumulativeCost: 1200 },
  ],
  curve: [
    { daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 },
    { daysSaved: 2, directCost: 1000, netCost: 500, indirectSaving: 500 },
    { daysSaved: 6, directCost: 1200, netCost: -300, indirectSaving: 1500 },
  ],
  ...over,
});

describe("compression request", () => {
  const s = defaultCompressionSettings();
  it.each([
    [{ ...s, crash: false, fastTrack: false }, { kind: "days", days: "10" }, "Allow crashing, fast-tracking or both."],
    [{ ...s, crashScope: { kind: "wbs" as const } }, { kind: "days", days: "10" }, "Crashing: Pick a WBS element"],
    [s, { kind: "date", date: "" }, "Pick a target date."],
  ] as const)("refuses %#", (settings, goal, problem) => {
    expect(compressionConfig(settings, goal)).toEqual({ problem });
  });

  it("sends one goal: the days (empty is 0) or the date at 17:00, and an incomplete protected group as null", () => {
    const days = compressionConfig({ ...s, protectedScope: { kind: "wbs", wbsId: null } }, { kind: "days", days: "" });
    expect("config" in days && days.config).toMatchObject({ daysToSave: 0, target: null, protectedScope: null, scenarioId: null });
    const date = compressionConfig({ ...s, protectedScope: { kind: "wbs", wbsId: 4 } }, { kind: "date", date: "2026-05-01" });
    expect("config" in date && date.config).toMatchObject({ daysToSave: null, target: "2026-05-01T17:00:00", protectedScope: { kind: "wbs", wbsId: 4 } });
  });

  it("keeps percent inputs within 0 to 90 and protected IDs unique and trimmed", () => {
    expect([clampPct("120"), clampPct("-5"), clampPct(""), clampPct("35")]).toEqual([90, 0, 0, 35]);
    expect(addProtected(["A1"], "  A2 ")).toEqual(["A1", "A2"]);
    expect(addProtected(["A1"], "A1")).toEqual(["A1"]);
    expect(addProtected(["A1"], "   ")).toEqual(["A1"]);
  });
});

describe("recovery request", () => {
  it("needs a target; budget and gain read as numbers, a gain that is not a number as 0", () => {
    const s = defaultCompressionSettings();
    expect(recoveryConfig(s, defaultRecoveryOptions())).toEqual({ problem: "Set the recovery target date." });
    const r = recoveryConfig(s, { ...defaultRecoveryOptions(), target: "2026-05-01", budget: "", productivityGain: "abc" });
    expect("config" in r && r.config).toMatchObject({ target: "2026-05-01T17:00:00", budget: null, productivityGainPct: 0, sixDay: true, tenHour: true, overtimePremiumPct: 50 });
    const b = recoveryConfig(s, { ...defaultRecoveryOptions(), target: "2026-05-01", budget: "25000", productivityGain: "10" });
    expect("config" in b && b.config).toMatchObject({ budget: 25000, productivityGainPct: 10 });
  });

  it("starts the target two weeks before the engine finish", () => {
    expect(defaultRecoveryTarget("2026-03-10T17:00:00")).toBe("2026-02-24");
    expect(defaultRecoveryTarget(null)).toBe("");
  });
});

describe("compression result texts", () => {
  it("shows the net cost only with an indirect cost per day", () => {
    expect(netCostCard(reply(), 0, "USD")).toEqual({ value: "—", sub: "set an indirect cost per day", good: false });
    expect(netCostCard(reply(), 250, "USD")).toEqual({ value: "USD -300", sub: "indirect saved USD 1,500", good: true });
  });

  it("explains a missed target and nothing when met", () => {
    expect(stopWarning(reply())).toBe(
      "Stopped: No further gain within the limits. Raise the limits, unprotect work, or try the Recovery Plan Generator (calendar strategies).",
    );
    expect(stopWarning(reply({ met: true }))).toBeNull();
  });

  it("writes the changes, an empty row and the step log", () => {
    const rows = compressionCsv(reply());
    expect(rows[0]).toEqual(["Type", "Activity / link", "Description", "Change", "Cost"]);
    expect(rows[2]).toEqual(["fast-track", "A1 → A2", "Dig → Pour", "FS → SS lag 2 d", 200]);
    expect(rows[3]).toEqual([]);
    expect(rows[4]).toEqual(["Step", "Kind", "Detail", "Finish", "Gain days", "Cost", "Cumulative cost"]);
    expect(rows[6]).toEqual([2, "fast-track", "A1 → A2", "2026-06-24T17:00:00", 4, 200, 1200]);
  });
});

describe("time–cost curve", () => {
  it("draws nothing for fewer than two points", () => {
    expect(curveGeometry([{ daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 }])).toBeNull();
  });

  it("spans 0 to the largest days and amounts, marks the lowest net cost and a zero line below 0", () => {
    const g = curveGeometry(reply().curve)!;
    expect([g.xMax, g.yMin, g.yMax, g.zeroLine, g.netLine, g.grid, g.decimals]).toEqual([6, -500, 1500, true, true, [-500, 0, 500, 1000, 1500], 0]);
    expect(g.lowest?.label).toBe("lowest total cost: 6.0 d");
    expect(g.lowest?.labelLeft).toBe(true);  // the last point lies beyond 70 % of the width
    expect(curveCaption(true)).toBe("days saved → (red = direct compression cost, blue = direct cost minus indirect savings)");
  });

  it("without indirect savings draws only the direct line over at least one day and one unit", () => {
    const g = curveGeometry([
      { daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 },
      { daysSaved: 0.5, directCost: 0, netCost: 0, indirectSaving: 0 },
    ])!;
    expect([g.xMax, g.yMin, g.yMax, g.netLine, g.lowest]).toEqual([1, 0, 1, false, null]);
    expect(curveCaption(false)).toBe("days saved → (red = direct compression cost)");
  });
});

describe("recovery result texts", () => {
  const plan = (over: Partial<RecoveryStrategy>): RecoveryStrategy => ({
    id: "crash", rank: 1, name: "Crash critical work", description: "Crash 4 critical activities", finish: "2026-06-25T17:00:00",
    daysRecovered: 5, met: false, cost: 1234.4, costKnown: true, withinBudget: null, changes: 4, logicChanges: 0,
    notes: ["Crash premium 50%", "No labour rates on 2 activities"], milestones: [], edits: [], ...over,
  });

  it("reads met, short by days and the budget cell", () => {
    expect(targetCell(plan({ met: true }), "2026-06-20T17:00:00")).toEqual({ text: "✓ met", good: true });
    expect(targetCell(plan({}), "2026-06-20T17:00:00")).toEqual({ text: "short 5.0 d", good: false });
    expect([budgetCell(null), budgetCell(true), budgetCell(false)]).toEqual(["—", "✓", "over"]);
    expect(planSaveDescription(plan({}))).toBe("Crash 4 critical activities. Recovers 5.0 d; cost 1,234.");
  });

  it("writes one CSV row per plan, an empty budget cell when there is no budget", () => {
    const r: RecoveryReply = {
      baseFinish: null, p6Finish: null, engineMatchesP6: true, target: "2026-06-20T17:00:00", daysNeeded: 10, elapsedMs: 800,
      strategies: [plan({}), plan({ rank: 2, name: "Six-day week", withinBudget: false, costKnown: false, notes: [] })],
    };
    const rows = recoveryCsv(r);
    expect(rows[0][7]).toBe("Within budget");
    expect(rows[1]).toEqual([1, "Crash critical work", "2026-06-25T17:00:00", 5, "no", 1234.4, "yes", "", 4, 0, "Crash premium 50% | No labour rates on 2 activities"]);
    expect(rows[2].slice(6, 8)).toEqual(["no", "no"]);
  });
});
