import { describe, expect, it } from "vitest";
import {
  afterResponse,
  filterRisks,
  impactBand,
  linkActivity,
  linkableActivities,
  matrixCounts,
  newRisk,
  postSchedule,
  probabilityBand,
  rangeTexts,
  registerCards,
  riskCsvRows,
  riskProblem,
  riskRating,
  riskScore,
  withPostSchedule,
} from "../src/shared/risk/riskModel";
import type { Risk } from "../src/shared/risk/riskModel";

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

describe("the risk editor's activity links and after-response impact", () => {
  const known = [
    { code: "A1020", status: "Not Started", kind: "Task" },
    { code: "A1030", status: "Completed", kind: "Task" },
    { code: "M100", status: "Not Started", kind: "FinishMilestone" },
    { code: "M090", status: "Not Started", kind: "StartMilestone" },
    { code: "L1", status: "In Progress", kind: "LevelOfEffort" },
  ];

  it("links a known Activity ID ignoring case, once, and refuses one the project lacks", () => {
    expect(linkActivity([], "  a1020 ", known)).toEqual({ activities: ["a1020"] });
    expect(linkActivity(["A1020"], "A1020", known)).toEqual({ activities: ["A1020"] });
    expect(linkActivity([], "X9", known)).toEqual({ message: 'Activity "X9" is not in this project' });
    expect(linkActivity([], "   ", known)).toEqual({});
    // before the project's activities are known, any text links
    expect(linkActivity([], "X9", null)).toEqual({ activities: ["X9"] });
  });

  it("suggests open activities that are not milestones", () => {
    expect(linkableActivities(known).map((a) => a.code)).toEqual(["A1020", "L1"]);
  });

  it("keeps the before-response impact for blank after-response inputs", () => {
    const before = { min: 2, ml: 8, max: 20 };
    expect(postSchedule(["", "", ""], before)).toBeUndefined();
    expect(postSchedule(["1", "4", "10"], before)).toEqual({ min: 1, ml: 4, max: 10 });
    expect(postSchedule(["", "4", ""], before)).toEqual({ min: 2, ml: 4, max: 20 });
    expect(rangeTexts(undefined)).toEqual(["", "", ""]);
    expect(rangeTexts({ min: 0, ml: 3, max: 5 })).toEqual(["0", "3", "5"]);
  });

  it("saves a risk with blank after-response fields without its own after-response impact", () => {
    const r = risk({ probability: 60, schedule: { min: 5, ml: 12, max: 20 }, post: { probability: null, schedule: { min: 1, ml: 1, max: 1 } } });
    const saved = withPostSchedule(r, ["", "", ""]);
    expect(saved.post).toEqual({ probability: null });
    expect(riskScore(saved, true)).toBe(riskScore(saved));
    expect(withPostSchedule(r, ["0", "1", "2"]).post.schedule).toEqual({ min: 0, ml: 1, max: 2 });
  });
});

