// The compression's two tables: the changes it keeps (crashed activities and overlapped links) and the
// log of its steps with the finish, the gain and the cost of each.
import { WholeWords, formatAmount, formatDate, formatNumber } from "../../components";
import type { CompressionReply } from "../../shared/planner/compressionModel";
import "../../shared/scenario/scenario.css";
import "./compression.css";

export function CompressionChanges({ reply }: { reply: CompressionReply }) {
  return (
    <table className="sc-table" data-testid="compression-actions">
      <thead>
        <tr>
          <th>Type</th>
          <th>Activity / link</th>
          <th>Change</th>
          <th className="num">Cost</th>
        </tr>
      </thead>
      <tbody>
        {reply.actions.map((a, i) => (
          <tr key={i}>
            <td>
              <span className="small-chip compression-kind" style={{ color: a.kind === "crash" ? "var(--bad)" : "var(--accent)" }}>
                {a.kind}
              </span>
            </td>
            <td>
              <b className="ident">{a.code}</b>
              <div className="muted small">{a.name}</div>
            </td>
            <td>
              <WholeWords>{a.detail}</WholeWords>
            </td>
            <td className="num">{formatAmount(a.cost)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function CompressionSteps({ reply }: { reply: CompressionReply }) {
  return (
    <table className="sc-table" data-testid="compression-steps">
      <thead>
        <tr>
          <th className="num">#</th>
          <th>Change</th>
          <th>Finish</th>
          <th className="num">Gain (d)</th>
          <th className="num">Cost</th>
          <th className="num">Cumulative</th>
        </tr>
      </thead>
      <tbody>
        {reply.steps.map((s) => (
          <tr key={s.n}>
            <td className="num">{s.n}</td>
            <td>
              <span className="muted">{s.kind}:</span> <WholeWords>{s.detail}</WholeWords>
            </td>
            <td className="date">{formatDate(s.finish)}</td>
            <td className="num">{formatNumber(s.gainDays, 2)}</td>
            <td className="num">{formatAmount(s.cost)}</td>
            <td className="num">{formatAmount(s.cumulativeCost)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
