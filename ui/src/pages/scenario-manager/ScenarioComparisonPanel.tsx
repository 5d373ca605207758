// The comparison of the ticked scenarios, recalculated against the current schedule: the finish, its
// change, the critical counts and the other counts per scenario, and each milestone's dates.
import { Panel, VirtualTable, deltaTone, formatDate, formatSigned } from "../../components";
import type { ScenarioCompareReply } from "../../engine/scenarioTypes";
import { COMPARISON_COUNT_ROWS } from "./scenarioManagerModel";
import "../../shared/scenario/scenario.css";

export function ScenarioComparisonPanel({ comparison, onExport }: { comparison: ScenarioCompareReply; onExport: () => void }) {
  return (
    <Panel
      title="Scenario comparison"
      eyebrow="All scenarios recalculated against the current schedule"
      actions={
        <button type="button" className="btn" onClick={onExport}>
          CSV
        </button>
      }
    >
      <table className="sc-table" aria-label="Scenario comparison">
        <thead>
          <tr>
            <th>Metric</th>
            <th>Base (engine)</th>
            {comparison.scenarios.map((s) => (
              <th key={s.id}>{s.name}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          <tr>
            <td>Project finish</td>
            <td className="date">{formatDate(comparison.baseFinish)}</td>
            {comparison.scenarios.map((s) => (
              <td key={s.id} className="date">
                {formatDate(s.finish)}
              </td>
            ))}
          </tr>
          <tr>
            <td>Finish change (days)</td>
            <td>—</td>
            {comparison.scenarios.map((s) => (
              <td key={s.id} style={{ color: deltaTone(s.deltaDays), fontWeight: 700 }}>
                {formatSigned(s.deltaDays)}
              </td>
            ))}
          </tr>
          <tr>
            <td>Critical activities</td>
            <td>{comparison.baseCritical}</td>
            {comparison.scenarios.map((s) => (
              <td key={s.id}>{s.critical}</td>
            ))}
          </tr>
          {COMPARISON_COUNT_ROWS.map(([label, text]) => (
            <tr key={label}>
              <td>{label}</td>
              <td>—</td>
              {comparison.scenarios.map((s) => (
                <td key={s.id}>{text(s)}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      {comparison.milestones.length > 0 && (
        <>
          <h3 className="sub-heading">{`Milestones (${comparison.milestones.length})`}</h3>
          <VirtualTable
            className="sc-table"
            testId="scenario-milestones"
            rows={comparison.milestones}
            rowHeight={28}
            maxHeight={400}
            head={
              <tr>
                <th>Milestone</th>
                <th className="date">Base (engine)</th>
                {comparison.scenarios.map((s) => (
                  <th key={s.id}>{s.name}</th>
                ))}
              </tr>
            }
            renderRow={(m) => (
              <tr key={m.code}>
                <td title={`${m.code} ${m.name}`}>
                  <b>{m.code}</b> {m.name}
                </td>
                <td className="date">{formatDate(m.base)}</td>
                {comparison.scenarios.map((s) => {
                  const cell = m.scenarios[String(s.id)];
                  return (
                    <td key={s.id} className="date" style={{ color: deltaTone(cell?.deltaDays) }}>
                      {formatDate(cell?.date)}
                      {cell?.deltaDays ? ` (${formatSigned(cell.deltaDays)})` : ""}
                    </td>
                  );
                })}
              </tr>
            )}
          />
        </>
      )}
    </Panel>
  );
}
