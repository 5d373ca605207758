// Calendar Simulator: other work weeks, holidays, shutdowns and extra shifts, calendar copies and moves of
// activities to another calendar, each an ordinary scenario change re-run a quarter of a second after the
// last one.
import { moduleById } from "../../catalogue/modules";
import {
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  formatDate,
  formatNumber,
  pageState,
  VirtualTable,
} from "../../components";
import { EditList } from "../../shared/scenario/EditList";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import { ScenarioBar } from "../../shared/scenario/ScenarioBar";
import { EngineBaseWarning, ScenarioKpis, ScenarioResultTabs } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { WeekEditor } from "./WeekEditor";
import {
  WEEK_PRESETS,
  effectiveWeek,
  exceptionLine,
  isChanged,
  shownHoursPerDay,
  weekHours,
  weekTextHours,
  weekToText,
  withWork,
  workDaysText,
} from "./calendarModel";
import type { ExceptionForm } from "./calendarModel";
import { useCalendarSimulatorState } from "./useCalendarSimulatorState";
import "./calendarSimulator.css";

const MODULE = moduleById("calendar-simulator");

const weekdayName = (date: string) => {
  const d = new Date(`${date.slice(0, 10)}T00:00:00Z`);
  return Number.isNaN(d.getTime()) ? "" : d.toLocaleDateString(undefined, { weekday: "short", timeZone: "UTC" });
};

export default function CalendarSimulatorPage() {
  const {
    selection, working, setWorking, list, save, result, exportCsv, contextError, fullContext, selected, calendars,
    selectedId, select, week, setWeek, hoursPerDay, setHoursPerDay, applyWeek, exception, setException, addException,
    scope, setScope, moveTo, setMoveTo, moveActivities, newName, setNewName, createCalendar, message, setEdits,
    runError, running,
  } = useCalendarSimulatorState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <ScenarioBar
            module="calendar-simulator"
            working={working}
            setWorking={setWorking}
            list={list}
            texts={{ picker: "Saved calendar scenario", unsaved: "Unsaved calendar scenario", name: "Scenario name" }}
            save={{ disabled: !working.dirty, onSave: (asNew) => void save(asNew) }}
            csv={{ disabled: !result, onClick: () => void exportCsv() }}
          />
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !fullContext, loadingLabel: "Calculating the base schedule…" });
  if (state || !fullContext) return state;

  const name = selected?.name ?? "…";
  return (
    <div className="page-stack">
      {header}
      <div className="sc-columns cal-columns">
        <div className="sc-column">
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
                  const w = effectiveWeek(c, working.edits);
                  return (
                    <tr
                      key={c.id}
                      onClick={() => select(c.id)}
                      style={{ cursor: "pointer", background: c.id === selectedId ? "var(--selected, rgba(37,99,235,0.08))" : undefined }}
                    >
                      <td>
                        <b>{c.name}</b> {c.created && <span className="small-chip">new</span>}{" "}
                        {isChanged(c.id, working.edits) && (
                          <span className="small-chip" style={{ color: "var(--warn)" }}>
                            changed
                          </span>
                        )}
                      </td>
                      <td className="num">{c.activities}</td>
                      <td className="num">{formatNumber(shownHoursPerDay(c, working.edits), 1)}</td>
                      <td className="num">{formatNumber(weekHours(w), 1)}</td>
                      <td>{workDaysText(w)}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            </div>
          </Panel>
          {selected && (
            <Panel
              title={`Work week — ${name}`}
              eyebrow="Standard working time"
              actions={
                <button type="button" className="btn" title="Back to this calendar's current week" onClick={() => setWeek(weekToText(selected.week))}>
                  Reset
                </button>
              }
            >
              <div className="row gap" style={{ flexWrap: "wrap", marginBottom: 8 }}>
                {WEEK_PRESETS.map((p) => (
                  <button key={p.label} type="button" className="btn" title={p.tooltip} onClick={() => setWeek(weekToText(p.week()))}>
                    {p.label}
                  </button>
                ))}
              </div>
              <WeekEditor week={week} onChange={setWeek} />
              <div className="row gap" style={{ marginTop: 8, alignItems: "center" }}>
                <span>{formatNumber(weekTextHours(week), 1)} h/week ·</span>
                <label title="Used to show durations in days; defaults to the longest work day">
                  Hours per day{" "}
                  <input
                    className="form-control num"
                    type="number"
                    aria-label="Hours per day"
                    placeholder="auto"
                    style={{ width: 70 }}
                    value={hoursPerDay}
                    onChange={(e) => setHoursPerDay(e.target.value)}
                  />
                </label>
                <button type="button" className="btn primary" onClick={applyWeek}>
                  Apply work week
                </button>
              </div>
              <Note>P6 stores durations in hours, so longer work days finish the same hours of work in fewer days. Applies to every activity on this calendar.</Note>
            </Panel>
          )}
          {selected && (
            <Panel title={`Holidays, shutdowns and extra shifts — ${name}`}>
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
                {selected.upcomingExceptions.length > 0 && (
                  <details>
                    <summary>{selected.upcomingExceptions.length} existing exceptions from the data date</summary>
                    <VirtualTable
                      className="sc-table small"
                      testId="calendar-exceptions"
                      rows={selected.upcomingExceptions}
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
          )}
          <Panel title="Move activities to another calendar">
            <div className="sc-form">
              <div>Activities</div>
              <ScopePicker context={fullContext} scope={scope} onChange={setScope} />
              <label>
                Calendar
                <select className="form-control" aria-label="Target calendar" value={moveTo} onChange={(e) => setMoveTo(e.target.value)}>
                  <option value="">Choose calendar…</option>
                  {fullContext.calendars.map((c) => (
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
                New calendar (copy of {name})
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
          {message && <ErrorBox error={message} />}
          <Panel title={`Changes (${working.edits.length})`}>
            <EditList context={fullContext} edits={working.edits} outcomes={result?.outcomes} onChange={setEdits} />
          </Panel>
        </div>
        <div className="sc-column">
          {runError && <ErrorBox error={runError} />}
          {!result ? (
            <Loading label="Recalculating…" />
          ) : (
            <>
              <EngineBaseWarning result={result} />
              <ScenarioKpis result={result} />
              <ScenarioResultTabs result={result} extra={running ? "recalculating…" : undefined} />
            </>
          )}
        </div>
      </div>
    </div>
  );
}
