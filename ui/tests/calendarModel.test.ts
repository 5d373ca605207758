import { describe, expect, it } from "vitest";
import {
  WEEK_PRESETS,
  addSecondPeriod,
  applyWorkWeek,
  defaultExceptionForm,
  effectiveWeek,
  exceptionEdit,
  exceptionLine,
  fullCalendarList,
  isChanged,
  nextCalendarId,
  pageCalendars,
  parseTime,
  setTime,
  shownHoursPerDay,
  tickDay,
  weekHours,
  weekToText,
  withWork,
  workDaysText,
} from "../src/pages/calendar-simulator/calendarModel";
import type { Edit, ScenarioContext } from "../src/engine/scenarioTypes";

const standard = WEEK_PRESETS[0].week();
const context = {
  calendars: [
    { id: 1, name: "Standard", hoursPerDay: 8, activities: 12, week: standard, upcomingExceptions: [] },
    { id: 2, name: "Unused", hoursPerDay: 10, activities: 0, week: WEEK_PRESETS[2].week(), upcomingExceptions: [] },
  ],
} as unknown as ScenarioContext;
let n = 0;
const id = () => `e${++n}`;

describe("time texts", () => {
  it.each([
    ["7:30", 450],
    [" 16:00 ", 960],
    ["24:30", 1440],
    ["00:00", 0],
    ["7.30", null],
    ["7:3", null],
    ["12:75", null],
    ["", null],
  ])("%j reads as %j", (text, minutes) => expect(parseTime(text)).toBe(minutes));
});

describe("work weeks", () => {
  it("has the six presets with their hours", () => {
    expect(WEEK_PRESETS.map((p) => [p.label, weekHours(p.week())])).toEqual([
      ["5 × 8", 40], ["4 × 10", 40], ["5 × 10", 50], ["6 × 10", 60], ["7 × 12", 84], ["24 / 7", 168],
    ]);
    expect(workDaysText(standard)).toBe("Mo Tu We Th Fr");
  });

  it("ticks a day to the standard day, adds a second period capped at 23:00–24:00 and ignores an invalid time", () => {
    let w = tickDay(weekToText(standard), 0, true);
    expect(w[0]).toEqual([["08:00", "12:00"], ["13:00", "17:00"]]);
    expect(addSecondPeriod(tickDay(w, 6, false), 6)[6]).toEqual([]);  // an empty day gets no second period
    const late = w.map((d, i) => (i === 6 ? [["08:00", "23:00"] as [string, string]] : d));
    expect(setTime(late, 6, 0, 1, "bad")).toBe(late);
    expect(setTime(late, 6, 0, 1, "7:30")[6]).toEqual([["08:00", "07:30"]]);
    expect(addSecondPeriod(late, 6)[6]).toEqual([["08:00", "23:00"], ["23:00", "24:00"]]);
  });

  it("applies a week: refuses bad periods or no working time, replaces an earlier week of the calendar", () => {
    const bad = weekToText(standard).map((d, i) => (i === 1 ? [["12:00", "08:00"] as [string, string]] : d));
    expect(applyWorkWeek([], 1, bad, "", id)).toEqual({ problem: "Check the times: each period needs a start before its end (HH:MM)." });
    expect(applyWorkWeek([], 1, weekToText([[], [], [], [], [], [], []]), "", id)).toEqual({ problem: "The work week has no working time." });
    const first = applyWorkWeek([], 1, weekToText(WEEK_PRESETS[1].week()), "", id);
    if (!("edits" in first)) throw new Error("refused");
    const second = applyWorkWeek(first.edits, 1, weekToText(WEEK_PRESETS[3].week()), "10", id);
    if (!("edits" in second)) throw new Error("refused");
    expect(second.edits).toHaveLength(1);
    expect(second.edits[0]).toMatchObject({ op: "calendarWeek", calendarId: 1, hoursPerDay: 10 });
    expect(effectiveWeek(context.calendars[0], second.edits)).toEqual(WEEK_PRESETS[3].week());
    expect(isChanged(1, second.edits)).toBe(true);
    expect(isChanged(1, [{ ...second.edits[0], enabled: false }])).toBe(false);
  });

  it("shows hours per day from the latest enabled week change, else its longest day, else the calendar's", () => {
    const week = (hoursPerDay: number | null, enabled = true): Edit =>
      ({ id: id(), enabled, event: null, op: "calendarWeek", calendarId: 1, week: WEEK_PRESETS[4].week(), hoursPerDay }) as Edit;
    expect(shownHoursPerDay(context.calendars[0], [])).toBe(8);
    expect(shownHoursPerDay(context.calendars[0], [week(9)])).toBe(9);
    expect(shownHoursPerDay(context.calendars[0], [week(9), week(null)])).toBe(12);
    expect(shownHoursPerDay(context.calendars[0], [week(9, false)])).toBe(8);
    // The service takes the longest day for a typed 0 or less, and so does the table.
    expect(shownHoursPerDay(context.calendars[0], [week(0)])).toBe(12);
    expect(shownHoursPerDay(context.calendars[0], [week(-3)])).toBe(12);
  });
});

describe("exceptions", () => {
  const form = defaultExceptionForm();
  it("checks dates and hours; an empty To covers the From date alone", () => {
    expect(exceptionEdit(form, 1, "x")).toEqual({ problem: "Pick a start date." });
    expect(exceptionEdit({ ...form, from: "2026-12-24", to: "2026-12-20" }, 1, "x")).toEqual({ problem: "The end date is before the start date." });
    expect(exceptionEdit({ ...withWork(form, true), from: "2026-12-24", start: "18:00" }, 1, "x")).toEqual({ problem: "Check the working hours (HH:MM)." });
    const holiday = exceptionEdit({ ...form, from: "2026-12-24", label: "Christmas" }, 1, "x");
    expect("edit" in holiday && holiday.edit).toMatchObject({ op: "calendarExceptions", from: "2026-12-24", to: "2026-12-24", periods: [], only: "work", label: "Christmas" });
    const shift = exceptionEdit({ ...withWork(form, true), from: "2026-12-26", to: "2026-12-27", start: "7:00", end: "15:30" }, 1, "x");
    expect("edit" in shift && shift.edit).toMatchObject({ periods: [[420, 930]], only: "nonwork", label: null });
    const every = exceptionEdit({ ...form, from: "2026-12-24", only: "all" }, 1, "x");
    expect("edit" in every && every.edit).toMatchObject({ only: null });
  });

  it("switches what it applies to with the kind of day", () => {
    expect(withWork(form, true).only).toBe("nonwork");
    expect(withWork(withWork(form, true), false).only).toBe("work");
  });

  it("writes an existing exception's line", () => {
    expect(exceptionLine({ date: "25-Dec-26", periods: [] }, "Fri")).toBe("25-Dec-26 Fri — non-work");
    expect(exceptionLine({ date: "26-Dec-26", periods: [[420, 720], [780, 900]] }, "Sat")).toBe("26-Dec-26 Sat — 07:00–12:00, 13:00–15:00");
  });
});

describe("created calendars", () => {
  const create = (newCalendarId: number, name: string): Edit =>
    ({ id: id(), enabled: true, event: null, op: "createCalendar", newCalendarId, name, fromCalendarId: 1 }) as Edit;

  it("numbers new calendars from −1001 down, below every id still in use", () => {
    expect(nextCalendarId([])).toBe(-1001);
    expect(nextCalendarId([create(-1001, "Night")])).toBe(-1002);
    // The first was removed: the count alone would give −1002 again.
    expect(nextCalendarId([create(-1002, "Weekend")])).toBe(-1003);
  });

  it("lists used calendars then copies marked new; the full list keeps the unused ones first", () => {
    const edits = [create(-1001, "Night shift")];
    const page = pageCalendars(context, edits);
    expect(page.map((c) => [c.id, c.name, c.activities, c.created])).toEqual([
      [1, "Standard", 12, false],
      [-1001, "Night shift", 0, true],
    ]);
    expect(page[1].week).toEqual(standard);
    expect(fullCalendarList(context, edits).map((c) => c.id)).toEqual([2, 1, -1001]);
  });

  it("copies the source with the enabled week changes made before the copy, as the service does", () => {
    const week = (w: Edit["id"], preset: number, enabled = true): Edit =>
      ({ id: w, enabled, event: null, op: "calendarWeek", calendarId: 1, week: WEEK_PRESETS[preset].week(), hoursPerDay: null }) as Edit;
    const copyOf = (edits: Edit[]) => pageCalendars(context, edits).find((c) => c.id === -1001)!;
    // A six-day week of ten-hour days, then the copy: the copy works that week, 10 hours a day.
    const changed = copyOf([week("w1", 3), create(-1001, "Copy")]);
    expect([workDaysText(changed.week), changed.hoursPerDay]).toEqual(["Mo Tu We Th Fr Sa", 10]);
    // A change made after the copy, or switched off, is not in it.
    expect(copyOf([create(-1001, "Copy"), week("w2", 3)]).week).toEqual(standard);
    expect(copyOf([week("w3", 3, false), create(-1001, "Copy")]).hoursPerDay).toBe(8);
  });
});
