// The rows of a comparison tab as a table: each activity's state and, by the tab, its dates, durations,
// floats and criticality in A and B with their changes, or its units and costs; at most 2,500 rows.
import { deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import type { CompareTab } from "../../shared/versions/comparisonView";
import type { CompareRow } from "../../engine/versionTypes";
import "../../shared/versions/compare.css";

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

export function ComparisonRowsTable({ rows, tab }: { rows: CompareRow[]; tab: CompareTab }) {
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
