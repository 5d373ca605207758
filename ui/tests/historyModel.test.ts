import { describe, expect, it } from "vitest";
import { agreementShare, runProjectText, runResultText, verdictTone } from "../src/pages/simulation-history/historyModel";
import type { RunRecord } from "../src/pages/simulation-history/historyModel";
import type { DatasetRecord } from "../src/state/types";

const run = (over: Partial<RunRecord>): RunRecord =>
  ({ id: 1, runType: "monte-carlo", createdAt: "", user: null, datasetId: 3, projectId: 7, engineVersion: "", elapsedMs: 1, summary: null, ...over }) as RunRecord;

describe("simulation history", () => {
  it("shares agreement, 100 when nothing was compared", () => {
    expect(agreementShare({ compared: 0, exact: 0, within1h: 0, within1d: 0 })).toBe(100);
    expect(agreementShare({ compared: 4, exact: 1, within1h: 2, within1d: 3 }, "within1d")).toBe(75);
    expect(verdictTone("pass")).toBe("ok");
    expect(verdictTone("inconclusive")).toBe("warn");
    expect(verdictTone("fail")).toBe("bad");
  });

  it("names the project and the result of each run", () => {
    const datasets = [{ id: 3, name: "takt.xer", projects: [{ projectId: 7, shortName: "TAKT" }] }] as unknown as DatasetRecord[];
    expect(runProjectText(run({}), datasets)).toBe("TAKT (takt.xer)");
    expect(runProjectText(run({ datasetId: 9 }), datasets)).toBe("9/7");
    expect(runResultText(run({ runType: "cpm-reconciliation", summary: { verdict: "pass", earlyFinishExactPct: 98.25 } }))).toBe(
      "pass · EF exact 98.3%",
    );
    expect(runResultText(run({ summary: { label: "pre-mitigation", p80: "2026-03-04T17:00:00", iterations: 2000 } }))).toBe(
      "pre-mitigation · P80 04-Mar-26 · 2000 iterations",
    );
    expect(runResultText(run({ summary: { p80: "2026-03-04T17:00:00", iterations: 1 } }))).toBe("P80 04-Mar-26 · 1 iteration");
    expect(runResultText(run({ summary: { p80: "2026-03-04T17:00:00" } }))).toBe("P80 04-Mar-26");
    expect(runResultText(run({ runType: "scenario" }))).toBe("");
  });
});

describe("planner run results", () => {
  const run = (runType: string, summary: Record<string, unknown> | null) =>
    ({ id: 1, runType, createdAt: "", user: null, datasetId: 1, projectId: 1, engineVersion: "", elapsedMs: 1, summary }) as const;
  it.each([
    ["compression", { finish: "2026-05-01T17:00:00", target: "2026-05-01T17:00:00", daysSaved: 12.5, met: true, directCost: 45000, netCost: 40000, steps: 9 },
      "target met · 12.5 d saved · finish 01-May-26 · direct cost 45,000 · 9 steps"],
    ["levelling", { finish: "2026-06-10T17:00:00", deltaDays: 4, delayed: 7, unresolved: 0, withinFloat: false }, "finish 10-Jun-26 · +4.0 d · 7 delayed"],
    ["recovery", { target: "2026-05-01T17:00:00", daysNeeded: 10, strategies: 4, met: 2, best: "Crash critical", bestCost: 1200, bestFinish: "2026-04-30T17:00:00" },
      "2 of 4 plans meet 01-May-26 · best: Crash critical · finish 30-Apr-26 · cost 1,200"],
    ["turnaround", { planFinish: "2026-03-20T06:00:00", planHours: 312, windowHours: null, p80: null, onTimePct: null, shift: "2 × 12 h" },
      "plan finish 20-Mar-26 06:00 · 312.0 h · 2 × 12 h"],
    ["levelling", null, ""],
  ])("%s reads its summary", (type, summary, want) => {
    expect(runResultText(run(type, summary))).toBe(want);
  });
});
