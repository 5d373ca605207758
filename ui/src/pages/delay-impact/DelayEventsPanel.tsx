// The delay events of the analysis, in order: each with its name, party and date, moved earlier or later,
// removed with its changes, and the changes of the chosen one listed under it.
import { X } from "lucide-react";
import { Panel } from "../../components";
import { EditList } from "../../shared/scenario/EditList";
import { moved } from "../../shared/scenario/scenarioModel";
import { DELAY_RESPONSIBILITY } from "../../engine/scenarioTypes";
import type { DelayEvent, Edit, EditOutcome, ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import { editsOf, newDelayEvent, removeEvent, replaceGroup } from "./delayModel";
import "./delayImpact.css";

export function DelayEventsPanel({
  context,
  edits,
  events,
  chosen,
  outcomes,
  setSelected,
  setEvents,
  update,
}: {
  context: ScenarioContext | null;
  edits: Edit[];
  events: DelayEvent[];
  chosen: DelayEvent | null;
  outcomes: EditOutcome[] | undefined;
  setSelected: (id: string | null) => void;
  setEvents: (events: DelayEvent[]) => void;
  update: (edits: Edit[], events?: DelayEvent[]) => void;
}) {
  return (
    <Panel
      title={`Delay events (${events.length})`}
      actions={
        <button
          type="button"
          className="btn small"
          onClick={() => {
            const e = newDelayEvent(events.length);
            setEvents([...events, e]);
            setSelected(e.id);
          }}
        >
          + Event
        </button>
      }
    >
      {events.length === 0 && (
        <p className="muted">
          Add a delay event (e.g. late design approval, weather, late delivery), then add the delays it caused: extra days on activities
          or a new delay activity inserted into the logic.
        </p>
      )}
      <div className="sc-form">
        {events.map((ev, i) => {
          const count = editsOf(edits, ev.id).length;
          const set = (part: Partial<DelayEvent>) => setEvents(events.map((x) => (x.id === ev.id ? { ...x, ...part } : x)));
          return (
            <div key={ev.id} className={`sc-event${chosen?.id === ev.id ? " selected" : ""}`} data-event={ev.id} onClick={() => setSelected(ev.id)}>
              <div className="row gap-s di-event-head">
                <input type="checkbox" title="Include in analysis" aria-label="Include in analysis" checked={ev.enabled} onChange={() => set({ enabled: !ev.enabled })} />
                <span>{i + 1}.</span>
                <input className="form-control di-event-name" aria-label="Event name" value={ev.name} onChange={(e) => set({ name: e.target.value })} />
                <button type="button" className="btn small" disabled={i === 0} onClick={() => setEvents(moved(events, i, -1))}>
                  Earlier
                </button>
                <button type="button" className="btn small" disabled={i === events.length - 1} onClick={() => setEvents(moved(events, i, 1))}>
                  Later
                </button>
                <button
                  type="button"
                  className="btn small"
                  title="Remove event and its changes"
                  aria-label="Remove event and its changes"
                  onClick={() => {
                    const next = removeEvent(edits, events, ev.id);
                    update(next.edits, next.events);
                  }}
                >
                  <X size={12} />
                </button>
              </div>
              <div className="row gap-s di-event-line">
                <select className="form-control" aria-label="Responsible party" value={ev.party} onChange={(e) => set({ party: e.target.value })}>
                  {DELAY_RESPONSIBILITY.map((p) => (
                    <option key={p}>{p}</option>
                  ))}
                </select>
                <input
                  className="form-control"
                  type="date"
                  title="Event date (for the record)"
                  aria-label="Event date"
                  value={ev.date ?? ""}
                  onChange={(e) => set({ date: e.target.value === "" ? null : e.target.value })}
                />
                <span className="muted small">{`${count} ${count === 1 ? "change" : "changes"}`}</span>
              </div>
              {chosen?.id === ev.id && (
                <EditList
                  context={context}
                  edits={editsOf(edits, ev.id)}
                  outcomes={outcomes}
                  onChange={(next) => update(replaceGroup(edits, (e) => e.event === ev.id, next))}
                />
              )}
            </div>
          );
        })}
      </div>
    </Panel>
  );
}
