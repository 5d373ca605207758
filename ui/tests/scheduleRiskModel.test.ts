import { describe, expect, it } from "vitest";
import { beforeAfterConfig, scheduleRiskCsvRows, sideBySideRows, tickedAfterList, toggleTick, topRiskDriver } from "../src/pages/schedule-risk/scheduleRiskModel";
import type { McRunRecord } from "../src/pages/schedule-risk/scheduleRiskModel";
import type { McResult } from "../src/shared/simulation/mcModel";

const result = (p80: string, milestones: { code: string; p80: string }[] = []) =>
  ({
    finish: { percentiles: Array.from({ length: 101 }, (_, i) => (i === 80 ? p80 : "2026-01-01T00:00:00")) },
    milestones: milestones.map((m) => ({ ...m, name: m.code })),
    risks: [],
  }) as unknown as McResult;

describe("schedule risk", () => {
  it("ticks at most four runs and keeps or links them when the list arrives", () => {
    let t: number[] = [];
    for (const id of [1, 2, 3, 4, 5]) t = toggleTick(t, id);
    expect(t).toEqual([1, 2, 3, 4]);
    expect(toggleTick(t, 2)).toEqual([1, 3, 4]);
    const runs = [{ id: 12 }, { id: 9 }] as McRunRecord[];
    expect(tickedAfterList(runs, [9], 12)).toEqual([12]);
    expect(tickedAfterList(runs, [9, 4], null)).toEqual([9]);
    expect(tickedAfterList(runs, [], null)).toEqual([12]);
  });

  it("runs before and after response with one seed, the saved one first", () => {
    const a = beforeAfterConfig({ seed: 5, target: "2026-02-01", useRegister: false }, false, 77);
    const b = beforeAfterConfig({ seed: 5, target: "2026-02-01" }, true, 77);
    expect([a.seed, b.seed]).toEqual([5, 5]);
    expect(a.useRegister).toBe(true);
    expect([a.mitigated, b.mitigated]).toEqual([false, true]);
    expect(a.target).toBe("2026-02-01T17:00:00");
    expect(beforeAfterConfig(null, false, 77).seed).toBe(77);
  });

  it("lines up percentiles and milestone P80s against the reference", () => {
    const rows = sideBySideRows([
      result("2026-03-10T00:00:00", [{ code: "M1", p80: "2026-03-01T00:00:00" }]),
      result("2026-03-08T00:00:00", [{ code: "M1", p80: "2026-03-02T00:00:00" }]),
    ]);
    expect(rows.map((r) => r.label)).toEqual(["P10", "P50", "P80", "P90", "M1 P80 M1"]);
    expect(rows[2].cells[1].delta).toBe(-2);
    expect(rows[4].cells[1].delta).toBe(1);
    expect(rows[4].cells[0].delta).toBeNull();
    expect(topRiskDriver(result("2026-01-01T00:00:00"))).toBeNull();
  });
});

describe("schedule risk export", () => {
  const full = (id: number, det: string, p80: string, milestones: { code: string; name: string; p80: string }[]) => ({
    id,
    run: { id, createdAt: "", iterations: 1000, summary: { label: `Run ${id}` } },
    result: {
      deterministicFinish: det,
      deterministicConfidencePct: 37.25,
      finish: { percentiles: Array.from({ length: 101 }, (_, i) => (i === 80 ? p80 : `2026-03-${String(1 + (i % 28)).padStart(2, "0")}T17:00:00`)) },
      milestones,
    } as unknown as McResult,
  });

  it("has a column per loaded run and the reference's milestones, empty where a run lacks one", () => {
    const rows = scheduleRiskCsvRows([
      full(12, "2026-03-10T17:00:00", "2026-03-14T05:00:00", [{ code: "M1", name: "Handover", p80: "2026-03-12T17:00:00" }]),
      full(9, "2026-03-10T17:00:00", "2026-03-13T17:00:00", []),
    ]);
    expect(rows[0]).toEqual(["Metric", "#12 Run 12", "#9 Run 9"]);
    expect(rows.map((r) => r[0])).toEqual([
      "Metric", "Deterministic finish", "Confidence of deterministic",
      "P10", "P20", "P30", "P40", "P50", "P60", "P70", "P80", "P90", "P95",
      "Contingency to P80 (days)", "M1 Handover P80",
    ]);
    expect(rows[2]).toEqual(["Confidence of deterministic", 37.3, 37.3]);
    expect(rows[10]).toEqual(["P80", "2026-03-14T05:00:00", "2026-03-13T17:00:00"]);
    expect(rows[13]).toEqual(["Contingency to P80 (days)", 3.5, 3]);
    expect(rows[14]).toEqual(["M1 Handover P80", "2026-03-12T17:00:00", null]);
  });

  it("sends only the enabled rules before and after response", () => {
    const saved = { rules: [{ id: "a", enabled: true }, { id: "b", enabled: false }, { id: "c" }] };
    expect((beforeAfterConfig(saved, false, 1).rules as { id: string }[]).map((r) => r.id)).toEqual(["a", "c"]);
  });
});
