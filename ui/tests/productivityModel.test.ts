import { describe, expect, it } from "vitest";
import {
  allValid,
  effectText,
  factorFromInsight,
  newFactor,
  productivityCsv,
  scenarioDescription,
} from "../src/pages/productivity-simulator/productivityModel";
import type { ProductivityReply } from "../src/pages/productivity-simulator/productivityModel";
import type { ScenarioResult } from "../src/engine/scenarioTypes";

describe("productivity simulator", () => {
  it("words the duration effect of a factor", () => {
    expect(effectText(85)).toBe("+18% duration");
    expect(effectText(125)).toBe("\u221220% duration");
    expect(effectText(100)).toBe("as planned");
  });

  it("holds the run back while an enabled factor is invalid", () => {
    const f = newFactor();
    expect(f).toMatchObject({ label: "All open work", factorPct: 90, enabled: true, scope: { kind: "all" } });
    expect(allValid([f])).toBe(true);
    expect(allValid([{ ...f, factorPct: 0 }])).toBe(false);
    expect(allValid([{ ...f, factorPct: 0, enabled: false }])).toBe(true);
    expect(allValid([{ ...f, scope: { kind: "resource", resourceId: null } }])).toBe(false);
  });

  it("turns an observed group into a factor at its whole percent", () => {
    const f = factorFromInsight({ group: "Resource", label: "LAB Labour", scope: { kind: "resource", resourceId: 5 }, observed: { completed: 4, factorPct: 83.6 } });
    expect(f).toMatchObject({ label: "LAB Labour", factorPct: 84, enabled: true, scope: { kind: "resource", resourceId: 5 } });
  });

  it("describes the enabled factors and writes the CSV", () => {
    const a = { ...newFactor(), label: "Civil", factorPct: 80 };
    const b = { ...newFactor(), label: "Off", enabled: false };
    expect(scenarioDescription([a, b, { ...a, label: "MEP", factorPct: 110 }])).toBe("Civil: 80%; MEP: 110%");
    const reply: ProductivityReply = {
      groups: [{ id: a.id, label: "Civil", factorPct: 80, activities: 2, remainingDaysBefore: 10, remainingDaysAfter: 12.5, labourCostBefore: 1000, labourCostAfter: 1250, observed: null }],
      labourCostBefore: 1000,
      labourCostAfter: 1250,
      costData: true,
      edits: [],
      result: { baseFinish: "2025-03-14T17:00:00", scenarioFinish: "2025-03-19T12:00:00", milestones: [{ code: "M1", name: "Done", base: "2025-03-14T17:00:00", scenario: "2025-03-19T12:00:00", deltaDays: 4.79, baseFloatDays: 0, scenarioFloatDays: 0 }] } as unknown as ScenarioResult,
    };
    const rows = productivityCsv(reply);
    expect(rows[1]).toEqual(["Civil", 80, 2, 10, 12.5, 1000, 1250, null, null]);
    expect(rows[2]).toEqual(["Project finish", null, null, "2025-03-14T17:00:00", "2025-03-19T12:00:00", null, null, null, null]);
    expect(rows[3][0]).toBe("M1 Done");
  });
});
