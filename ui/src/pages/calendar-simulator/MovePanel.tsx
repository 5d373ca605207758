// Moves activities to another calendar, and makes a copy of the selected calendar to change for some only.
import { Note, Panel } from "../../components";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import type { PageCalendar } from "./calendarModel";
import type { MoveForm } from "./calendarForms";

export function MovePanel({ context, selected, form }: { context: ScenarioContext; selected: PageCalendar | null; form: MoveForm }) {
  const { scope, setScope, moveTo, setMoveTo, moveActivities, newName, setNewName, createCalendar } = form;
  return (
    <Panel title="Move activities to another calendar">
      <div className="sc-form">
        <div>Activities</div>
        <ScopePicker context={context} scope={scope} onChange={setScope} />
        <label>
          Calendar
          <select className="form-control" aria-label="Target calendar" value={moveTo} onChange={(e) => setMoveTo(e.target.value)}>
            <option value="">Choose calendar…</option>
            {context.calendars.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="btn" onClick={moveActivities}>
          Add to scenario
        </button>
        <label>
          New calendar (copy of {selected?.name ?? "…"})
          <span className="row gap">
            <input
              className="form-control"
              aria-label="New calendar name"
              placeholder="e.g. Night shift 7×12"
              value={newName}
              onChange={(e) => setNewName(e.target.value)}
            />
            <button type="button" className="btn" disabled={!selected || !newName.trim()} onClick={createCalendar}>
              Create
            </button>
          </span>
        </label>
        <Note>Create a copy to change working time for some activities only: create it, change its work week, then move the activities to it.</Note>
      </div>
    </Panel>
  );
}
