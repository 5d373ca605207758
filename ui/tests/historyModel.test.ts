import { describe, expect, it } from "vitest";
import { agreementShare, runProjectText, runResultText, verdictTone } from "../src/pages/history/historyModel";
import type { RunRecord } from "../src/pages/history/historyModel";
import type { DatasetRecord } from "../src/app/types";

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
      "pre-mitigation · P80 2026-03-04 · 2000 iterations",
    );
    expect(runResultText(run({ runType: "scenario" }))).toBe("");
  });
});
