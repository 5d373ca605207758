// Holidays, shutdowns and extra shifts of the selected calendar, and the exceptions it already has.
import { Panel, VirtualTable, formatDate } from "../../components";
import "../../shared/scenario/scenario.css";
import { exceptionLine, withWork } from "./calendarModel";
import type { ExceptionForm, PageCalendar } from "./calendarModel";
import type { ExceptionFormState } from "./calendarForms";

const weekdayName = (date: string) => {
  const d = new Date(`${date.slice(0, 10)}T00:00:00Z`);
  return Number.isNaN(d.getTime()) ? "" : d.toLocaleDateString(undefined, { weekday: "short", timeZone: "UTC" });
};

export function ExceptionPanel({ calendar, form }: { calendar: PageCalendar; form: ExceptionFormState }) {
  const { exception, setException, addException } = form;
  return (
    <Panel title={`Holidays, shutdowns and extra shifts — ${calendar.name}`}>
      <div className="sc-form">
        <label>
          From
          <input className="form-control" type="date" aria-label="From" value={exception.from} onChange={(e) => setException({ ...exception, from: e.target.value })} />
        </label>
        <label>
          To
          <input className="form-control" type="date" aria-label="To" value={exception.to} onChange={(e) => setException({ ...exception, to: e.target.value })} />
        </label>
        <label>
          Make these days
          <select
            className="form-control"
            aria-label="Make these days"
            value={exception.work ? "work" : "nonwork"}
            onChange={(e) => setException(withWork(exception, e.target.value === "work"))}
          >
            <option value="nonwork">Non-work (holiday / shutdown / weather)</option>
            <option value="work">Working (extra shift)</option>
          </select>
        </label>
        <label>
          Apply to
          <select
            className="form-control"
            aria-label="Apply to days"
            value={exception.only}
            onChange={(e) => setException({ ...exception, only: e.target.value as ExceptionForm["only"] })}
          >
            <option value="work">Normal work days only</option>
            <option value="nonwork">Normal non-work days only</option>
            <option value="all">Every day in the range</option>
          </select>
        </label>
        {exception.work && (
          <label>
            Hours
            <span className="row gap">
              <input className="form-control" aria-label="Shift start" style={{ width: 70 }} value={exception.start} onChange={(e) => setException({ ...exception, start: e.target.value })} />–
              <input className="form-control" aria-label="Shift end" style={{ width: 70 }} value={exception.end} onChange={(e) => setException({ ...exception, end: e.target.value })} />
            </span>
          </label>
        )}
        <label>
          Label (optional)
          <input
            className="form-control"
            aria-label="Label (optional)"
            placeholder="e.g. Christmas shutdown"
            value={exception.label}
            onChange={(e) => setException({ ...exception, label: e.target.value })}
          />
        </label>
        <button type="button" className="btn" onClick={addException}>
          Add to scenario
        </button>
        {calendar.upcomingExceptions.length > 0 && (
          <details>
            <summary>{calendar.upcomingExceptions.length} existing exceptions from the data date</summary>
            <VirtualTable
              className="sc-table small"
              testId="calendar-exceptions"
              rows={calendar.upcomingExceptions}
              rowHeight={26}
              maxHeight={240}
              renderRow={(ex, i) => (
                <tr key={i}>
                  <td>{exceptionLine({ date: formatDate(ex.date), periods: ex.periods }, weekdayName(ex.date))}</td>
                </tr>
              )}
            />
          </details>
        )}
      </div>
    </Panel>
  );
}
