// "Add a change": the form that builds one edit of a scenario.
import { useEffect, useMemo, useState } from "react";
import { activitySummary, buildEdit, defaultFields, findActivity, newEdit, nextFragnetId, wbsOptions } from "./scenarioModel";
import { CONSTRAINT_TYPES, EDIT_OP_LABELS } from "../../engine/scenarioTypes";
import type { Edit, OpName, ScenarioContext, ScopeKind } from "../../engine/scenarioTypes";
import type { EditFormFields } from "./scenarioModel";
import "./scenario.css";

const BULK_KINDS: { kind: ScopeKind; label: string; needsCodes?: boolean }[] = [
  { kind: "critical", label: "Critical activities (engine float)" },
  { kind: "wbs", label: "A WBS element (and below)" },
  { kind: "code", label: "An activity code value", needsCodes: true },
  { kind: "activities", label: "A list of Activity IDs" },
  { kind: "all", label: "All open activities" },
];

function ActivityField({
  label,
  value,
  onChange,
  context,
  listId,
  suggestions,
  summary = false,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  context: ScenarioContext | null;
  listId: string;
  suggestions: { code: string; name: string }[];
  summary?: boolean;
}) {
  const found = summary ? findActivity(context, value) : null;
  return (
    <label>
      {label}
      <input className="form-control" list={listId} aria-label={label} value={value} onChange={(e) => onChange(e.target.value)} />
      <datalist id={listId}>
        {suggestions.map((a) => (
          <option key={a.code} value={a.code}>
            {a.name}
          </option>
        ))}
      </datalist>
      {found && <span className="muted small">{activitySummary(found)}</span>}
    </label>
  );
}

export function EditForm({
  context,
  ops,
  onAdd,
  defaultActivity,
  eventId = null,
}: {
  context: ScenarioContext | null;
  ops: OpName[];
  onAdd: (edit: Edit) => void;
  defaultActivity?: string | null;
  eventId?: string | null;
}) {
  const [f, setF] = useState<EditFormFields>(() => defaultFields(context, ops[0]));
  const [problem, setProblem] = useState<string | null>(null);
  const set = (part: Partial<EditFormFields>) => setF((prev) => ({ ...prev, ...part }));

  useEffect(() => {
    if (!ops.includes(f.op)) set({ op: ops[0] });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ops.join(",")]);
  useEffect(() => {
    if (defaultActivity) set({ activity: defaultActivity });
  }, [defaultActivity]);
  useEffect(() => {
    if (!context) return;
    setF((prev) => ({
      ...prev,
      date: prev.date || (context.dataDate ? context.dataDate.slice(0, 10) : ""),
      calendarId: prev.calendarId ?? context.calendars[0]?.id ?? null,
    }));
  }, [context]);

  const all = useMemo(() => (context?.activities ?? []).map((a) => ({ code: a.code, name: a.name })), [context]);
  const successors = useMemo(() => {
    const pred = findActivity(context, f.activity);
    if (!pred || !context) return all;
    const codes = new Set(context.relationships.filter((r) => r.pred === pred.code).map((r) => r.succ));
    const list = all.filter((a) => codes.has(a.code));
    return list.length ? list : all;
  }, [context, f.activity, all]);
  // The link's own type, offered when changing only the lag of an existing relationship.
  const linkKind = useMemo(() => {
    const p = findActivity(context, f.activity);
    const s = findActivity(context, f.activity2);
    return context?.relationships.find((r) => r.pred === p?.code && r.succ === s?.code)?.kind ?? null;
  }, [context, f.activity, f.activity2]);

  const add = () => {
    const built = buildEdit(f, context);
    if ("problem" in built) {
      setProblem(built.problem);
      return;
    }
    setProblem(null);
    onAdd(newEdit(built.op, eventId));
    if (f.op === "fragnet") set({ code: nextFragnetId(f.code) });
  };

  const calendars = context?.calendars ?? [];
  const calendarLabel = (c: (typeof calendars)[number]) => `${c.name} (${(c.hoursPerDay ?? 8).toFixed(1)} h/d)`;
  const single = f.op === "duration" || f.op === "constraint" || f.op === "calendar";
  const pair = f.op === "addRelationship" || f.op === "modifyRelationship" || f.op === "deleteRelationship" || f.op === "fragnet";
  const hasCodes = (context?.codeTypes.length ?? 0) > 0;

  return (
    <div className="sc-form">
      <label>
        Change
        <select className="form-control" aria-label="Kind of change" value={f.op} onChange={(e) => set({ op: e.target.value as OpName })}>
          {ops.map((op) => (
            <option key={op} value={op}>
              {EDIT_OP_LABELS[op] ?? op}
            </option>
          ))}
        </select>
      </label>
      {single && (
        <ActivityField label="Activity" value={f.activity} onChange={(v) => set({ activity: v })} context={context} listId="sc-activities" suggestions={all} summary />
      )}
      {pair && (
        <>
          <ActivityField
            label={f.op === "fragnet" ? "After (predecessor)" : "Predecessor"}
            value={f.activity}
            onChange={(v) => set({ activity: v })}
            context={context}
            listId="sc-preds"
            suggestions={all}
          />
          <ActivityField
            label={f.op === "fragnet" ? "Before (successor)" : "Successor"}
            value={f.activity2}
            onChange={(v) => set({ activity2: v })}
            context={context}
            listId="sc-succs"
            suggestions={f.op === "modifyRelationship" || f.op === "deleteRelationship" ? successors : all}
          />
        </>
      )}
      {f.op === "duration" && (
        <>
          <label>
            Change
            <select className="form-control" aria-label="Duration change" value={f.mode} onChange={(e) => set({ mode: e.target.value as EditFormFields["mode"] })}>
              <option value="delta">Add / remove days</option>
              <option value="pct">Percent change</option>
              <option value="set">Set remaining duration (days)</option>
            </select>
          </label>
          <label>
            {f.mode === "pct" ? "%" : "Days"}
            <input className="form-control" aria-label={f.mode === "pct" ? "%" : "Days"} value={f.number} onChange={(e) => set({ number: e.target.value })} />
          </label>
        </>
      )}
      {f.op === "bulkDuration" && (
        <>
          <label>
            Apply to
            <select className="form-control" aria-label="Apply to" value={f.scope.kind} onChange={(e) => set({ scope: { kind: e.target.value as ScopeKind } })}>
              {BULK_KINDS.filter((k) => !k.needsCodes || hasCodes).map((k) => (
                <option key={k.kind} value={k.kind}>
                  {k.label}
                </option>
              ))}
            </select>
          </label>
          {f.scope.kind === "wbs" && (
            <select className="form-control" aria-label="WBS element" value={f.scope.wbsId ?? ""} onChange={(e) => set({ scope: { kind: "wbs", wbsId: e.target.value === "" ? null : Number(e.target.value) } })}>
              <option value="">Choose WBS…</option>
              {wbsOptions(context).map((w) => (
                <option key={w.id} value={w.id}>
                  {w.label.replace(/^ +/, (s) => "\u00a0".repeat(s.length))}
                </option>
              ))}
            </select>
          )}
          {f.scope.kind === "code" && (
            <select className="form-control" aria-label="Code value" value={f.scope.codeId ?? ""} onChange={(e) => set({ scope: { kind: "code", codeId: e.target.value === "" ? null : Number(e.target.value) } })}>
              <option value="">Choose code value…</option>
              {context?.codeTypes.map((t) => (
                <optgroup key={t.id} label={t.name}>
                  {t.values.map((v) => (
                    <option key={v.id} value={v.id}>{`${v.value} ${v.description} (${v.count})`}</option>
                  ))}
                </optgroup>
              ))}
            </select>
          )}
          {f.scope.kind === "activities" && (
            <textarea className="form-control" rows={2} aria-label="Activity IDs" placeholder="A1010, A1020 …" value={f.scopeText} onChange={(e) => set({ scopeText: e.target.value })} />
          )}
          <label>
            Remaining duration change, % (+10 = 10 % slower)
            <input className="form-control" aria-label="Remaining duration change, %" value={f.number} onChange={(e) => set({ number: e.target.value })} />
          </label>
        </>
      )}
      {f.op === "constraint" && (
        <>
          <label>
            Constraint
            <select className="form-control" aria-label="Constraint" value={f.constraint} onChange={(e) => set({ constraint: e.target.value })}>
              {CONSTRAINT_TYPES.map(([code, label]) => (
                <option key={code} value={code}>
                  {label}
                </option>
              ))}
            </select>
          </label>
          <label>
            Date
            <input className="form-control" type="date" aria-label="Date" disabled={f.constraint === ""} value={f.date} onChange={(e) => set({ date: e.target.value })} />
          </label>
        </>
      )}
      {(f.op === "addRelationship" || f.op === "modifyRelationship") && (
        <>
          <label>
            Type
            <select
              className="form-control"
              aria-label="Type"
              value={f.op === "modifyRelationship" && !f.relKindChosen ? "" : f.relKind}
              onChange={(e) => set(e.target.value === "" ? { relKindChosen: false } : { relKind: e.target.value, relKindChosen: true })}
            >
              {f.op === "modifyRelationship" && <option value="">{linkKind ? `${linkKind} (keep)` : "(keep)"}</option>}
              {["FS", "SS", "FF", "SF"].map((k) => (
                <option key={k} value={k}>
                  {k}
                </option>
              ))}
            </select>
          </label>
          <label>
            Lag (days)
            <input className="form-control" aria-label="Lag (days)" value={f.lag} onChange={(e) => set({ lag: e.target.value })} />
          </label>
        </>
      )}
      {(f.op === "calendar" || f.op === "fragnet") && (
        <label>
          {f.op === "fragnet" ? "Calendar (default: successor’s)" : "Calendar"}
          <select
            className="form-control"
            aria-label={f.op === "fragnet" ? "Calendar (default: successor’s)" : "Calendar"}
            value={f.op === "fragnet" && f.calendarId === null ? "" : (f.calendarId ?? "")}
            onChange={(e) => set({ calendarId: e.target.value === "" ? null : Number(e.target.value) })}
          >
            {f.op === "fragnet" && <option value="">Same as successor</option>}
            {calendars.map((c) => (
              <option key={c.id} value={c.id}>
                {calendarLabel(c)}
              </option>
            ))}
          </select>
        </label>
      )}
      {f.op === "fragnet" && (
        <>
          <label>
            New Activity ID
            <input className="form-control" aria-label="New Activity ID" value={f.code} onChange={(e) => set({ code: e.target.value })} />
          </label>
          <label>
            Description
            <input className="form-control" aria-label="Description" placeholder="e.g. Late design approval" value={f.description} onChange={(e) => set({ description: e.target.value })} />
          </label>
          <label>
            Days
            <input className="form-control" aria-label="Days" value={f.number} onChange={(e) => set({ number: e.target.value })} />
          </label>
        </>
      )}
      {f.op === "dataDate" && (
        <>
          <label>
            New data date
            <input className="form-control" type="date" aria-label="New data date" value={f.date} onChange={(e) => set({ date: e.target.value })} />
          </label>
          <p className="muted small">Remaining durations and progress are not re-statused — this shows the effect of the time passing with no progress.</p>
        </>
      )}
      <div className="row gap">
        <button type="button" className="btn primary" onClick={add}>
          Add change
        </button>
        {problem && <span className="sc-problem">{problem}</span>}
      </div>
    </div>
  );
}
