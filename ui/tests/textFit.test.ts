import { describe, expect, it } from "vitest";
import { dateRuns } from "../src/components/dateRuns";
import { fittedFontSize } from "../src/components/fitText";

describe("dates in running text", () => {
  const dates = (text: string) => dateRuns(text).filter((r) => r.date).map((r) => r.text);

  it("finds each whole date of the page's and the service's forms", () => {
    expect(dates("planned 45.0% at 17-Nov-16")).toEqual(["17-Nov-16"]);
    expect(dates("P50 14-Feb-23 · P90 01-Mar-23")).toEqual(["14-Feb-23", "01-Mar-23"]);
    expect(dates("P6: 05-Mar-26 17:00")).toEqual(["05-Mar-26 17:00"]);
    expect(dates("run at 2026-12-28 10:11:12 and 2026-12-28T08:00")).toEqual(["2026-12-28 10:11:12", "2026-12-28T08:00"]);
    // Codes that only look like dates in part are left alone.
    expect(dates("A12-Nov-16X, 12026-12-28, 3-Nov-16")).toEqual([]);
  });

  it("keeps the text as it is, cut into runs", () => {
    const text = "baseline 17-Nov-16 (+3.0 d)";
    const runs = dateRuns(text);
    expect(runs).toEqual([
      { text: "baseline ", date: false },
      { text: "17-Nov-16", date: true },
      { text: " (+3.0 d)", date: false },
    ]);
    expect(runs.map((r) => r.text).join("")).toBe(text);
    expect(dateRuns("")).toEqual([]);
    expect(dateRuns("28-Oct-26")).toEqual([{ text: "28-Oct-26", date: true }]);
  });
});

describe("a card's value fitted to its width", () => {
  it.each([
    // size, available, needed, fitted
    [24, 125, 150, 20],
    [24, 125, 125, 24],
    [24, 200, 100, 24],
    [24, 100, 301, 7.5],
    [24, 0, 100, 24],
  ])("%d px in %d px of %d px needed: %d px", (size, available, needed, fitted) => {
    expect(fittedFontSize(size, available, needed)).toBe(fitted);
  });
});
