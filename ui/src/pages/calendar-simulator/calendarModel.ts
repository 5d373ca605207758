// The calendar simulator's logic: time texts, work week presets, the calendars the page lists with their
// effective weeks, and the checks and edits of each change it adds.
import { WEEKDAYS } from "../../engine/scenarioTypes";
import type { ContextCalendar, Edit, EditOp, Period, ScenarioContext } from "../../engine/scenarioTypes";

export type Week = Period[][];

/** "H:MM" or "HH:MM" (blanks around ignored) as minutes of the day, capped at 1440; null when invalid. */
export function parseTime(text: string): number | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const minutes = Number(m[2]);
  if (minutes > 59) return null;
  return Math.min(1440, Number(m[1]) * 60 + minutes);
}

/** Minutes of the day as "HH:MM". */
export function formatTime(minutes: number): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(minutes / 60))}:${two(minutes % 60)}`;
}

const emptyWeek = (): Week => [[], [], [], [], [], [], []];
const weekOf = (days: number[], periods: Period[]): Week => emptyWeek().map((_, d) => (days.includes(d) ? periods.map((p) => [...p] as Period) : []));
const TEN: Period[] = [
  [420, 720],
  [750, 1050],
];
export const STANDARD_DAY: Period[] = [
  [480, 720],
  [780, 1020],
];

export const WEEK_PRESETS: { label: string; tooltip: string; week: () => Week }[] = [
  { label: "5 × 8", tooltip: "Mon–Fri 08:00–12:00, 13:00–17:00", week: () => weekOf([1, 2, 3, 4, 5], STANDARD_DAY) },
  { label: "4 × 10", tooltip: "Mon–Thu 07:00–12:00, 12:30–17:30", week: () => weekOf([1, 2, 3, 4], TEN) },
  { label: "5 × 10", tooltip: "Mon–Fri 07:00–12:00, 12:30–17:30", week: () => weekOf([1, 2, 3, 4, 5], TEN) },
  { label: "6 × 10", tooltip: "Mon–Sat 07:00–12:00, 12:30–17:30", week: () => weekOf([1, 2, 3, 4, 5, 6], TEN) },
  { label: "7 × 12", tooltip: "Every day 07:00–19:00", week: () => weekOf([0, 1, 2, 3, 4, 5, 6], [[420, 1140]]) },
  { label: "24 / 7", tooltip: "Continuous working", week: () => weekOf([0, 1, 2, 3, 4, 5, 6], [[0, 1440]]) },
];

export const dayHours = (periods: Period[]): number => periods.reduce((h, [a, b]) => h + Math.max(0, b - a), 0) / 60;
export const weekHours = (week: Week): number => week.reduce((h, day) => h + dayHours(day), 0);

/** A calendar as the page lists it; `created` marks a calendar a createCalendar change makes. */
export interface PageCalendar extends ContextCalendar {
  created: boolean;
}

type CalendarEdit<K extends EditOp["op"]> = Edit & Extract<EditOp, { op: K }>;
const editsOf = <K extends EditOp["op"]>(edits: Edit[], op: K): CalendarEdit<K>[] => edits.filter((e) => e.op === op) as CalendarEdit<K>[];

/** The context's calendars that carry activities, then one copy per createCalendar change. */
export function pageCalendars(ctx: ScenarioContext, edits: Edit[]): PageCalendar[] {
  const used: PageCalendar[] = ctx.calendars.filter((c) => c.activities > 0).map((c) => ({ ...c, created: false }));
  return [...used, ...createdCalendars(ctx, edits)];
}

// A copy takes its source as the service copies it: with the enabled week changes made before the copy.
function createdCalendars(ctx: ScenarioContext, edits: Edit[]): PageCalendar[] {
  const out: PageCalendar[] = [];
  edits.forEach((e, i) => {
    if (e.op !== "createCalendar") return;
    const source = ctx.calendars.find((c) => c.id === e.fromCalendarId) ?? out.find((c) => c.id === e.fromCalendarId);
    const before = edits.slice(0, i).filter((x) => x.enabled);
    out.push({
      id: e.newCalendarId,
      name: e.name,
      hoursPerDay: source ? shownHoursPerDay(source, before) : null,
      activities: 0,
      week: source ? effectiveWeek(source, before) : emptyWeek(),
      upcomingExceptions: source?.upcomingExceptions ?? [],
      created: true,
    });
  });
  return out;
}

/** Every calendar: the context's others, then those the page lists (for pickers and edit texts). */
export function fullCalendarList(ctx: ScenarioContext, edits: Edit[]): ContextCalendar[] {
  const page = pageCalendars(ctx, edits);
  const others = ctx.calendars.filter((c) => !page.some((p) => p.id === c.id));
  return [...others, ...page];
}

/** The context with the full calendar list, for the scope picker, the selects and the edit texts. */
export function contextWithCalendars(ctx: ScenarioContext, edits: Edit[]): ScenarioContext {
  return { ...ctx, calendars: fullCalendarList(ctx, edits) };
}

function latestWeekEdit(edits: Edit[], calendarId: number, enabledOnly: boolean): CalendarEdit<"calendarWeek"> | null {
  const list = editsOf(edits, "calendarWeek").filter((e) => e.calendarId === calendarId && (!enabledOnly || e.enabled));
  return list.length ? list[list.length - 1] : null;
}

/** The week of the latest calendarWeek change of the calendar, else its own week, else an empty week. */
export function effectiveWeek(calendar: ContextCalendar | null | undefined, edits: Edit[]): Week {
  if (!calendar) return emptyWeek();
  const change = latestWeekEdit(edits, calendar.id, false);
  return (change?.week ?? calendar.week ?? emptyWeek()).map((d) => d.map((p) => [...p] as Period));
}

/**
 * "h/day": the latest enabled week change's hours per day, else its longest day; else the calendar's. A
 * typed 0 or less counts as none, as the service then takes the longest day too.
 */
export function shownHoursPerDay(calendar: ContextCalendar, edits: Edit[]): number | null {
  const change = latestWeekEdit(edits, calendar.id, true);
  if (!change) return calendar.hoursPerDay;
  if (typeof change.hoursPerDay === "number" && change.hoursPerDay > 0) return change.hoursPerDay;
  return Math.max(0, ...change.week.map(dayHours));
}

/** Whether an enabled week or exception change targets the calendar. */
export function isChanged(calendarId: number, edits: Edit[]): boolean {
  return edits.some((e) => e.enabled && (e.op === "calendarWeek" || e.op === "calendarExceptions") && e.calendarId === calendarId);
}

/** The working days' first two letters, "Mo Tu We Th Fr". */
export function workDaysText(week: Week): string {
  return week
    .map((d, i) => (dayHours(d) > 0 ? WEEKDAYS[i].slice(0, 2) : null))
    .filter((x): x is string => x !== null)
    .join(" ");
}

// --- The week editor ----------------------------------------------------------------------------------

/** The editor's period: its two time texts, as typed. */
export type PeriodText = [string, string];
export type WeekText = PeriodText[][];

export const weekToText = (week: Week): WeekText => week.map((d) => d.map(([a, b]) => [formatTime(a), formatTime(b)] as PeriodText));

/** Ticking gives the standard day, unticking empties it. */
export function tickDay(week: WeekText, day: number, on: boolean): WeekText {
  return week.map((d, i) => (i !== day ? d : on ? weekToText([STANDARD_DAY])[0] : []));
}

/** "+ period": from the first period's end + 60 min (at most 23:00) to its end + 240 min (at most 24:00). */
export function addSecondPeriod(week: WeekText, day: number): WeekText {
  return week.map((d, i) => {
    if (i !== day || d.length !== 1) return d;
    const end = parseTime(d[0][1]) ?? 1020;
    return [d[0], [formatTime(Math.min(1380, end + 60)), formatTime(Math.min(1440, end + 240))]];
  });
}

/** A time text that reads takes effect; an invalid one is ignored. */
export function setTime(week: WeekText, day: number, period: number, end: 0 | 1, text: string): WeekText {
  const minutes = parseTime(text);
  if (minutes === null) return week;
  return week.map((d, i) => (i !== day ? d : d.map((p, j) => (j !== period ? p : ((end === 0 ? [formatTime(minutes), p[1]] : [p[0], formatTime(minutes)]) as PeriodText)))));
}

export function removeSecondPeriod(week: WeekText, day: number): WeekText {
  return week.map((d, i) => (i === day ? d.slice(0, 1) : d));
}

export const dayTextHours = (day: PeriodText[]): number =>
  day.reduce((h, [a, b]) => h + Math.max(0, (parseTime(b) ?? 0) - (parseTime(a) ?? 0)) / 60, 0);
export const weekTextHours = (week: WeekText): number => week.reduce((h, d) => h + dayTextHours(d), 0);

// --- Changes ------------------------------------------------------------------------------------------

export function applyWorkWeek(
  edits: Edit[],
  calendarId: number,
  week: WeekText,
  hoursPerDayText: string,
  newId: () => string,
): { edits: Edit[] } | { problem: string } {
  const periods: Week = [];
  for (const day of week) {
    const out: Period[] = [];
    for (const [a, b] of day) {
      const start = parseTime(a);
      const end = parseTime(b);
      if (start === null || end === null || start >= end) return { problem: "Check the times: each period needs a start before its end (HH:MM)." };
      out.push([start, end]);
    }
    periods.push(out);
  }
  if (weekHours(periods) <= 0) return { problem: "The work week has no working time." };
  const hours = hoursPerDayText.trim() === "" ? null : Number(hoursPerDayText);
  const kept = edits.filter((e) => !(e.op === "calendarWeek" && e.calendarId === calendarId));
  const edit: Edit = {
    id: newId(),
    enabled: true,
    event: null,
    op: "calendarWeek",
    calendarId,
    week: periods,
    hoursPerDay: hours !== null && Number.isFinite(hours) ? hours : null,
  };
  return { edits: [...kept, edit] };
}

export interface ExceptionForm {
  from: string;
  to: string;
  work: boolean;
  only: "work" | "nonwork" | "all";
  start: string;
  end: string;
  label: string;
}

export const defaultExceptionForm = (): ExceptionForm => ({ from: "", to: "", work: false, only: "work", start: "07:00", end: "17:00", label: "" });

/** Choosing working days applies to normal non-work days, choosing non-work to normal work days. */
export function withWork(form: ExceptionForm, work: boolean): ExceptionForm {
  return { ...form, work, only: work ? "nonwork" : "work" };
}

export function exceptionEdit(form: ExceptionForm, calendarId: number, id: string): { edit: Edit } | { problem: string } {
  if (!form.from) return { problem: "Pick a start date." };
  const to = form.to || form.from;
  if (to < form.from) return { problem: "The end date is before the start date." };
  let periods: Period[] = [];
  if (form.work) {
    const start = parseTime(form.start);
    const end = parseTime(form.end);
    if (start === null || end === null || start >= end) return { problem: "Check the working hours (HH:MM)." };
    periods = [[start, end]];
  }
  return {
    edit: {
      id,
      enabled: true,
      event: null,
      op: "calendarExceptions",
      calendarId,
      from: form.from,
      to,
      periods,
      only: form.only === "all" ? null : form.only,
      label: form.label.trim() === "" ? null : form.label,
    },
  };
}

/** The next created calendar's id: below −1000 and below every id the working scenario creates already. */
export function nextCalendarId(edits: Edit[]): number {
  const created = editsOf(edits, "createCalendar");
  const byCount = -1000 - created.length - 1;
  return Math.min(byCount, ...created.map((e) => e.newCalendarId - 1));
}

/** An exception's line: "{date} {weekday} — {periods or non-work}". */
export function exceptionLine(ex: { date: string; periods: Period[] }, weekday: string): string {
  const periods = ex.periods.length ? ex.periods.map(([a, b]) => `${formatTime(a)}–${formatTime(b)}`).join(", ") : "non-work";
  return `${ex.date} ${weekday} — ${periods}`;
}
