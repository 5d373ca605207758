// The work week of the selected calendar: presets, the week editor, the hours per day and "Apply work week".
import { Note, Panel, formatNumber } from "../../components";
import { WEEK_PRESETS, weekTextHours, weekToText } from "./calendarModel";
import type { PageCalendar } from "./calendarModel";
import type { WeekForm } from "./calendarForms";
import { WeekEditor } from "./WeekEditor";

export function WorkWeekPanel({ calendar, form }: { calendar: PageCalendar; form: WeekForm }) {
  const { week, setWeek, hoursPerDay, setHoursPerDay, applyWeek } = form;
  return (
    <Panel
      title={`Work week — ${calendar.name}`}
      eyebrow="Standard working time"
      actions={
        <button type="button" className="btn" title="Back to this calendar's current week" onClick={() => setWeek(weekToText(calendar.week))}>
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
  );
}
