// What completed work achieved per group, each rate one click from becoming a factor.
import { Loading, Note, Panel, VirtualTable, deltaTone, formatNumber } from "../../components";
import type { InsightRow } from "./productivityModel";
import "./productivity.css";

export function InsightsPanel({ insights, applyInsight }: { insights: InsightRow[] | null; applyInsight: (row: InsightRow) => void }) {
  return (
    <Panel title="Observed productivity (completed work)">
      {!insights ? (
        <Loading />
      ) : insights.length === 0 ? (
        <p className="muted">Not enough completed work to measure (needs at least three completed activities with actual dates per group).</p>
      ) : (
        <VirtualTable
          testId="insights"
          className="grid pd-insights"
          rows={insights}
          rowHeight={40}
          maxHeight={320}
          head={
            <tr>
              <th>Group</th>
              <th className="num">Done</th>
              <th className="num">Achieved</th>
              <th />
            </tr>
          }
          renderRow={(row) => (
            <tr key={`${row.group}:${row.label}`}>
              <td title={`${row.group}: ${row.label}`}>
                <div className="pd-insight-label" title={`${row.group}: ${row.label}`}>
                  {row.label}
                </div>
                <div className="muted small pd-insight-group">{row.group}</div>
              </td>
              <td className="num">{row.observed.completed}</td>
              <td className="num" style={{ fontWeight: 700, color: deltaTone(100 - row.observed.factorPct) }}>
                {formatNumber(row.observed.factorPct, 0)}%
              </td>
              <td>
                <button className="btn" title="Apply the observed rate to the remaining work in this group" onClick={() => applyInsight(row)}>
                  Use
                </button>
              </td>
            </tr>
          )}
        />
      )}
      <Note>Achieved = planned (original) duration ÷ actual working time of completed activities. Below 100% means work took longer than planned.</Note>
    </Panel>
  );
}
