import { describe, expect, it } from "vitest";
import { afterResponse, filterRisks, impactBand, matrixCounts, newRisk, probabilityBand, registerCards, riskCsvRows, riskProblem, riskRating, riskScore } from "../src/pages/risk/riskModel";
import type { Risk } from "../src/pages/risk/riskModel";

const risk = (over: Partial<Risk>): Risk => ({ ...newRisk(), title: "r", ...over });

describe("risk ratings", () => {
  it("bands probability and impact at their edges", () => {
    const cases: [number, number][] = [[10, 1], [10.5, 2], [30, 2], [50, 3], [70, 4], [71, 5]];
    for (const [p, band] of cases) expect(probabilityBand(p)).toBe(band);
    expect(impactBand(40)).toBe(4);
    expect(impactBand(-8)).toBe(2);
    expect(impactBand(41)).toBe(5);
    expect(riskRating(15)).toBe("High");
    expect(riskRating(6)).toBe("Medium");
    expect(riskRating(5)).toBe("Low");
  });

  it("takes after-response values where given, else the risk's own", () => {
    const r = risk({ probability: 60, schedule: { min: 5, ml: 25, max: 40 } });
    expect(riskScore(r)).toBe(16);
    expect(riskScore(r, true)).toBe(16);
    const mitigated = { ...r, post: { probability: 10, schedule: { min: 1, ml: 2, max: 3 } } };
    expect(afterResponse(mitigated).probability).toBe(10);
    expect(riskScore(mitigated, true)).toBe(1);
    expect(riskScore({ ...r, post: { probability: null } }, true)).toBe(16);
  });

  it("sums cards over open risks, opportunities negative", () => {
    const risks = [
      risk({ probability: 80, schedule: { min: 10, ml: 50, max: 60 }, activities: ["A1"] }),
      risk({ kind: "opportunity", probability: 50, schedule: { min: 4, ml: 8, max: 10 } }),
      risk({ status: "Closed", probability: 90, schedule: { min: 1, ml: 90, max: 100 } }),
    ];
    const c = registerCards(risks);
    expect(c.open).toBe(2);
    expect(c.opportunities).toBe(1);
    expect(c.high).toBe(1);
    expect(c.weighted).toBeCloseTo(0.8 * 50 - 0.5 * 8);
    expect(c.unlinked).toBe(1);
    const cells = matrixCounts(risks, false);
    expect(cells[5][5]).toBe(1);
    expect(cells[3][2]).toBe(1);
    expect(cells.flat().reduce((a, b) => a + b, 0)).toBe(2);
    expect(riskCsvRows(risks)).toHaveLength(4);  // the closed risk too
  });

  it("checks a risk before saving and filters the table", () => {
    expect(riskProblem(risk({ title: "  " }))).toBe("Give the risk a title.");
    expect(riskProblem(risk({ schedule: { min: 3, ml: 2, max: 4 } }))).toBe("Schedule impact must satisfy min ≤ most likely ≤ max.");
    expect(riskProblem(risk({ schedule: { min: 1, ml: 2, max: 4 } }))).toMatch(/^Link the risk to at least one activity/);
    expect(riskProblem(risk({}))).toBeNull();  // max impact 0 needs no activity
    const risks = [risk({ code: "R-001", title: "Crane", activities: ["A1020"] }), risk({ code: "R-002", title: "Rain", status: "Closed" })];
    expect(filterRisks(risks, " a1020 ", "active")).toHaveLength(1);
    expect(filterRisks(risks, "", "active")).toHaveLength(1);
    expect(filterRisks(risks, "", "All")).toHaveLength(2);
    expect(filterRisks(risks, "", "Closed")[0].code).toBe("R-002");
  });
});
