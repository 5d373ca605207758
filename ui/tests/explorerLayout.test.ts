import { describe, expect, it } from "vitest";
import { bandOf, bandWindow, clampSplit, defaultSplit, fitColumnWidths, thinTicks } from "../src/pages/schedule-explorer/explorerLayout";
import { chartRange, headerTicks, pixelsPerDay, xOf } from "../src/pages/schedule-explorer/explorerModel";
import type { ViewActivity } from "../src/engine/explorerTypes";

const act = (id: number, over: Partial<ViewActivity> = {}): ViewActivity => ({
  id, code: `A${id}`, name: `Activity ${id}`, kind: "Task", status: "NotStarted", critical: false, wbsId: null,
  start: "2026-03-02T08:00:00", finish: "2026-03-06T17:00:00", actualStart: null, actualFinish: null, baselineStart: null,
  baselineFinish: null, originalDurationDays: 5, remainingDurationDays: 5, totalFloatDays: 0, percentComplete: 0, ...over,
});

describe("header labels", () => {
  // Every scale over a span of decades: no kept label may reach into the next one.
  const acts = [act(1, { start: "1998-01-05T08:00:00", finish: "1998-02-01T17:00:00" }), act(2, { start: "2041-06-01T08:00:00", finish: "2043-12-19T17:00:00" })];
  const range = chartRange(acts, false);
  it.each(["Fit", "Day", "Week", "Month", "Quarter", "Year"] as const)("%s keeps labels apart", (scale) => {
    const { px, label } = pixelsPerDay(scale, 900, 0, range);
    const ticks = headerTicks(range, label);
    const x = (t: number) => xOf(t, range, px);
    for (const [line, charPx] of [[ticks.upper, 6.6], [ticks.lower, 5.8]] as const) {
      const kept = thinTicks(line, x, charPx);
      expect(kept.length).toBeGreaterThan(0);
      for (let i = 1; i < kept.length; i++) expect(x(kept[i].t)).toBeGreaterThanOrEqual(x(kept[i - 1].t) + 2 + kept[i - 1].text.length * charPx);
    }
  });

  it("keeps every label that fits", () => {
    const ticks = [0, 10, 20, 100].map((t) => ({ t, text: "ab" }));
    expect(thinTicks(ticks, (t) => t, 3).map((t) => t.t)).toEqual([0, 20, 100]);
  });
});

describe("column widths", () => {
  it("fit the usual content and the heading, and cap a rare long text", () => {
    const many = Array.from({ length: 200 }, (_, i) =>
      act(i, { code: i === 0 ? "X".repeat(80) : `EC-${1000 + i}`, originalDurationDays: 683720.5, actualStart: "2026-03-02T08:00:00" }),
    );
    const w = fitColumnWidths(many);
    expect(w.code).toBeLessThan(240);
    expect(w.code).toBeGreaterThanOrEqual(7 * 6.8);
    expect(w.od).toBeGreaterThanOrEqual(Math.ceil("683,720.5".length * 6.8));
    expect(w.start).toBeGreaterThanOrEqual(Math.ceil("02-Mar-26 A".length * 6.8));
    expect(w.pct).toBeGreaterThanOrEqual(Math.ceil(1 * 7.4));
    const empty = fitColumnWidths([]);
    expect(empty.od).toBeGreaterThanOrEqual(Math.ceil("Orig Dur".length * 7.4));
  });
});

describe("split and row band", () => {
  it("leaves the chart its share at the smallest window", () => {
    // 1100 px window less the menu and the page's padding.
    expect(defaultSplit(800, 900)).toBe(360);
    expect(defaultSplit(1500, 600)).toBe(600);
    expect([clampSplit(50, 800, 900), clampSplit(790, 800, 900), clampSplit(500, 800, 300)]).toEqual([120, 640, 300]);
  });

  it("draws again only when the band changes, and covers the view", () => {
    expect([bandOf(0), bandOf(191), bandOf(192), bandOf(-5)]).toEqual([0, 0, 1, 0]);
    const w = bandWindow(bandOf(24 * 1500), 600, 4000);
    expect(w.first).toBeLessThanOrEqual(1500);
    expect(w.last).toBeGreaterThanOrEqual(1500 + 25);
    expect(w.last - w.first).toBeLessThan(100);
    expect(bandWindow(500, 600, 4000).last).toBe(4000);
  });
});
