// The week editor: one row per day, a tick for working, up to two periods as time texts.
import { useEffect, useState } from "react";
import { X } from "lucide-react";
import { formatNumber } from "../../components";
import { WEEKDAYS } from "../../engine/scenarioTypes";
import { addSecondPeriod, dayTextHours, parseTime, removeSecondPeriod, setTime, tickDay } from "./calendarModel";
import type { WeekText } from "./calendarModel";
import "../../shared/scenario/scenario.css";
import "./calendarSimulator.css";

// A time input that takes effect when the field is left; an invalid text is ignored.
function TimeInput({ value, label, onCommit }: { value: string; label: string; onCommit: (text: string) => void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  return (
    <input
      className="form-control week-time"
      aria-label={label}
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => {
        if (parseTime(text) === null) setText(value);
        else onCommit(text);
      }}
    />
  );
}

export function WeekEditor({ week, onChange }: { week: WeekText; onChange: (week: WeekText) => void }) {
  return (
    <table className="sc-table week-editor" data-testid="week-editor">
      <thead>
        <tr>
          <th>Day</th>
          <th>Work</th>
          <th>Period 1</th>
          <th>Period 2</th>
          <th className="num">Hours</th>
        </tr>
      </thead>
      <tbody>
        {week.map((day, d) => (
          <tr key={d}>
            <td>{WEEKDAYS[d]}</td>
            <td>
              <input type="checkbox" aria-label={`${WEEKDAYS[d]} works`} checked={day.length > 0} onChange={(e) => onChange(tickDay(week, d, e.target.checked))} />
            </td>
            <td>
              {day[0] && (
                <span className="week-period">
                  <TimeInput label={`${WEEKDAYS[d]} start 1`} value={day[0][0]} onCommit={(t) => onChange(setTime(week, d, 0, 0, t))} />–
                  <TimeInput label={`${WEEKDAYS[d]} end 1`} value={day[0][1]} onCommit={(t) => onChange(setTime(week, d, 0, 1, t))} />
                </span>
              )}
            </td>
            <td>
              {day[1] ? (
                <span className="week-period">
                  <TimeInput label={`${WEEKDAYS[d]} start 2`} value={day[1][0]} onCommit={(t) => onChange(setTime(week, d, 1, 0, t))} />–
                  <TimeInput label={`${WEEKDAYS[d]} end 2`} value={day[1][1]} onCommit={(t) => onChange(setTime(week, d, 1, 1, t))} />
                  <button type="button" className="btn icon week-remove" title="Remove second period" onClick={() => onChange(removeSecondPeriod(week, d))}>
                    <X size={12} />
                  </button>
                </span>
              ) : (
                day.length === 1 && (
                  <button type="button" className="btn small week-add" onClick={() => onChange(addSecondPeriod(week, d))}>
                    + period
                  </button>
                )
              )}
            </td>
            <td className="num">{formatNumber(dayTextHours(day), 1)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
