// The shift-by-shift table: each 12-hour shift's working, critical and finishing activities and the
// milestones falling due in it, the first few on its line and the whole list of one shift below.
import { useState } from "react";
import { VirtualTable, WholeWords } from "../../components";
import "../../shared/scenario/scenario.css";
import "./turnaround.css";
import { dateTime, shiftMilestones, shiftTable } from "./turnaroundModel";
import type { TurnaroundReply } from "./turnaroundModel";

export function ShiftTable({ reply }: { reply: TurnaroundReply }) {
  // The shift whose milestones are listed below the table; a new plan lists none.
  const [open, setOpen] = useState<{ of: TurnaroundReply; start: string } | null>(null);
  const shift = open?.of === reply ? reply.shifts.find((s) => s.start === open.start) : undefined;
  return (
    <>
      <VirtualTable
        className="sc-table fit-table"
        testId="shift-table"
        rows={shiftTable(reply.shifts)}
        rowHeight={30}
        head={
          <tr>
            <th className="date">Shift (12 h)</th>
            <th className="num">Hour</th>
            <th className="keep">Working</th>
            <th className="num">Critical</th>
            <th className="num">Finishing</th>
            <th className="grow">Milestones</th>
          </tr>
        }
        renderRow={(s) => {
          const cell = shiftMilestones(s.milestones);
          return (
            <tr key={s.start}>
              <td className="date">{dateTime(s.start)}</td>
              <td className="num">{s.hour}</td>
              <td>
                <span className="ta-bar">
                  <span className="ta-bar-fill" style={{ width: `${(s.share * 100).toFixed(1)}%` }} />
                </span>{" "}
                {s.working}
              </td>
              <td className="num" style={{ color: s.critical > 0 ? "var(--bad)" : undefined }}>
                {s.critical}
              </td>
              <td className="num">{s.finishing}</td>
              <td className="give">
                <div className="ta-milestones">
                  <span className="ta-milestone-list" title={s.milestones.join(", ")}>
                    {cell.text}
                  </span>
                  {cell.more > 0 && (
                    <button
                      type="button"
                      className="btn small"
                      aria-expanded={shift?.start === s.start}
                      title={`List the ${s.milestones.length} milestones of this shift below the table`}
                      onClick={() => setOpen(shift?.start === s.start ? null : { of: reply, start: s.start })}
                    >
                      {`${cell.more} more`}
                    </button>
                  )}
                </div>
              </td>
            </tr>
          );
        }}
      />
      {shift && (
        <div className="ta-shift-milestones" data-testid="shift-milestones">
          <div className="row gap">
            <b>
              {`Milestones finishing in the shift from `}
              <span className="date">{dateTime(shift.start)}</span>
              {` (${shift.milestones.length})`}
            </b>
            <button type="button" className="btn small" onClick={() => setOpen(null)}>
              Close
            </button>
          </div>
          <ul>
            {shift.milestones.map((m, i) => (
              <li key={i}>
                <WholeWords>{m}</WholeWords>
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}
