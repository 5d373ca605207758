import { describe, expect, it } from "vitest";
import {
  clampEscalation,
  costConfigToSend,
  costCsvRows,
  costCurveChart,
  costDidNotVary,
  jointTone,
  labourRulesToAll,
  mergeCostSettings,
  noVariationHelp,
  remainingCostLine,
  ruleWarning,
  scatterPoints,
} from "../src/pages/cost-risk/costRiskModel";
import type { CostStats } from "../src/pages/cost-risk/costRiskModel";
import { defaultRule, mergeSettings } from "../src/shared/simulation/mcModel";

const stats = (over: Partial<CostStats>): CostStats =>
  ({
    deterministic: 100,
    percentiles: Array.from({ length: 101 }, (_, i) => 90 + i * 0.2),
    histogram: [],
    budget: null,
    jointDate: "2026-02-01T17:00:00",
    jointBudget: 105,
    jointConfidencePct: 40,
    scatter: [],
    costData: true,
    ...over,
  }) as CostStats;

describe("cost risk", () => {
  it("merges cost settings, clamps escalation and sends the cost part with the enabled rules", () => {
    const c = mergeCostSettings({ indirectPerDay: 500 });
    expect(c.indirectPerDay).toBe(500);
    expect(c.labourScalesWithDuration).toBe(true);
    expect(c.rules[0].category).toBe("labour");
    expect(clampEscalation(80)).toBe(50);
    expect(clampEscalation(-3)).toBe(0);
    const s = mergeSettings(null);
    s.rules = [defaultRule(), { ...defaultRule(), enabled: false }];
    const sent = costConfigToSend(s, c, "2026-03-01");
    expect(sent.name).toBe("Cost risk");
    expect((sent.rules as unknown[]).length).toBe(1);
    expect(sent.target).toBe("2026-03-01T17:00:00");
    expect((sent.cost as { indirectPerDay: number }).indirectPerDay).toBe(500);
  });

  it("tells a cost that did not vary and tones the joint confidence", () => {
    expect(costDidNotVary(stats({}))).toBe(false);
    expect(costDidNotVary(stats({ percentiles: Array(101).fill(100) }))).toBe(true);
    expect(costDidNotVary(stats({ percentiles: Array(101).fill(0), costData: false }))).toBe(false);
    expect([jointTone(49), jointTone(69), jointTone(70)]).toEqual(["bad", "warn", "ok"]);
  });

  it("lays out the S-curve and marks scatter points within date and budget", () => {
    const histogram = [
      { from: 90, to: 100, count: 5, cumulativePct: 25 },
      { from: 100, to: 110, count: 20, cumulativePct: 100 },
    ];
    const chart = costCurveChart(stats({ budget: 130, histogram }));
    expect(chart.series[0].pts).toHaveLength(101);
    expect(chart.series[0].pts[50]).toEqual([100, 50]);
    // the tallest bin reaches 60 % of the percent axis; every bar is as wide as the first bin
    expect(chart.bars[0].pts).toEqual([[90, 15], [100, 60]]);
    expect(chart.bars[0].width).toBe(10);
    expect(chart.markers.map((m) => [m.label, m.x])).toEqual([["Deterministic", 100], ["Budget", 130]]);
    expect(costCurveChart(stats({})).markers.map((m) => m.label)).toEqual(["Deterministic"]);
    const s = scatterPoints(stats({ scatter: [["2026-01-20T00:00:00", 100], ["2026-02-10T00:00:00", 100], ["2026-01-20T00:00:00", 110], ["2026-01-21T00:00:00", null]] }), 100, 50);
    expect(s.points.map((p) => p.within)).toEqual([true, false, false]);
  });
});

describe("cost risk hints from the project's remaining costs", () => {
  const rule = (category: string) => ({ id: "r", category, dist: "triangular" as const, minPct: -5, mlPct: 0, maxPct: 15 });
  const materialsOnly = { remaining: 5000, labourRemaining: 0 };
  const mixed = { remaining: 5000, labourRemaining: 2000 };

  it.each([
    ["labour", materialsOnly, 0, "⚠ This project has no labour cost, so this rule changes nothing."],
    ["nonlabour", materialsOnly, 0, null],
    ["nonlabour", { remaining: 2000, labourRemaining: 2000 }, 0, "⚠ This project has no material / equipment / expense cost, so this rule changes nothing."],
    ["indirect", mixed, 0, "⚠ This project has no indirect cost (enter a cost per day below), so this rule changes nothing."],
    ["indirect", mixed, 100, null],
    ["all", materialsOnly, 0, null],
    ["labour", null, 0, null],
  ])("a %s rule on %o with indirect %d warns %s", (category, costs, indirect, warning) => {
    expect(ruleWarning(rule(category), costs, indirect)).toBe(warning);
  });

  it("turns labour rules into all rules only when the remaining cost is all non-labour", () => {
    const c = mergeCostSettings(null);
    expect(labourRulesToAll(c, materialsOnly)?.rules.map((r) => r.category)).toEqual(["all"]);
    expect(labourRulesToAll(c, mixed)).toBeNull();
    expect(labourRulesToAll(c, { remaining: 0, labourRemaining: 0 })).toBeNull();
    expect(labourRulesToAll(c, null)).toBeNull();
  });

  it("explains a cost that did not vary and offers the matching rule", () => {
    const none = noVariationHelp(materialsOnly);
    expect(none.text).toBe(
      "The cost did not vary in any iteration. Only labour cost follows the simulated durations, and this project’s remaining cost is all materials, equipment and expenses (no labour cost is loaded in P6). Add an uncertainty rule for that cost, an indirect cost per day, or risk cost impacts.",
    );
    expect([none.rule.category, none.rule.dist, none.rule.minPct, none.rule.mlPct, none.rule.maxPct]).toEqual(["nonlabour", "triangular", -5, 0, 15]);
    const some = noVariationHelp(mixed);
    expect(some.text).toContain("remaining cost is not covered by your rules. Add");
    expect(some.rule.category).toBe("all");
    expect(remainingCostLine(mixed)).toBe("Remaining cost in P6: labour 2,000 · materials, equipment and expenses 3,000");
    expect(remainingCostLine(null)).toBeNull();
  });

  it("exports the headline figures, 101 percentiles and the mean of each component in the order received", () => {
    const rows = costCsvRows(
      stats({ confidencePct: 42.5, mean: 101, stdev: 3, meanBreakdown: { labour: 60, nonlabour: 41, indirect: 0, riskEvents: 0, escalation: 0 } }),
    );
    expect(rows.slice(0, 8)).toEqual([
      ["Item", "Value"],
      ["Deterministic cost", 100],
      ["Confidence of deterministic cost %", 42.5],
      ["Mean", 101],
      ["Std dev", 3],
      ["Joint confidence %", 40],
      ["Joint date", "2026-02-01T17:00:00"],
      ["Joint budget", 105],
    ]);
    expect(rows[8]).toEqual(["Cost P0", 90]);
    expect(rows[108]).toEqual(["Cost P100", 110]);
    expect(rows.slice(109).map((r) => r[0])).toEqual(["Mean labour", "Mean nonlabour", "Mean indirect", "Mean riskEvents", "Mean escalation"]);
  });
});
