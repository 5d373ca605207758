// The plan by top-level WBS element (the phases) and its milestones with their hours from the window start.
import { formatNumber } from "../../components";
import "../../shared/scenario/scenario.css";
import { dateTime } from "./turnaroundModel";
import type { TurnaroundReply } from "./turnaroundModel";

export function PhaseTable({ reply }: { reply: TurnaroundReply }) {
  return (
    <div className="scroll-box" style={{ maxHeight: 440 }}>
      <table className="sc-table" data-testid="phase-table">
        <thead>
          <tr>
            <th>Top-level WBS</th>
            <th>Start</th>
            <th>Finish</th>
            <th className="num">Hours</th>
            <th className="num">Activities</th>
            <th className="num">Critical</th>
          </tr>
        </thead>
        <tbody>
          {reply.phases.map((p) => (
            <tr key={p.wbs}>
              <td>
                <b className="ident">{p.wbs}</b>
              </td>
              <td className="date">{dateTime(p.start)}</td>
              <td className="date">{dateTime(p.finish)}</td>
              <td className="num">{formatNumber(p.hours, 0)}</td>
              <td className="num">{p.activities}</td>
              <td className="num">{p.critical}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function MilestoneTable({ reply }: { reply: TurnaroundReply }) {
  return (
    <div className="scroll-box" style={{ maxHeight: 440 }}>
      <table className="sc-table" data-testid="milestone-table">
        <thead>
          <tr>
            <th>Milestone</th>
            <th>Date</th>
            <th className="num">Hours from start</th>
          </tr>
        </thead>
        <tbody>
          {reply.milestones.map((m) => (
            <tr key={m.code}>
              <td>
                <b className="ident">{m.code}</b> {m.name}
              </td>
              <td className="date">{dateTime(m.date)}</td>
              <td className="num">{formatNumber(m.hoursFromStart, 0)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
