import { describe, expect, it } from "vitest";
import { placeLabel, ticksDecimals, ticksWithin, timeTicks } from "../src/components/axisTicks";
import { counted, plural } from "../src/components/words";
import { formatDate, formatNumber } from "../src/components/format";

const iso = (ms: number) => new Date(ms).toISOString().slice(0, 16);

describe("x axis ticks", () => {
  it.each([
    // a cost range: round millions-and-hundred-thousands, not fifths of the range
    [201_592_180, 202_100_732, [201_600_000, 201_700_000, 201_800_000, 201_900_000, 202_000_000, 202_100_000]],
    // days saved: 0 to 17.3 on whole steps, the last inside
    [0, 17.3, [0, 5, 10, 15]],
    [0, 1, [0, 0.2, 0.4, 0.6, 0.8, 1]],
    [-3, 7, [-2, 0, 2, 4, 6]],
    [5, 5, [5]],
  ])("%d to %d", (lo, hi, want) => {
    expect(ticksWithin(lo, hi)).toEqual(want);
  });

  it("keeps every tick inside the range and labels them with the digits of their step, grouped", () => {
    for (const [lo, hi] of [[0.013, 0.0871], [1234.5, 98765.4], [-1e6, 3.3e6]]) {
      const t = ticksWithin(lo, hi);
      expect(t.length).toBeGreaterThanOrEqual(3);
      expect(t[0]).toBeGreaterThanOrEqual(lo);
      expect(t[t.length - 1]).toBeLessThanOrEqual(hi);
    }
    expect(ticksDecimals([0, 2.5, 5])).toBe(1);
    expect(ticksDecimals([201_600_000, 201_700_000])).toBe(0);
    expect(formatNumber(201_600_000, ticksDecimals([201_600_000, 201_700_000]))).toBe("201,600,000");
    expect(ticksWithin(Number.NaN, 3)).toEqual([]);
  });
});

describe("time axis ticks", () => {
  it.each([
    // a turnaround window of a day and a half: every 6 hours on the clock
    [Date.UTC(2024, 2, 8, 0, 15), Date.UTC(2024, 2, 9, 13, 46), ["2024-03-08T06:00", "2024-03-08T12:00", "2024-03-08T18:00", "2024-03-09T00:00", "2024-03-09T06:00", "2024-03-09T12:00"], true],
    // six weeks: Mondays
    [Date.UTC(2024, 0, 3), Date.UTC(2024, 1, 14), ["2024-01-08T00:00", "2024-01-15T00:00", "2024-01-22T00:00", "2024-01-29T00:00", "2024-02-05T00:00", "2024-02-12T00:00"], false],
    // a year and a half: first days of quarters
    [Date.UTC(2022, 11, 1), Date.UTC(2024, 4, 20), ["2023-01-01T00:00", "2023-04-01T00:00", "2023-07-01T00:00", "2023-10-01T00:00", "2024-01-01T00:00", "2024-04-01T00:00"], false],
    // decades: first days of years five apart
    [Date.UTC(1996, 0, 8), Date.UTC(2040, 0, 8), ["2000-01-01T00:00", "2010-01-01T00:00", "2020-01-01T00:00", "2030-01-01T00:00", "2040-01-01T00:00"], false],
  ])("%s", (from, to, want, withTime) => {
    const t = timeTicks(from, to);
    expect(t.values.map(iso)).toEqual(want);
    expect(t.withTime).toBe(withTime);
  });

  it("steps by whole days for labels of dates only, read as they are in any time zone", () => {
    const from = Date.UTC(2026, 2, 1, 9);
    const to = Date.UTC(2026, 2, 4, 17);
    expect(timeTicks(from, to).withTime).toBe(true);
    const t = timeTicks(from, to, 7, true);
    expect(t.withTime).toBe(false);
    expect(t.values.map((ms) => formatDate(iso(ms)))).toEqual(["02-Mar-26", "03-Mar-26", "04-Mar-26"]);
  });

  it("spans centuries without a tick past the end", () => {
    const t = timeTicks(Date.UTC(1990, 0, 1), Date.UTC(4637, 5, 1));
    expect(t.values.length).toBeGreaterThanOrEqual(3);
    expect(t.values.length).toBeLessThanOrEqual(8);
    expect(t.values[t.values.length - 1]).toBeLessThanOrEqual(Date.UTC(4637, 5, 1));
  });
});

describe("label places", () => {
  it("centres a label that fits and holds the first and the last against the chart's ends", () => {
    expect(placeLabel(300, "10,000", 0, 760)).toEqual({ x: 300, anchor: "middle" });
    expect(placeLabel(760, "202,100,000", 2, 758)).toEqual({ x: 758, anchor: "end" });
    expect(placeLabel(64, "08-Mar-24 06:00", 2, 758)).toEqual({ x: 64, anchor: "middle" });
    expect(placeLabel(30, "08-Mar-24 06:00", 2, 758)).toEqual({ x: 30, anchor: "start" });
    expect(placeLabel(0, "0", 2, 758)).toEqual({ x: 2, anchor: "start" });
  });
});

describe("counted nouns", () => {
  it.each([
    [counted(1, "threat"), "1 threat"],
    [counted(0, "threat"), "0 threats"],
    [counted(2, "opportunity", "opportunities"), "2 opportunities"],
    [counted(1, "opportunity", "opportunities"), "1 opportunity"],
    [counted(12000, "iteration", undefined, "12,000"), "12,000 iterations"],
    [plural(1, "thread"), "thread"],
    [plural(8, "thread"), "threads"],
  ])("%s", (got, want) => {
    expect(got).toBe(want);
  });
});
