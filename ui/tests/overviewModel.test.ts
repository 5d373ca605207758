import { describe, expect, it } from "vitest";
import { barHeight, curveTicks, markerIndex, monthLabel, scoreTone, varianceText, varianceTone, wbsMatches } from "../src/pages/project-overview/overviewModel";

describe("project overview page logic", () => {
  it("tones the variance and the health score at their edges", () => {
    expect(varianceTone(0.5)).toBe("ok");
    expect(varianceTone(0.6)).toBe("bad");
    expect(varianceTone(null)).toBeUndefined();
    expect([80, 79, 60, 59].map(scoreTone)).toEqual(["ok", "warn", "warn", "bad"]);
    expect(scoreTone(null)).toBeUndefined();
  });

  it("writes variances signed, never as -0", () => {
    expect(varianceText(3.4)).toBe("+3 d");
    expect(varianceText(-2.2)).toBe("-2 d");
    expect(varianceText(-0.3)).toBe("0 d");
    expect(varianceText(0.2, "d")).toBe("0d");
    expect(varianceText(null)).toBe("—");
  });

  it("filters WBS rows on code and name, ignoring case", () => {
    expect(wbsMatches({ code: "CIV", name: "Works" }, "civ")).toBe(true);
    expect(wbsMatches({ code: "E1", name: "Civil works" }, "civ")).toBe(true);
    expect(wbsMatches({ code: "E1", name: "Electrical" }, "civ")).toBe(false);
  });

  it("places the data-date marker only after the first point", () => {
    const dates = ["2024-01-01", "2024-02-01", "2024-03-01"];
    expect(markerIndex(dates, "2024-01-15T08:00:00")).toBe(1);
    expect(markerIndex(dates, "2023-12-01T08:00:00")).toBeNull();
    expect(markerIndex(dates, "2024-03-02T00:00:00")).toBeNull();
    expect(markerIndex(dates, null)).toBeNull();
  });

  it("scales bars and labels months", () => {
    expect(barHeight(0, 10)).toBe(0);
    expect(barHeight(0.001, 10)).toBe(2);
    expect(barHeight(10, 10)).toBe(142);
    expect(monthLabel("2024-03-01")).toBe("Mar-24");
  });

  // The curve's points are the first days of consecutive months.
  const months = (from: string, n: number) =>
    Array.from({ length: n }, (_, i) => {
      const d = new Date(Date.UTC(Number(from.slice(0, 4)), Number(from.slice(5, 7)) - 1 + i, 1));
      return d.toISOString().slice(0, 10);
    });

  it("labels the curve on round calendar steps", () => {
    expect(curveTicks(months("2024-03-01", 17)).map((t) => t.label)).toEqual(["Apr-24", "Jul-24", "Oct-24", "Jan-25", "Apr-25", "Jul-25"]);
    const ticks = curveTicks(months("2024-03-01", 17));
    expect(ticks.map((t) => t.index)).toEqual([1, 4, 7, 10, 13, 16]);
    // 50 years of months: every ten years, on the first of January.
    const long = months("2016-11-01", 600);
    const decades = curveTicks(long);
    expect(decades.map((t) => long[t.index])).toEqual(["2020-01-01", "2030-01-01", "2040-01-01", "2050-01-01", "2060-01-01"]);
    // A few months: each one.
    expect(curveTicks(months("2024-11-01", 3)).map((t) => t.label)).toEqual(["Nov-24", "Dec-24", "Jan-25"]);
    expect(curveTicks(["", "2024-01-01"])).toEqual([]);
  });
});
