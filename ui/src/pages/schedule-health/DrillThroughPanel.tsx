// The drill-through of the chosen check: its note, the activities it flagged with the reason for each
// (filtered, up to the drill limit) and the hand-off of them to the Schedule Explorer.
import { useNavigate } from "react-router-dom";
import { IdName, Note, Panel, VirtualTable, formatDate, formatNumber } from "../../components";
import { useModuleLink } from "../../state/useModuleLink";
import { DRILL_LIMIT, criticalPathTestLine, drillLimitLine } from "./healthModel";
import type { FlaggedActivity, HealthCheck, HealthReport } from "./healthModel";
import "./scheduleHealth.css";

export function DrillThroughPanel({
  report,
  check,
  rows,
  filter,
  setFilter,
}: {
  report: HealthReport;
  check: HealthCheck | null;
  rows: FlaggedActivity[];
  filter: string;
  setFilter: (text: string) => void;
}) {
  const navigate = useNavigate();
  const link = useModuleLink();
  const showInExplorer = (check: HealthCheck, activityId?: number) =>
    navigate(
      link("schedule-explorer", {
        handOff: { explorerFilter: { label: check.name, ids: check.activityIds }, selectedActivityId: activityId ?? null },
      }),
    );
  return !check ? (
    <Panel className="health-drill" title="Select a check" eyebrow="Drill-through">
      <Note>Choose a check on the left to list the activities it flagged and why.</Note>
    </Panel>
  ) : (
    <Panel
      className="health-drill"
      title={check.name}
      eyebrow={`${formatNumber(check.flagged, 0)} flagged of ${formatNumber(check.population, 0)}`}
      actions={
        check.activityIds.length > 0 && (
          <button className="btn small" onClick={() => showInExplorer(check)}>
            Show in Schedule Explorer
          </button>
        )
      }
    >
      {check.note && <Note>{check.note}</Note>}
      {check.id === "critical-path-test" && report.criticalPathTest && <p>{criticalPathTestLine(report.criticalPathTest)}</p>}
      {check.activityIds.length === 0 ? (
        <Note>
          {check.passed === false ? "This check fails at project level; no individual activities to list." : "No activities flagged."}
        </Note>
      ) : (
        <>
          <input
            type="search"
            placeholder="Filter flagged activities"
            aria-label="Filter flagged activities"
            value={filter}
            onChange={(e) => setFilter(e.target.value)}
            style={{ width: "100%", marginBottom: 8 }}
          />
          <VirtualTable
            className="grid fit-table drill-table"
            rows={rows.slice(0, DRILL_LIMIT)}
            rowHeight={42}
            head={
              <tr>
                <th style={{ width: "45%" }}>Activity</th>
                <th style={{ width: "55%" }}>Reason</th>
                <th className="date">Start</th>
                <th className="date">Finish</th>
                <th className="num">TF</th>
              </tr>
            }
            renderRow={(a) => (
              <tr key={a.id} title="Open in Schedule Explorer" style={{ cursor: "pointer" }} onClick={() => showInExplorer(check, a.id)}>
                <td>
                  <IdName code={a.code} name={a.name} stacked />
                </td>
                <td className="give" title={check.details[String(a.id)]}>
                  {check.details[String(a.id)]}
                </td>
                <td className="date">{formatDate(a.start)}</td>
                <td className="date">{formatDate(a.finish)}</td>
                <td className="num">{formatNumber(a.totalFloatDays, 1)}</td>
              </tr>
            )}
          />
          {rows.length > DRILL_LIMIT && <Note>{drillLimitLine(rows.length)}</Note>}
        </>
      )}
    </Panel>
  );
}
