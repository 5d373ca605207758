// Activity-by-activity differences between two versions of the selected project.
import { Note, Panel, StatCard, deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import { ComparisonFrame } from "../../shared/versions/ComparisonFrame";
import { GanttComparison } from "../../shared/versions/GanttComparison";
import { COMPARE_TABS, comparisonCards, comparisonCsv } from "../../shared/versions/comparisonView";
import type { CompareTab, RowOrder } from "../../shared/versions/comparisonView";
import { useScheduleComparisonState } from "./useScheduleComparisonState";
import type { CompareRow } from "../../engine/versionTypes";
import "../../shared/versions/compare.css";
import "../../shared/statCards.css";

const MAX_ROWS = 2500;

function StateChip({ state }: { state: CompareRow["state"] }) {
  const colour = state === "added" ? "var(--ok)" : state === "deleted" ? "var(--bad)" : "var(--muted)";
  return (
    <span className="small-chip" style={{ color: colour, borderColor: colour }}>
      {state}
    </span>
  );
}

function Delta({ value, bold = false }: { value: number | null; bold?: boolean }) {
  return (
    <td className="num" style={{ color: deltaTone(value), fontWeight: bold ? 700 : undefined }}>
      {formatSigned(value)}
    </td>
  );
}

function RowsTable({ rows, tab }: { rows: CompareRow[]; tab: CompareTab }) {
  const shown = rows.slice(0, MAX_ROWS);
  if (rows.length === 0) return <p className="muted pad">No differences in this view.</p>;
  const money = tab === "resources";
  return (
    <>
      <div style={{ overflow: "auto", maxHeight: 620 }}>
        <table className="grid compare-rows">
          <thead>
            <tr>
              <th>Activity</th>
              <th>State</th>
              {money ? (
                <>
                  <th className="num">A units</th>
                  <th className="num">B units</th>
                  <th className="num">Δ units</th>
                  <th className="num">A cost</th>
                  <th className="num">B cost</th>
                  <th className="num">Δ cost</th>
                </>
              ) : (
                <>
                  <th>A start</th>
                  <th>B start</th>
                  <th className="num">Δ start</th>
                  <th>A finish</th>
                  <th>B finish</th>
                  <th className="num">Δ finish</th>
                  <th className="num">A dur</th>
                  <th className="num">B dur</th>
                  <th className="num">A TF</th>
                  <th className="num">B TF</th>
                  <th>Critical</th>
                </>
              )}
            </tr>
          </thead>
          <tbody>
            {shown.map((r, i) => (
              <tr key={`${r.key}-${i}`}>
                <td>
                  <b className="ident">{r.code}</b>
                  <div className="muted small">{r.name}</div>
                </td>
                <td>
                  <StateChip state={r.state} />
                </td>
                {money ? (
                  <>
                    <td className="num">{formatNumber(r.aUnits, 1)}</td>
                    <td className="num">{formatNumber(r.bUnits, 1)}</td>
                    <Delta value={r.bUnits - r.aUnits} />
                    <td className="num">{formatNumber(r.aCost, 2)}</td>
                    <td className="num">{formatNumber(r.bCost, 2)}</td>
                    <td className="num" style={{ color: deltaTone(r.bCost - r.aCost) }}>
                      {formatSigned(r.bCost - r.aCost, 2)}
                    </td>
                  </>
                ) : (
                  <>
                    <td className="date">{formatDate(r.aStart)}</td>
                    <td className="date">{formatDate(r.bStart)}</td>
                    <Delta value={r.startVarDays} />
                    <td className="date">{formatDate(r.aFinish)}</td>
                    <td className="date">{formatDate(r.bFinish)}</td>
                    <Delta value={r.finishVarDays} bold />
                    <td className="num">{formatNumber(r.aDurationDays, 1)}</td>
                    <td className="num" style={{ color: deltaTone(r.durationVarDays) }}>
                      {formatNumber(r.bDurationDays, 1)}
                    </td>
                    <td className="num">{formatNumber(r.aFloatDays, 1)}</td>
                    <td className="num">{formatNumber(r.bFloatDays, 1)}</td>
                    <td>
                      {r.aCritical ? "Yes" : "No"} →{" "}
                      <b style={{ color: !r.aCritical && r.bCritical ? "var(--bad)" : undefined }}>{r.bCritical ? "Yes" : "No"}</b>
                    </td>
                  </>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      {rows.length > MAX_ROWS && (
        <p className="muted pad">
          Showing {formatNumber(MAX_ROWS)} of {formatNumber(rows.length)} rows — filter, or use Export CSV for everything.
        </p>
      )}
    </>
  );
}

export function ScheduleComparisonPage() {
  const { comparison, tab, setTab, text, setText, changedOnly, setChangedOnly, order, setOrder, rows, canShowInExplorer, showInExplorer } = useScheduleComparisonState();

  return (
    <ComparisonFrame
      moduleId="schedule-comparison"
      comparison={comparison}
      busyText="Comparing…"
      exportName="comparison"
      exportLabel="comparison"
      exportRows={comparisonCsv}
    >
      {(reply) => (
        <>
          <div className="stat-cards">
            {comparisonCards(reply).map((c) => (
              <StatCard key={c.label} label={c.label} value={c.value} sub={c.sub} tone={c.tone} />
            ))}
          </div>
          <Panel padding={0}>
            <div className="tabs" role="tablist">
              {COMPARE_TABS.map((t) => (
                <button
                  key={t.key}
                  type="button"
                  role="tab"
                  aria-selected={tab === t.key}
                  className={`tab${tab === t.key ? " active" : ""}`}
                  onClick={() => setTab(t.key)}
                >
                  {t.label}
                </button>
              ))}
            </div>
            <div className="row gap pad tool-row">
              <input
                className="form-control"
                placeholder="Filter activities"
                aria-label="Filter activities"
                value={text}
                onChange={(e) => setText(e.target.value)}
              />
              <label className="check-row">
                <input type="checkbox" checked={changedOnly} onChange={(e) => setChangedOnly(e.target.checked)} /> Changed only
              </label>
              <select
                className="form-control"
                aria-label="Order"
                value={order}
                onChange={(e) => setOrder(e.target.value as RowOrder)}
              >
                <option value="variance">Largest finish variance first</option>
                <option value="date">By date</option>
              </select>
              <span className="muted">{formatNumber(rows.length)} rows</span>
              <button
                type="button"
                className="btn"
                disabled={!canShowInExplorer}
                onClick={showInExplorer}
              >
                Show in Schedule Explorer
              </button>
            </div>
            {tab === "gantt" ? (
              <GanttComparison rows={rows} dataDate={reply.dataDateB} labelA={reply.a.label} labelB={reply.b.label} />
            ) : (
              <RowsTable rows={rows} tab={tab} />
            )}
          </Panel>
          <Note>
            Variances are calendar days, B minus A (positive = later). Activities are matched by P6 GUID, then by Activity
            ID. Critical = total float at or below the project's critical threshold as calculated in P6. Cost and units are
            budgeted values from resource assignments and expenses.
          </Note>
        </>
      )}
    </ComparisonFrame>
  );
}

export default ScheduleComparisonPage;
