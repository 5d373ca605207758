import { describe, expect, it } from "vitest";
import { clipBar, cutTicks, drawnSpan, headerTicks, labelCut, spanTimes, stickyLabelXs, thinTicks } from "../src/shared/timeline";
import type { Tick } from "../src/shared/timeline";

const DAY = 86_400_000;
// Decades of dates and planned finishes centuries away, as a real export carries.
const range = { start: Date.UTC(1995, 11, 25), end: Date.UTC(4637, 6, 30) };

describe("the drawn stretch of a long chart", () => {
  it("covers the view and a step either side, stays put within a step, and keeps its size", () => {
    const chart = 21_000_000;
    for (const scroll of [0, 100, 435, 5_000, 10_500_000, chart - 435]) {
      const s = drawnSpan(scroll, 435, chart);
      expect(s.from).toBeLessThanOrEqual(Math.max(0, scroll - 256));
      expect(s.to).toBeGreaterThanOrEqual(Math.min(chart, scroll + 435 + 256));
      expect(s.to - s.from).toBeLessThanOrEqual(4 * 435 + 1);
    }
    expect(drawnSpan(1_000, 435, chart)).toEqual(drawnSpan(1_300, 435, chart));
    expect(drawnSpan(1_000, 435, chart)).not.toEqual(drawnSpan(1_400, 435, chart));
    // A chart narrower than its view is drawn whole; a scroll past the end stays within the chart.
    expect(drawnSpan(0, 900, 400)).toEqual({ from: 0, to: 400 });
    const past = drawnSpan(5_000, 435, 3_000);
    expect(past.from).toBeLessThanOrEqual(past.to);
    expect(past.to).toBe(3_000);
  });

  it("answers the times it covers", () => {
    expect(spanTimes({ from: 22, to: 44 }, range.start, 22)).toEqual({ start: range.start + DAY, end: range.start + 2 * DAY });
    expect(spanTimes({ from: 8, to: 10 }, range.start, 2, 8)).toEqual({ start: range.start, end: range.start + DAY });
  });
});

describe("header ticks of the drawn stretch", () => {
  it("are the whole range's ticks in the stretch, and few for any range", () => {
    const whole = headerTicks({ start: Date.UTC(2023, 10, 20), end: Date.UTC(2024, 4, 10) }, "Day");
    const within = { start: Date.UTC(2024, 0, 17, 12), end: Date.UTC(2024, 2, 3) };
    const part = headerTicks({ start: Date.UTC(2023, 10, 20), end: Date.UTC(2024, 4, 10) }, "Day", within);
    const inside = (t: Tick) => t.t >= within.start && t.t <= within.end;
    // Below: every day of the stretch and the first of its months; the first day drawn is the 17th.
    expect(part.lower.filter(inside)).toEqual(whole.lower.filter(inside));
    expect(part.lower[0]).toEqual({ t: Date.UTC(2024, 0, 1), text: "Jan" });
    expect(part.lower[1]).toEqual({ t: Date.UTC(2024, 0, 17), text: "17" });
    expect(part.upper.map((t) => t.text)).toEqual(["Jan 2024", "Feb 2024", "Mar 2024"]);
    // Twenty-six centuries at 22 px a day: a 1,740 px stretch holds about 80 labels.
    const late = { start: Date.UTC(3500, 2, 1), end: Date.UTC(3500, 2, 1) + (1_740 / 22) * DAY };
    const day = headerTicks(range, "Day", late);
    expect(day.lower.length + day.upper.length).toBeLessThan(100);
    expect(day.upper[0].text).toBe("Mar 3500");
    expect(headerTicks(range, "Week", { start: range.end + DAY, end: range.end + 2 * DAY })).toEqual({ upper: [], lower: [] });
  });

  it.each([
    ["Week", ["Mar 2026", "Apr 2026"], ["Mar", "2", "9", "16", "23", "30", "Apr", "6"]],
    ["Day", ["Mar 2026", "Apr 2026"], null],
    ["Month", ["2026"], ["Mar", "Apr"]],
    ["Year", ["2026"], ["Q2"]],
  ] as const)("%s names the months above in the fine scales, years otherwise", (scale, upper, lower) => {
    const t = headerTicks({ start: Date.UTC(2026, 2, 1), end: Date.UTC(2026, 3, 10) }, scale);
    expect(t.upper.map((x) => x.text)).toEqual(upper);
    if (lower) expect(t.lower.map((x) => x.text)).toEqual(lower);
  });

  it("keeps every month's name in \"Week\", where a Monday label may crowd the month's first", () => {
    // Monday 30 March 2026 is two days before April: 10 px, less than "30" needs.
    const t = headerTicks({ start: Date.UTC(2026, 0, 1), end: Date.UTC(2026, 11, 31) }, "Week");
    const x = (ms: number) => ((ms - Date.UTC(2026, 0, 1)) / DAY) * 5;
    const upper = thinTicks(t.upper, x, 6.6);
    expect(upper).toHaveLength(12);
    expect(thinTicks(t.lower, x, 5.8).some((k) => k.text === "Apr")).toBe(false);
  });
});

describe("a header too coarse for quarters", () => {
  // Twenty-six centuries fitted into a window: 0.03 px a day, under 3 px a quarter.
  const px = 0.03;
  const x = (t: number) => ((t - range.start) / DAY) * px;
  const whole = headerTicks(range, "Year", range, px);
  it.each([
    ["lower", 5.8, whole.lower],
    ["upper", 6.6, whole.upper],
  ] as const)("counts years on its %s line, every label distinct and all of them kept", (_line, charPx, ticks) => {
    const texts = ticks.map((t) => t.text);
    expect(new Set(texts).size).toBe(texts.length);
    for (const text of texts) expect(text).toMatch(/^\d{4}$/);
    expect(thinTicks(ticks, x, charPx)).toEqual(ticks);
  });
  it("steps by round years wide enough for a label, and by ten of those above", () => {
    expect(whole.lower.slice(0, 3).map((t) => t.text)).toEqual(["1995", "2000", "2005"]);
    expect(whole.upper.slice(0, 3).map((t) => t.text)).toEqual(["1950", "2000", "2050"]);
    expect(whole.lower.length).toBeLessThan(600);
    // The "Year" timescale itself keeps its quarters.
    expect(headerTicks({ start: Date.UTC(2026, 0, 1), end: Date.UTC(2026, 11, 31) }, "Year", undefined, 0.22).lower.map((t) => t.text)).toEqual(["Q1", "Q2", "Q3", "Q4"]);
    // The years of a drawn stretch only, from the step the stretch starts in.
    const part = headerTicks(range, "Year", { start: Date.UTC(3512, 5, 1), end: Date.UTC(3530, 0, 1) }, px);
    expect(part.lower.map((t) => t.text)).toEqual(["3510", "3515", "3520", "3525", "3530"]);
    expect(part.upper.map((t) => t.text)).toEqual(["3500"]);
  });
});

describe("the sticky upper label", () => {
  const ticks = [0, 150, 300].map((t, i) => ({ t, text: ["Jan 2024", "Feb 2024", "Mar 2024"][i] }));
  const x = (t: number) => t;
  it.each([
    [0, [0, 150, 300]],
    [40, [40, 150, 300]],
    // It stays whole at the edge; with less room before the next label than it needs (2 + 8 × 6.6 px
    // and a gap of 6), the next one is not drawn until its month reaches the edge.
    [89, [89, 150, 300]],
    [90, [90, null, 300]],
    [120, [120, null, 300]],
    [150, [0, 150, 300]],
    [160, [0, 160, 300]],
    [400, [0, 150, 400]],
    [-30, [0, 150, 300]],
  ])("with the view's left edge at %d", (left, xs) => {
    expect(stickyLabelXs(ticks, x, left, 6.6)).toEqual(xs);
  });
});

describe("a label drawn whole or not at all", () => {
  // "2015" at 5.8 px a character: 2 + 23.2 px from its tick, and 2 px for a glyph's overhang.
  const year = { t: 0, text: "2015" };
  it.each([
    // Wholly in the view from 100 to 400, or wholly out of it: not cut.
    [100, false],
    [372, false],
    [40, false],
    [400, false],
    // Across the left edge (its tick before it, its text reaching in), or across the right one.
    [99, true],
    [80, true],
    [373, true],
    [399, true],
  ])("a label at %d px", (at, cut) => {
    expect(labelCut(at, year, 5.8, 100, 400)).toBe(cut);
  });
  it("answers the ticks of a line cut by the view", () => {
    const ticks = [0, 90, 200, 390].map((t) => ({ t, text: String(2015 + t) }));
    expect(cutTicks(ticks, (t) => t, 5.8, 100, 400)).toEqual([90, 390]);
  });
});

describe("bars cut to the drawn stretch", () => {
  it.each([
    [10, 50, { x: 10, width: 40 }],
    [10, 10, { x: 10, width: 2 }],
    [-5_000_000, 5_000_000, { x: -4, width: 1_008 }],
    [-100, -5, null],
    [1_010, 2_000, null],
    [-3, 1_500, { x: -3, width: 1_007 }],
  ])("from %d to %d in 1,000 px", (x0, x1, out) => {
    expect(clipBar(x0, x1, 1_000)).toEqual(out);
  });
});
