import { describe, expect, it } from "vitest";
import {
  THRESHOLD_ROWS,
  checkValueText,
  checksByCategory,
  criticalPathTestCard,
  defaultThresholds,
  drillLimitLine,
  drillRows,
  firstFailedCheck,
  healthCsvRows,
  scoreTone,
  thresholdEntry,
} from "../src/pages/schedule-health/healthModel";
import type { FlaggedActivity, HealthCheck, HealthReport } from "../src/pages/schedule-health/healthModel";
import { toCsv } from "../src/components/csv";

function check(id: string, part: Partial<HealthCheck> = {}): HealthCheck {
  return {
    id, dcma: null, category: "Logic", name: id, description: "", value: 0, unit: "%", threshold: "= 0",
    passed: true, flagged: 0, population: 0, note: null, activityIds: [], details: {}, ...part,
  };
}

function activity(id: number, part: Partial<FlaggedActivity> = {}): FlaggedActivity {
  return {
    id, code: `A${id}`, name: `Activity ${id}`, kind: "Task", status: "NotStarted", wbs: "W.1 Civil",
    start: "2024-03-04T08:00:00", finish: "2024-03-05T16:00:00", originalDurationDays: 2, totalFloatDays: null, ...part,
  };
}

function report(checks: HealthCheck[], activities: FlaggedActivity[] = []): HealthReport {
  return {
    score: 50, checksPassed: 1, checksApplicable: 2, checks, basis: "b", thresholds: defaultThresholds(),
    activities: Object.fromEntries(activities.map((a) => [String(a.id), a])), criticalPathTest: null,
    dataDate: "2024-03-04T08:00:00", population: 10,
  };
}

describe("thresholds", () => {
  it("resets to exactly the DCMA defaults, resources not scored", () => {
    expect(defaultThresholds()).toEqual({
      logicPct: 5, leadsMax: 0, lagsPct: 5, fsPct: 90, longLagDays: 22, hardConstraintsPct: 5, highFloatDays: 44,
      highFloatPct: 5, highDurationDays: 44, highDurationPct: 5, missedPct: 5, cpliMin: 0.95, beiMin: 0.95,
      criticalPathTestDelayDays: 30, resourcesScored: false,
    });
    expect(THRESHOLD_ROWS.map((r) => r.label)[0]).toBe("Missing logic");
    expect(THRESHOLD_ROWS).toHaveLength(14);
  });
  it("takes a typed entry as a number, an emptied field as 0", () => {
    for (const [text, n] of [["7.5", 7.5], ["", 0], ["  ", 0], ["abc", 0], ["-2", -2]] as const) expect(thresholdEntry(text)).toBe(n);
  });
});

describe("checks table", () => {
  it("groups by the fixed category order", () => {
    const groups = checksByCategory([
      check("resources", { category: "Resources" }),
      check("cpli", { category: "Critical path" }),
      check("logic"),
      check("bei", { category: "Progress & performance" }),
    ]);
    expect(groups.map((g) => g.category)).toEqual(["Logic", "Critical path", "Progress & performance", "Resources"]);
  });
  it("formats values by their unit", () => {
    const cases: [number | null, string, string][] = [
      [null, "%", "—"], [0.8333, "ratio", "0.83"], [20, "days", "20.0d"], [37.5, "% of relationships", "37.5%"], [3, "", "3.0"],
    ];
    for (const [value, unit, text] of cases) expect(checkValueText({ value, unit })).toBe(text);
  });
  it("selects the first failed check that flags activities", () => {
    const r = report([check("a", { passed: false }), check("b", { passed: true, activityIds: [1] }), check("c", { passed: false, activityIds: [2] })]);
    expect(firstFailedCheck(r)).toBe("c");
    expect(firstFailedCheck(report([check("a")]))).toBeNull();
  });
  it("colours the score and words the critical path test", () => {
    expect([scoreTone(80), scoreTone(79.9), scoreTone(60), scoreTone(59), scoreTone(null)]).toEqual(["ok", "warn", "warn", "bad", undefined]);
    expect(criticalPathTestCard(null)).toEqual({ value: "n/a", sub: "no incomplete longest-path activity", tone: undefined });
    const done = { activityId: 1, activityCode: "A1", delayDays: 30, finishBefore: null, finishAfter: null, slipDays: 20, passed: false, engineVerdict: "pass", engineNote: null };
    expect(criticalPathTestCard(done)).toEqual({ value: "Fail", sub: "A1 +30d → finish +20.0d", tone: "bad" });
  });
});

describe("drill-through and CSV", () => {
  it("filters on code, name and WBS and caps the list at 1,500", () => {
    const many = Array.from({ length: 1501 }, (_, i) => activity(i + 1));
    const c = check("logic", { passed: false, activityIds: many.map((a) => a.id).concat([99999]), flagged: 1502 });
    const r = report([c], many);
    expect(drillRows(r, c, "")).toHaveLength(1501);  // an id without an entry is skipped
    expect(drillRows(r, c, "  ACTIVITY 150 ").map((a) => a.id)).toEqual([150, 1500, 1501]);
    expect(drillRows(r, c, "civil")).toHaveLength(1501);
    expect(drillLimitLine(1501)).toBe("Showing 1,500 of 1,501 — use the filter, Schedule Explorer or Export CSV for the full list.");
  });
  it("writes the report with every flagged activity", () => {
    const c = check("logic", { dcma: 1, name: "Missing logic", value: 12.5, passed: false, flagged: 2, population: 16, activityIds: [2, 10], details: { "2": "no successor", "10": "no predecessor" } });
    const text = toCsv(healthCsvRows(report([c, check("dangling-start", { passed: null })], [activity(2, { totalFloatDays: 1.25 }), activity(10)]), { shortName: "TP", name: "Plant" }));
    const lines = text.split("\r\n");
    expect(lines[0]).toBe("\uFEFFNorvo Schedule Health Analyzer");
    expect(lines.slice(1, 4)).toEqual(["Project,TP,Plant", "Data date,2024-03-04T08:00:00", "Score,50,1/2 checks passed"]);
    // The shared formula guard writes the threshold "= 0" with a leading apostrophe.
    expect(lines[6]).toBe("1,Logic,Missing logic,12.5,%,'= 0,Fail,2,16,");
    expect(lines[7]).toBe(",Logic,dangling-start,0,%,'= 0,n/a,0,0,");
    expect(lines.slice(10)).toEqual([
      "Missing logic,A2,Activity 2,W.1 Civil,NotStarted,2024-03-04T08:00,2024-03-05T16:00,2.0,1.3,no successor",
      "Missing logic,A10,Activity 10,W.1 Civil,NotStarted,2024-03-04T08:00,2024-03-05T16:00,2.0,,no predecessor",
    ]);
  });
});
