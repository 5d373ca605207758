import { describe, expect, it } from "vitest";
import { clampEscalation, costConfigToSend, costCurve, costDidNotVary, jointTone, mergeCostSettings, scatterPoints } from "../src/pages/costrisk/costRiskModel";
import type { CostStats } from "../src/pages/costrisk/costRiskModel";
import { defaultRule, mergeSettings } from "../src/pages/montecarlo/mcModel";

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
    const curve = costCurve(stats({ budget: 130 }), 100, 50);
    expect(curve.lo).toBe(90);
    expect(curve.hi).toBe(130);
    expect(curve.points.split(" ")).toHaveLength(101);
    const s = scatterPoints(stats({ scatter: [["2026-01-20T00:00:00", 100], ["2026-02-10T00:00:00", 100], ["2026-01-20T00:00:00", 110], ["2026-01-21T00:00:00", null]] }), 100, 50);
    expect(s.points.map((p) => p.within)).toEqual([true, false, false]);
  });
});
