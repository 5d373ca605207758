import { describe, expect, it } from "vitest";
import { DAY_MS, deltaTone, formatDate, formatDays, formatNumber, formatPct, formatSigned, parseDate } from "../src/components/format";

describe("formatDate", () => {
  it.each([
    ["2026-03-05T17:00:00", false, "05-Mar-26"],
    ["2026-03-05T17:00:00", true, "05-Mar-26 17:00"],
    ["2026-03-05 08:30:59", true, "05-Mar-26 08:30"],
    ["2026-03-05", true, "05-Mar-26 00:00"],
    ["1999-12-31T23:59:00", true, "31-Dec-99 23:59"],
    ["2024-02-29T00:00:00", false, "29-Feb-24"],
    ["", false, "—"],
    [null, false, "—"],
    [undefined, true, "—"],
    ["05/03/2026", false, "—"],
    ["2026-02-30", false, "—"],
    ["soon", false, "—"],
  ])("%s (time %s) gives %s", (text, withTime, expected) => {
    expect(formatDate(text as string | null, withTime)).toBe(expected);
  });

  it("shows the same wall-clock text in any time zone", () => {
    // The suite runs under two TZ settings (scripts/test-ui); the text must not move with them, also
    // around the midnight and daylight-saving changes of common zones.
    for (const text of ["2026-03-29T00:30:00", "2026-03-08T02:30:00", "2026-11-01T01:30:00", "2026-01-01T00:00:00"]) {
      const [date, time] = text.split("T");
      const [y, m, d] = date.split("-");
      const month = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"][Number(m) - 1];
      expect(formatDate(text, true)).toBe(`${d}-${month}-${y.slice(2)} ${time.slice(0, 5)}`);
    }
  });

  it("parses to UTC fields", () => {
    expect(parseDate("2026-03-05T17:00:00")?.getTime()).toBe(Date.UTC(2026, 2, 5, 17, 0));
    expect(parseDate("2026-03-06")!.getTime() - parseDate("2026-03-05")!.getTime()).toBe(DAY_MS);
  });
});

describe("number formatters", () => {
  it.each([
    [formatNumber(1234567), "1,234,567"],
    [formatNumber(1234.5, 2), "1,234.50"],
    [formatNumber(null), "—"],
    [formatNumber(Number.NaN), "—"],
    [formatPct(12.345), "12.3%"],
    [formatPct(null), "—"],
    [formatDays(120.4), "120d"],
    [formatDays(-150.6), "-151d"],
    [formatDays(12.44), "12.4d"],
    [formatDays(null), "—"],
    [formatSigned(0), "0.0"],
    [formatSigned(2.25), "+2.3"],
    [formatSigned(-2), "-2.0"],
    [formatSigned(null), "—"],
  ])("gives %s", (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it("colours changes: none below 0.01, bad for more, ok for less", () => {
    expect(deltaTone(0.005)).toBeUndefined();
    expect(deltaTone(null)).toBeUndefined();
    expect(deltaTone(-0.005)).toBeUndefined();
    expect(deltaTone(3)).toBe("var(--bad)");
    expect(deltaTone(-3)).toBe("var(--ok)");
  });
});
