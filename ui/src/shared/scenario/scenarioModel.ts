// The pure logic shared by the what-if pages: ids, dates, descriptions of edits and scopes, the checks and
// construction of the "Add a change" form, the ordered WBS list and the scenario CSV.
import { formatDate } from "../../components/format";
import type { CsvCell } from "../../components/csv";
import type { CompareRow } from "../../engine/versionTypes";
import {
  CONSTRAINT_TYPES,
  WEEKDAYS,
  type ContextActivity,
  type Edit,
  type EditOp,
  type OpName,
  type Period,
  type ScenarioContext,
  type ScenarioResult,
  type Scope,
  type ScopeKind,
} from "../../engine/scenarioTypes";

/** The page that edits a scenario of a kind. */
export function scenarioPageFor(kind: string): "delay-impact" | "calendar-simulator" | "project-simulator" {
  if (kind === "delay") return "delay-impact";
  if (kind === "calendar") return "calendar-simulator";
  return "project-simulator";
}

/** 8 random base-36 characters. */
export function randomId(): string {
  let out = "";
  for (let i = 0; i < 8; i++) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

/** A bare date gets 08:00:00, a date with hours and minutes the seconds 00; anything else as it is. */
export function toEditDateTime(text: string): string {
  if (text.length === 10) return `${text}T08:00:00`;
  if (text.length === 16) return `${text}:00`;
  return text;
}

const one = (n: number) => (Number.isFinite(n) ? n.toFixed(1) : String(n));
const signed = (n: number) => `${n >= 0 ? "+" : ""}${n}`;

export function calendarName(ctx: ScenarioContext | null, id: number | null | undefined): string {
  const c = ctx?.calendars.find((x) => x.id === id);
  return c ? c.name : `calendar ${id}`;
}

export function scopeText(scope: Scope, ctx: ScenarioContext | null): string {
  switch (scope.kind) {
    case "all":
      return "all open activities";
    case "critical":
      return "critical activities";
    case "wbs": {
      const w = ctx?.wbs.find((x) => x.id === scope.wbsId);
      return `WBS ${w ? w.code : scope.wbsId} (and below)`;
    }
    case "code": {
      const v = ctx?.codeTypes.flatMap((t) => t.values).find((x) => x.id === scope.codeId);
      return `code ${v ? v.value : scope.codeId}`;
    }
    case "resource": {
      const r = ctx?.resources.find((x) => x.id === scope.resourceId);
      return `resource ${r ? r.code : scope.resourceId}`;
    }
    case "calendar": {
      const c = ctx?.calendars.find((x) => x.id === scope.calendarId);
      return `calendar ${c ? c.name : scope.calendarId}`;
    }
    default:
      return `${scope.activities?.length ?? 0} listed activities`;
  }
}

export function scopeProblem(scope: Scope): string | null {
  if (scope.kind === "wbs" && (scope.wbsId === null || scope.wbsId === undefined)) return "Pick a WBS element";
  if (scope.kind === "code" && (scope.codeId === null || scope.codeId === undefined)) return "Pick an activity code value";
  if (scope.kind === "activities" && !(scope.activities && scope.activities.length)) return "List at least one Activity ID";
  if (scope.kind === "resource" && (scope.resourceId === null || scope.resourceId === undefined)) return "Pick a resource";
  if (scope.kind === "calendar" && (scope.calendarId === null || scope.calendarId === undefined)) return "Pick a calendar";
  return null;
}

const clock = (m: number) => `${String(Math.floor(m / 60)).padStart(2, "0")}:${String(m % 60).padStart(2, "0")}`;
const periodsText = (periods: Period[]) => periods.map(([a, b]) => `${clock(a)}\u2013${clock(b)}`).join(", ");

export function describeEdit(edit: EditOp, ctx: ScenarioContext | null): string {
  switch (edit.op) {
    case "duration":
      return `${edit.activity}: remaining duration ${
        edit.mode === "set" ? `= ${one(edit.value)}d` : edit.mode === "delta" ? `${signed(edit.value)}d` : `${signed(edit.value)}%`
      }`;
    case "bulkDuration":
      return `${scopeText(edit.scope, ctx)}: remaining duration ${signed(edit.pct)}%`;
    case "constraint": {
      if (edit.kind === "") return `${edit.activity}: clear ${edit.secondary ? "secondary" : "primary"} constraint`;
      const label = CONSTRAINT_TYPES.find(([code]) => code === edit.kind)?.[1] ?? edit.kind;
      return `${edit.activity}: ${label} ${formatDate(edit.date)}${edit.secondary ? " (secondary)" : ""}`;
    }
    case "addRelationship":
      return `add ${edit.pred} → ${edit.succ} ${edit.kind}${edit.lagDays !== 0 ? ` lag ${edit.lagDays}d` : ""}`;
    case "deleteRelationship":
      return `delete ${edit.pred} → ${edit.succ}`;
    case "modifyRelationship":
      return `${edit.pred} → ${edit.succ}:${edit.kind ? ` type ${edit.kind}` : ""}${
        edit.lagDays !== null && edit.lagDays !== undefined ? ` lag ${one(edit.lagDays)}d` : ""
      }`;
    case "calendar":
      return `${edit.activity}: calendar → ${calendarName(ctx, edit.calendarId)}`;
    case "dataDate":
      return `data date → ${formatDate(edit.date, true)}`;
    case "calendarWeek": {
      const days = edit.week.map((d, i) => (d.length ? WEEKDAYS[i] : null)).filter(Boolean).join(" ");
      const hours = edit.week.flat().reduce((s, [a, b]) => s + (b - a), 0) / 60;
      return `${calendarName(ctx, edit.calendarId)}: work week ${days} · ${one(hours)} h/week`;
    }
    case "calendarExceptions":
      return `${calendarName(ctx, edit.calendarId)}: ${edit.periods.length ? `work ${periodsText(edit.periods)}` : "non-work"} ${formatDate(
        edit.from,
      )}–${formatDate(edit.to)}${edit.only === "work" ? " (work days only)" : edit.only === "nonwork" ? " (non-work days only)" : ""}${
        edit.label ? ` · ${edit.label}` : ""
      }`;
    case "createCalendar":
      return `new calendar "${edit.name}" (copy of ${calendarName(ctx, edit.fromCalendarId)})`;
    case "bulkCalendar":
      return `${scopeText(edit.scope, ctx)} → calendar ${calendarName(ctx, edit.calendarId)}`;
    case "fragnet":
      return `insert ${edit.code} "${edit.name}" ${edit.durationDays}d after ${edit.preds.map((l) => l.activity).join(", ") || "—"} before ${
        edit.succs.map((l) => l.activity).join(", ") || "—"
      }`;
  }
}

/** The activity of the context whose Activity ID matches the typed text, ignoring case (the text trimmed). */
export function findActivity(ctx: ScenarioContext | null, text: string): ContextActivity | null {
  const t = text.trim();
  if (!ctx || t === "") return null;
  return ctx.activities.find((a) => a.code === t) ?? ctx.activities.find((a) => a.code.toLowerCase() === t.toLowerCase()) ?? null;
}

/** "Tie-in · not started · rem 5.0d · TF 0.0d · critical". */
export function activitySummary(a: ContextActivity): string {
  const state = a.status === "Completed" ? "complete" : a.status === "InProgress" ? "in progress" : "not started";
  const rem = a.remainingDays === null ? "—" : one(a.remainingDays);
  const tf = a.totalFloatDays === null ? "—" : one(a.totalFloatDays);
  return `${a.name} · ${state} · rem ${rem}d · TF ${tf}d${a.critical ? " · critical" : ""}`;
}

/** The fields of the "Add a change" form. */
export interface EditFormFields {
  op: OpName;
  activity: string;
  activity2: string;
  mode: "delta" | "pct" | "set";
  number: string;
  relKind: string;
  /** whether the user picked a relationship type (modify sends one only then) */
  relKindChosen: boolean;
  lag: string;
  constraint: string;
  date: string;
  calendarId: number | null;
  scope: Scope;
  scopeText: string;
  code: string;
  description: string;
}

export function defaultFields(ctx: ScenarioContext | null, op: OpName): EditFormFields {
  return {
    op,
    activity: "",
    activity2: "",
    mode: "delta",
    number: "5",
    relKind: "FS",
    relKindChosen: false,
    lag: "",
    constraint: "CS_MSOA",
    date: ctx?.dataDate ? ctx.dataDate.slice(0, 10) : "",
    calendarId: ctx?.calendars[0]?.id ?? null,
    scope: { kind: "critical" },
    scopeText: "",
    code: "DLY-001",
    description: "",
  };
}

const readNumber = (text: string): number | null => {
  const t = text.trim();
  if (t === "") return 0;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
};

export function splitIds(text: string): string[] {
  return text.split(/[\s,;]+/).filter((s) => s !== "");
}

/**
 * The edit the form's fields make, or the problem that stops it. Activity IDs are matched ignoring
 * case and sent as the matched activity's own ID.
 */
export function buildEdit(f: EditFormFields, ctx: ScenarioContext | null): { op: EditOp } | { problem: string } {
  const known = (text: string): string | { problem: string } => {
    const a = findActivity(ctx, text);
    return a ? a.code : { problem: `Activity "${text.trim()}" is not in this project` };
  };
  const isProblem = (v: unknown): v is { problem: string } => typeof v === "object" && v !== null && "problem" in v;
  switch (f.op) {
    case "duration": {
      const a = known(f.activity);
      if (isProblem(a)) return a;
      const value = readNumber(f.number);
      if (value === null) return { problem: "Enter a number" };
      return { op: { op: "duration", activity: a, mode: f.mode, value } };
    }
    case "bulkDuration": {
      const pct = readNumber(f.number);
      if (pct === null) return { problem: "Enter a percentage" };
      const scope: Scope =
        f.scope.kind === "activities" ? { kind: "activities", activities: splitIds(f.scopeText) } : { ...f.scope };
      const problem = scopeProblem(scope);
      if (problem) return { problem };
      return { op: { op: "bulkDuration", pct, scope } };
    }
    case "constraint": {
      const a = known(f.activity);
      if (isProblem(a)) return a;
      const clearing = f.constraint === "";
      if (!clearing && f.date === "") return { problem: "Pick a date" };
      return { op: { op: "constraint", activity: a, kind: f.constraint, date: clearing ? null : toEditDateTime(f.date) } };
    }
    case "addRelationship":
    case "modifyRelationship":
    case "deleteRelationship": {
      const pred = known(f.activity);
      if (isProblem(pred)) return pred;
      const succ = known(f.activity2);
      if (isProblem(succ)) return succ;
      if (f.op === "deleteRelationship") return { op: { op: "deleteRelationship", pred, succ } };
      if (f.op === "addRelationship") {
        const lag = readNumber(f.lag);
        return { op: { op: "addRelationship", pred, succ, kind: f.relKind, lagDays: lag ?? 0 } };
      }
      const lag = f.lag.trim() === "" ? null : readNumber(f.lag);
      const edit: EditOp = { op: "modifyRelationship", pred, succ, lagDays: lag };
      if (f.relKindChosen) edit.kind = f.relKind;
      return { op: edit };
    }
    case "calendar": {
      const a = known(f.activity);
      if (isProblem(a)) return a;
      if (f.calendarId === null) return { problem: "Pick a calendar" };
      return { op: { op: "calendar", activity: a, calendarId: f.calendarId } };
    }
    case "dataDate":
      if (f.date === "") return { problem: "Pick a date" };
      return { op: { op: "dataDate", date: toEditDateTime(f.date) } };
    case "fragnet": {
      const code = f.code.trim();
      if (code === "") return { problem: "Give the new activity an ID" };
      if (f.activity.trim() === "" && f.activity2.trim() === "")
        return { problem: "Tie the delay activity to a predecessor and/or successor" };
      const preds = [];
      const succs = [];
      if (f.activity.trim() !== "") {
        const p = known(f.activity);
        if (isProblem(p)) return p;
        preds.push({ activity: p, kind: "FS", lagDays: 0 });
      }
      if (f.activity2.trim() !== "") {
        const s = known(f.activity2);
        if (isProblem(s)) return s;
        succs.push({ activity: s, kind: "FS", lagDays: 0 });
      }
      return {
        op: {
          op: "fragnet",
          code,
          name: f.description.trim() || "Delay",
          durationDays: readNumber(f.number) ?? 0,
          calendarId: f.calendarId,
          preds,
          succs,
        },
      };
    }
    default:
      return { problem: "This change is made on its own page" };
  }
}

/** The next fragnet ID: trailing digits counted up, keeping their width ("DLY-001" → "DLY-002"). */
export function nextFragnetId(code: string): string {
  const m = /^(.*?)(\d+)$/.exec(code);
  if (!m) return code;
  const n = String(Number(m[2]) + 1).padStart(m[2].length, "0");
  return `${m[1]}${n}`;
}

/** A finished edit of the form: a fresh id, enabled, in the given event. */
export function newEdit(op: EditOp, event: string | null = null): Edit {
  return { ...op, id: randomId(), enabled: true, event } as Edit;
}

/** The WBS elements as a list: roots in list order, each followed depth-first by its children by `seq`. */
export function wbsOptions(ctx: ScenarioContext | null): { id: number; label: string }[] {
  if (!ctx) return [];
  const ids = new Set(ctx.wbs.map((w) => w.id));
  const children = new Map<number, typeof ctx.wbs>();
  for (const w of ctx.wbs)
    if (w.parentId !== null && ids.has(w.parentId)) children.set(w.parentId, [...(children.get(w.parentId) ?? []), w]);
  const out: { id: number; label: string }[] = [];
  const seen = new Set<number>();
  const walk = (w: (typeof ctx.wbs)[number], depth: number) => {
    if (seen.has(w.id)) return;
    seen.add(w.id);
    out.push({ id: w.id, label: `${"  ".repeat(depth)}${w.code} ${w.name}` });
    for (const c of [...(children.get(w.id) ?? [])].sort((a, b) => a.seq - b.seq)) walk(c, depth + 1);
  };
  for (const w of ctx.wbs) if (w.parentId === null || !ids.has(w.parentId)) walk(w, 0);
  return out;
}

/** Moves the item at `index` by `by` places (swapping with the neighbour). */
export function moved<T>(list: T[], index: number, by: -1 | 1): T[] {
  const j = index + by;
  if (j < 0 || j >= list.length) return list;
  const out = [...list];
  [out[index], out[j]] = [out[j], out[index]];
  return out;
}

/** Comparison rows that were added, deleted or moved by more than 0.001 days, latest finish change first. */
export function movedActivities(result: ScenarioResult): CompareRow[] {
  return result.comparison.activities
    .filter(
      (r) =>
        r.state !== "matched" ||
        Math.abs(r.finishVarDays ?? 0) > 0.001 ||
        Math.abs(r.startVarDays ?? 0) > 0.001,
    )
    .sort((a, b) => (b.finishVarDays ?? 0) - (a.finishVarDays ?? 0))
    .slice(0, 2000);
}

export function criticalChanges(result: ScenarioResult): CompareRow[] {
  return result.comparison.activities.filter(
    (r) => (r.state === "matched" && r.aCritical !== r.bCritical) || (r.state === "added" && r.bCritical),
  );
}

/** The rows of the scenario CSV. */
export function scenarioCsvRows(edits: Edit[], result: ScenarioResult | null, ctx: ScenarioContext | null): CsvCell[][] {
  const rows: CsvCell[][] = [["Section", "Item", "Detail", "Base", "Scenario", "Delta days"]];
  for (const e of edits) rows.push(["Change", e.enabled ? "enabled" : "disabled", describeEdit(e, ctx)]);
  if (!result) return rows;
  for (const o of result.outcomes) rows.push(["Outcome", o.ok ? "applied" : "failed", o.message]);
  rows.push(["Project", "Finish", "", result.baseFinish, result.scenarioFinish, result.finishDeltaDays]);
  for (const m of result.milestones) rows.push(["Milestone", m.code, m.name, m.base, m.scenario, m.deltaDays]);
  for (const r of result.comparison.activities)
    if (r.state !== "matched" || Math.abs(r.finishVarDays ?? 0) > 0.001)
      rows.push(["Activity", r.code, r.name, r.aFinish, r.bFinish, r.finishVarDays]);
  return rows;
}

/** "Scenario 2026-03-05 14:07" in UTC, the name of an unnamed save. */
export function defaultScenarioName(prefix: string, now: Date, withTime = true): string {
  const iso = now.toISOString();
  return `${prefix} ${withTime ? `${iso.slice(0, 10)} ${iso.slice(11, 16)}` : iso.slice(0, 10)}`;
}

/** The kinds the scope picker offers, by what the project has. */
export function scopeKinds(ctx: ScenarioContext | null): { kind: ScopeKind; label: string }[] {
  const out: { kind: ScopeKind; label: string }[] = [
    { kind: "all", label: "All open activities" },
    { kind: "critical", label: "Critical activities (engine float)" },
    { kind: "wbs", label: "A WBS element (and below)" },
  ];
  if (ctx && ctx.codeTypes.length) out.push({ kind: "code", label: "An activity code value" });
  out.push({ kind: "activities", label: "A list of Activity IDs" });
  if (ctx && ctx.resources.length) out.push({ kind: "resource", label: "Activities using a resource" });
  out.push({ kind: "calendar", label: "Activities on a calendar" });
  return out;
}
