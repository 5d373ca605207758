// The overview's lists: the upcoming milestones, the risk indicators from the schedule checks and the
// top-level WBS breakdown with its filter.
import { EmptyState, Note, Panel, counted, formatDate, formatDays, formatNumber } from "../../components";
import { ModuleLink } from "../../components/ModuleLink";
import "../../shared/overview.css";
import { varianceText, wbsMatches } from "./overviewModel";
import type { OverviewReply } from "./overviewModel";

function ProgressBar({ value }: { value: number }) {
  const w = Math.min(100, Math.max(0, value));
  return (
    <span className="progress-track" style={{ display: "inline-block", width: 60, height: 5, background: "var(--grid, #ddd)", borderRadius: 3, marginRight: 6 }}>
      <span style={{ display: "block", width: `${w}%`, height: "100%", background: "var(--accent)", borderRadius: 3 }} />
    </span>
  );
}

export function UpcomingMilestonesPanel({ o }: { o: OverviewReply }) {
  return (
    <Panel title="Upcoming milestones" eyebrow="Next 12 not complete">
      {o.upcomingMilestones.length === 0 ? (
        <EmptyState icon="Flag" title="No upcoming milestones" />
      ) : (
        <div style={{ maxHeight: 340, overflow: "auto" }}>
          <table className="grid">
            <thead>
              <tr><th>ID</th><th>Milestone</th><th>Forecast</th><th>Planned</th><th>Variance</th><th>Float</th></tr>
            </thead>
            <tbody>
              {o.upcomingMilestones.map((m) => (
                <tr key={m.id}>
                  <td className="ident">{m.code}</td>
                  <td>
                    {m.critical && <span className="chip" style={{ background: "var(--critical-bar, var(--bad))", color: "#fff", marginRight: 6 }}>Critical</span>}
                    {m.name}
                  </td>
                  <td className="date">{formatDate(m.date)}</td>
                  <td className="date">{formatDate(m.planned)}</td>
                  <td style={{ color: m.varianceDays !== null && m.varianceDays > 0.5 ? "var(--bad)" : undefined }}>{varianceText(m.varianceDays, "d")}</td>
                  <td>{formatDays(m.totalFloatDays)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </Panel>
  );
}

export function RiskIndicatorsPanel({ o }: { o: OverviewReply }) {
  return (
    <Panel title="Project risk indicators" eyebrow="From schedule checks" actions={<ModuleLink className="btn" module="schedule-health">Health details</ModuleLink>}>
      <div className="risk-lines">
        {o.riskIndicators.map(([label, count, text]) => (
          <div key={label} className="risk-line" style={{ display: "flex", justifyContent: "space-between", gap: 12, padding: "6px 0" }}>
            <div>
              <b>{label}</b>
              <div className="muted">{text}</div>
            </div>
            <div className="risk-count" style={{ fontSize: 22, color: count > 0 ? "var(--bad)" : "var(--ok)" }}>{count}</div>
          </div>
        ))}
      </div>
      <Note>
        {`${counted(o.relationshipCount, "relationship")} · ${counted(o.resourceAssignmentCount, "resource assignment")} · cost data ${o.hasCostData ? "present" : "not present"}`}
      </Note>
    </Panel>
  );
}

export function WbsBreakdownPanel({ o, filter, setFilter }: { o: OverviewReply; filter: string; setFilter: (text: string) => void }) {
  return (
    <Panel
      title="WBS breakdown"
      eyebrow="Top-level WBS"
      actions={<input className="input" placeholder="Filter WBS…" value={filter} onChange={(e) => setFilter(e.target.value)} />}
    >
      <div style={{ maxHeight: 420, overflow: "auto" }}>
        <table className="grid wbs-table">
          <thead>
            <tr><th>WBS</th><th>Name</th><th>Activities</th><th>Done</th><th>Active</th><th>Critical</th><th>Start</th><th>Finish</th><th>% complete</th></tr>
          </thead>
          <tbody>
            {o.wbsBreakdown.filter((r) => wbsMatches(r, filter)).map((r) => (
              <tr key={r.id}>
                <td className="ident">{r.code}</td>
                <td>{r.name}</td>
                <td>{r.activities}</td>
                <td>{r.completed}</td>
                <td>{r.inProgress}</td>
                <td style={{ color: r.critical !== 0 ? "var(--bad)" : undefined }}>{r.critical}</td>
                <td className="date">{formatDate(r.start)}</td>
                <td className="date">{formatDate(r.finish)}</td>
                <td><ProgressBar value={r.percentComplete} />{formatNumber(r.percentComplete, 0)}%</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Panel>
  );
}
