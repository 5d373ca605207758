// The schedule health page: the DCMA 14-point and further checks of the selected project, the score,
// a drill-through of the activities each check flagged, the threshold editor and the CSV export.
import { useNavigate } from "react-router-dom";
import { Check, Circle, X } from "lucide-react";
import { useModuleLink } from "../../state/useModuleLink";
import { useScheduleHealthState } from "./useScheduleHealthState";
import { moduleById } from "../../catalogue/modules";
import {
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  StatCard,
  formatDate,
  formatNumber,
  IdName,
  pageState,
  VirtualTable,
} from "../../components";
import {
  THRESHOLD_ROWS,
  checkValueText,
  checksByCategory,
  criticalPathTestLine,
  dcmaCard,
  defaultThresholds,
  drillLimitLine,
  DRILL_LIMIT,
  scoreTone,
  thresholdEntry,
} from "./healthModel";
import type { HealthCheck } from "./healthModel";
import "../../shared/statCards.css";
import "./scheduleHealth.css";

const MODULE = moduleById("schedule-health");

function Mark({ passed }: { passed: boolean | null }) {
  if (passed === true) return <Check size={15} color="var(--ok)" aria-label="passed" />;
  if (passed === false) return <X size={15} color="var(--bad)" aria-label="failed" />;
  return <Circle size={12} color="var(--muted)" aria-label="not applicable" />;
}

export default function ScheduleHealthPage() {
  const {
    selection, project, report, working, setWorking, selected, setSelected, editorOpen, setEditorOpen, busy, error,
    filter, setFilter, run, exportCsv, saveDefaults, check, rows, cpt, flaggedCount,
  } = useScheduleHealthState();
  const navigate = useNavigate();
  const link = useModuleLink();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn" onClick={() => setEditorOpen((o) => !o)}>
            Thresholds
          </button>
          <button className="btn" disabled={!report} onClick={() => void exportCsv()}>
            Export CSV
          </button>
          <button className="btn primary" disabled={busy} onClick={() => run(working)}>
            {busy ? "Analysing…" : "Re-run"}
          </button>
        </>
      }
    />
  );

  const showInExplorer = (check: HealthCheck, activityId?: number) =>
    navigate(
      link("schedule-explorer", {
        handOff: { explorerFilter: { label: check.name, ids: check.activityIds }, selectedActivityId: activityId ?? null },
      }),
    );

  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {editorOpen && working && (
        <Panel title="Assessment thresholds" eyebrow="Organisation / project settings">
          <div className="threshold-grid" style={{ display: "grid", gridTemplateColumns: "repeat(auto-fill, minmax(250px, 1fr))", gap: 8 }}>
            {THRESHOLD_ROWS.map((row) => (
              <label key={row.key} className="form-row" style={{ display: "flex", gap: 8, alignItems: "center" }}>
                <span style={{ flex: 1 }}>{row.label}</span>
                <input
                  type="number"
                  step="any"
                  aria-label={row.label}
                  value={working[row.key]}
                  style={{ width: 80 }}
                  onChange={(e) => setWorking({ ...working, [row.key]: thresholdEntry(e.target.value) })}
                />
                <span className="hint">{row.unit}</span>
              </label>
            ))}
            <label className="check-row">
              <input
                type="checkbox"
                checked={working.resourcesScored}
                onChange={(e) => setWorking({ ...working, resourcesScored: e.target.checked })}
              />{" "}
              Score activities without resources
            </label>
          </div>
          <div style={{ display: "flex", gap: 8, marginTop: 10 }}>
            <button className="btn" onClick={() => setWorking(defaultThresholds())}>
              Reset to DCMA defaults
            </button>
            <button className="btn" onClick={() => run(working)}>
              Preview
            </button>
            <button className="btn primary" onClick={() => void saveDefaults()}>
              Save as default
            </button>
          </div>
          <Note>Saved thresholds apply to every project and to the score on Project Overview.</Note>
        </Panel>
      )}
      {!report ? (
        !error && <Loading label="Analysing schedule…" />
      ) : (
        <>
          <div className="stat-cards" style={{ display: "grid", gridTemplateColumns: "repeat(6, 1fr)", gap: 10, margin: "12px 0" }}>
            <StatCard
              label="Health score"
              value={report.score === null ? "—" : formatNumber(report.score, 0)}
              sub={`${report.checksPassed} of ${report.checksApplicable} applicable checks passed`}
              tone={scoreTone(report.score)}
            />
            <StatCard label="DCMA checks" value={dcmaCard(report.checks)} sub="applicable DCMA checks passed" />
            <StatCard
              label="Flagged activities"
              value={formatNumber(flaggedCount, 0)}
              sub={`of ${formatNumber(report.population, 0)} activities`}
              tone={flaggedCount > 0 ? "warn" : "ok"}
            />
            <StatCard label="Critical path test" value={cpt.value} sub={cpt.sub} tone={cpt.tone} />
            <StatCard
              label="Engine validation"
              value={report.criticalPathTest ? report.criticalPathTest.engineVerdict.toUpperCase() : "—"}
              sub="Norvo CPM vs P6 on this project"
              tooltip={report.criticalPathTest?.engineNote ?? undefined}
              tone={report.criticalPathTest?.engineVerdict === "pass" ? "ok" : "warn"}
            />
            <StatCard label="Data date" value={formatDate(report.dataDate)} sub={project?.shortName ?? ""} />
          </div>
          <div className="health-columns">
            <Panel className="health-checks" title="Checks" eyebrow="Click a check to see the activities behind it" padding={0}>
              <table className="grid checks-table">
                <thead>
                  <tr>
                    <th />
                    <th>DCMA</th>
                    <th>Check</th>
                    <th className="num">Value</th>
                    <th>Threshold</th>
                    <th className="num">Flagged</th>
                  </tr>
                </thead>
                <tbody>
                  {checksByCategory(report.checks).map((group) => [
                    <tr key={`cat-${group.category}`} className="category-row">
                      <td colSpan={6} style={{ fontWeight: 700, background: "var(--header-bg)" }}>
                        {group.category}
                      </td>
                    </tr>,
                    ...group.checks.map((c) => (
                      <tr
                        key={c.id}
                        data-check={c.id}
                        className={c.id === selected ? "selected" : undefined}
                        style={{ cursor: "pointer" }}
                        onClick={() => {
                          setSelected(c.id);
                          setFilter("");
                        }}
                      >
                        <td>
                          <Mark passed={c.passed} />
                        </td>
                        <td>{c.dcma ?? ""}</td>
                        <td>
                          <b>{c.name}</b>
                          <div className="muted" style={{ fontSize: 11 }}>
                            {c.description}
                          </div>
                        </td>
                        <td className="num">{checkValueText(c)}</td>
                        <td>{c.threshold}</td>
                        <td className="num" style={{ color: c.flagged > 0 && c.passed === false ? "var(--bad)" : undefined }}>
                          {formatNumber(c.flagged, 0)}
                        </td>
                      </tr>
                    )),
                  ])}
                </tbody>
              </table>
            </Panel>
            {!check ? (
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
            )}
          </div>
          <Note>
            {report.basis}. Float and dates are as last calculated in P6; the critical-path test and circular-logic check run on the Norvo CPM engine.
          </Note>
        </>
      )}
    </div>
  );
}
