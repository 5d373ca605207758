// The calendars the project uses, as the scenario's changes leave them; a click selects one for the forms.
import { Panel, formatNumber } from "../../components";
import type { Edit } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import { effectiveWeek, isChanged, shownHoursPerDay, weekHours, workDaysText } from "./calendarModel";
import type { PageCalendar } from "./calendarModel";
import "./calendarSimulator.css";

export function CalendarTablePanel({
  calendars,
  selectedId,
  edits,
  onSelect,
}: {
  calendars: PageCalendar[];
  selectedId: number | null;
  edits: Edit[];
  onSelect: (id: number) => void;
}) {
  return (
    <Panel title="Calendars used by this project">
      <div className="scroll-box" style={{ maxHeight: 480 }}>
        <table className="sc-table cal-calendars" data-testid="calendar-table">
          <thead>
            <tr>
              <th>Calendar</th>
              <th className="num">Activities</th>
              <th className="num">h/day</th>
              <th className="num">h/week</th>
              <th>Work days</th>
            </tr>
          </thead>
          <tbody>
            {calendars.map((c) => {
              const w = effectiveWeek(c, edits);
              return (
                <tr
                  key={c.id}
                  onClick={() => onSelect(c.id)}
                  style={{ cursor: "pointer", background: c.id === selectedId ? "var(--selected, rgba(37,99,235,0.08))" : undefined }}
                >
                  <td>
                    <b>{c.name}</b> {c.created && <span className="small-chip">new</span>}{" "}
                    {isChanged(c.id, edits) && (
                      <span className="small-chip" style={{ color: "var(--warn)" }}>
                        changed
                      </span>
                    )}
                  </td>
                  <td className="num">{c.activities}</td>
                  <td className="num">{formatNumber(shownHoursPerDay(c, edits), 1)}</td>
                  <td className="num">{formatNumber(weekHours(w), 1)}</td>
                  <td>{workDaysText(w)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </Panel>
  );
}
