// The choice of the activities a bulk change applies to.
import { scopeKinds, splitIds, wbsOptions } from "./scenarioModel";
import type { ScenarioContext, Scope, ScopeKind } from "../../engine/scenarioTypes";
import "./scenario.css";

export function ScopePicker({
  context,
  scope,
  onChange,
}: {
  context: ScenarioContext | null;
  scope: Scope;
  onChange: (scope: Scope) => void;
}) {
  const num = (v: string) => (v === "" ? null : Number(v));
  return (
    <div className="sc-form">
      <select
        className="form-control"
        aria-label="Apply to"
        value={scope.kind}
        onChange={(e) => onChange({ kind: e.target.value as ScopeKind })}
      >
        {scopeKinds(context).map((k) => (
          <option key={k.kind} value={k.kind}>
            {k.label}
          </option>
        ))}
      </select>
      {scope.kind === "resource" && (
        <select className="form-control" aria-label="Resource" value={scope.resourceId ?? ""} onChange={(e) => onChange({ kind: "resource", resourceId: num(e.target.value) })}>
          <option value="">Choose resource…</option>
          {context?.resources.map((r) => (
            <option key={r.id} value={r.id}>{`${r.code} ${r.name} (${r.activities})`}</option>
          ))}
        </select>
      )}
      {scope.kind === "calendar" && (
        <select className="form-control" aria-label="Calendar" value={scope.calendarId ?? ""} onChange={(e) => onChange({ kind: "calendar", calendarId: num(e.target.value) })}>
          <option value="">Choose calendar…</option>
          {context?.calendars
            .filter((c) => c.activities > 0)
            .map((c) => (
              <option key={c.id} value={c.id}>{`${c.name} (${c.activities})`}</option>
            ))}
        </select>
      )}
      {scope.kind === "wbs" && (
        <select className="form-control" aria-label="WBS element" value={scope.wbsId ?? ""} onChange={(e) => onChange({ kind: "wbs", wbsId: num(e.target.value) })}>
          <option value="">Choose WBS…</option>
          {wbsOptions(context).map((w) => (
            <option key={w.id} value={w.id}>
              {w.label.replace(/^ +/, (s) => "\u00a0".repeat(s.length))}
            </option>
          ))}
        </select>
      )}
      {scope.kind === "code" && (
        <select className="form-control" aria-label="Code value" value={scope.codeId ?? ""} onChange={(e) => onChange({ kind: "code", codeId: num(e.target.value) })}>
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
      {scope.kind === "activities" && (
        <textarea
          className="form-control"
          rows={2}
          aria-label="Activity IDs"
          placeholder="A1010, A1020 …"
          defaultValue={(scope.activities ?? []).join(", ")}
          onChange={(e) => onChange({ kind: "activities", activities: splitIds(e.target.value) })}
        />
      )}
    </div>
  );
}
