import { describe, expect, it } from "vitest";
import {
  histogram,
  histogramGrid,
  histogramTicks,
  levelConfig,
  limitInForce,
  limitsToSend,
  loadingCsv,
  protectedCodes,
  scenarioName,
} from "../src/pages/resource-optimization/resourceModel";
import type { ResourceLoading, ResourceProfile } from "../src/pages/resource-optimization/resourceModel";

const crew: ResourceProfile = {
  id: 7,
  code: "CREW",
  name: "Crew",
  kind: "RT_Labor",
  activities: 2,
  remainingUnits: 80,
  p6LimitPerDay: 16,
  limitPerDay: 16,
  peakPerDay: 24,
  peakDate: "2025-03-03",
  overloadedDays: 2,
  excessUnits: 16,
  demand: [60, 20],
  capacity: [80, null],
};

describe("resource optimisation", () => {
  it("sends only limits that read as numbers above zero", () => {
    expect(limitsToSend({ 1: "6", 2: "0", 3: "-2", 4: "abc", 5: "", 6: " 2.5 " })).toEqual({ 1: 6, 6: 2.5 });
  });

  it("splits the never-move text and builds the levelling configuration", () => {
    expect(protectedCodes(" A1000, A1010;A1020  ,, ")).toEqual(["A1000", "A1010", "A1020"]);
    expect(levelConfig({ 7: "8" }, new Set([9, 7]), true, "A1", null)).toEqual({
      limits: { 7: 8 },
      resources: [7, 9],
      withinFloat: true,
      protected: ["A1"],
    });
    expect(levelConfig({}, new Set(), false, "", 4).scenarioId).toBe(4);
    expect(scenarioName(true)).toBe("Smoothed resources");
    expect(scenarioName(false)).toBe("Levelled resources");
  });

  it("takes the user's limit over the service's and none without either", () => {
    expect(limitInForce(crew, { 7: 10 })).toBe(10);
    expect(limitInForce(crew, {})).toBe(16);
    expect(limitInForce({ ...crew, limitPerDay: null }, {})).toBeNull();
  });

  it("draws a capacity line only when some capacity is known", () => {
    const h = histogram(crew, { ...crew, demand: [40, 40] });
    expect(h.bars.map((b) => b.height)).toEqual([60, 20]);
    expect(h.capacity).toEqual([
      [0.5, 80],
      [1.5, 0],
    ]);
    expect(h.after).toEqual([
      [0.5, 40],
      [1.5, 40],
    ]);
    expect(h.max).toBe(80);
    expect(histogram({ ...crew, capacity: [null, null] }, null).capacity).toBeNull();
    // the y grid: round steps from 0 to the first round value at or above the peak
    expect(histogramGrid(80)).toEqual([0, 20, 40, 60, 80]);
    expect(histogramGrid(86705)).toEqual([0, 25000, 50000, 75000, 100000]);
    expect(histogramGrid(0)).toEqual([0, 0.25, 0.5, 0.75, 1]);
  });

  it("labels the weeks on round calendar steps", () => {
    const weeks = (from: string, n: number) => Array.from({ length: n }, (_, i) => new Date(Date.parse(`${from}T00:00:00Z`) + i * 7 * 86_400_000).toISOString().slice(0, 19));
    // 245 weeks from a Monday: each first of January, at its place in weeks.
    const ticks = histogramTicks(weeks("2024-01-01", 245));
    expect(ticks.map((t) => t.date.slice(0, 10))).toEqual(["2024-01-01", "2025-01-01", "2026-01-01", "2027-01-01", "2028-01-01"]);
    expect(ticks[1].x).toBeCloseTo(366 / 7, 6);
    // Ten weeks: every other Monday.
    expect(histogramTicks(weeks("2024-01-03", 10)).map((t) => t.date.slice(0, 10))).toEqual(["2024-01-08", "2024-01-22", "2024-02-05", "2024-02-19", "2024-03-04"]);
    expect(histogramTicks([])).toEqual([]);
  });

  it("writes one CSV row per resource and week", () => {
    const loading: ResourceLoading = { dataDate: "2025-03-03T08:00:00", finish: null, periods: ["2025-03-03", "2025-03-10"], resources: [crew] };
    const rows = loadingCsv(loading, null);
    expect(rows[0]).toEqual(["Resource", "Name", "Week", "Demand", "Capacity"]);
    expect(rows.slice(1)).toEqual([
      ["CREW", "Crew", "2025-03-03", 60, 80],
      ["CREW", "Crew", "2025-03-10", 20, null],
    ]);
  });
});
