// The ordered list of a scenario's edits: switch, reorder, remove, and what the last run made of each.
import { ArrowDown, ArrowUp, X } from "lucide-react";
import { describeEdit, moved } from "./scenarioModel";
import { WholeWords } from "../../components/WholeWords";
import { contextIds } from "./contextIds";
import type { DelayEvent, Edit, EditOutcome, ScenarioContext } from "../../engine/scenarioTypes";
import "./scenario.css";

export function EditList({
  context,
  edits,
  outcomes,
  onChange,
  events,
}: {
  context: ScenarioContext | null;
  edits: Edit[];
  outcomes?: EditOutcome[] | null;
  onChange: (edits: Edit[]) => void;
  events?: DelayEvent[];
}) {
  if (edits.length === 0) return <p className="muted">No changes yet. Add one above — the schedule recalculates automatically.</p>;
  const byId = new Map((outcomes ?? []).map((o) => [o.id, o]));
  const replace = (i: number, e: Edit) => onChange(edits.map((x, j) => (j === i ? e : x)));
  return (
    <div>
      {edits.map((e, i) => {
        const outcome = e.enabled ? byId.get(e.id) : undefined;
        return (
          <div key={e.id} className={`sc-edit-line${e.enabled ? "" : " off"}`} data-edit={e.id}>
            <input type="checkbox" title="Include this change" aria-label="Include this change" checked={e.enabled} onChange={() => replace(i, { ...e, enabled: !e.enabled })} />
            <div className="sc-edit-text">
              <div>
                <WholeWords known={context ? contextIds(context) : undefined}>{describeEdit(e, context)}</WholeWords>
              </div>
              {outcome && (
                <div className={outcome.ok ? "sc-outcome-ok" : "sc-outcome-bad"}>
                  <WholeWords known={context ? contextIds(context) : undefined}>{`${outcome.ok ? "✓" : "✗"} ${outcome.message}`}</WholeWords>
                </div>
              )}
              {events && (
                <select className="form-control" aria-label="Event of the change" value={e.event && events.some((v) => v.id === e.event) ? e.event : ""} onChange={(x) => replace(i, { ...e, event: x.target.value === "" ? null : x.target.value })}>
                  <option value="">(no event — included in combined only)</option>
                  {events.map((v) => (
                    <option key={v.id} value={v.id}>
                      {v.name}
                    </option>
                  ))}
                </select>
              )}
            </div>
            {i > 0 && (
              <button type="button" className="btn small" title="Move up" aria-label="Move up" onClick={() => onChange(moved(edits, i, -1))}>
                <ArrowUp size={12} />
              </button>
            )}
            {i < edits.length - 1 && (
              <button type="button" className="btn small" title="Move down" aria-label="Move down" onClick={() => onChange(moved(edits, i, 1))}>
                <ArrowDown size={12} />
              </button>
            )}
            <button type="button" className="btn small" title="Remove" aria-label="Remove" onClick={() => onChange(edits.filter((_, j) => j !== i))}>
              <X size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
