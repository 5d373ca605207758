// The log of recorded engine runs, newest first, and the validation of the engine against P6's last
// calculation on the selected project.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, PageHeader, Panel, StatCard, VirtualTable, formatDate, formatNumber, formatPct } from "../../components";
import { agreementShare, runProjectText, runResultText, verdictTone } from "./historyModel";
import "../../shared/simulation/montecarlo.css";
import { useSimulationHistoryState } from "./useSimulationHistoryState";

const MODULE = moduleById("simulation-history");

export default function SimulationHistoryPage() {
  const { selection, datasets, runs, validation, busy, error, validate } = useSimulationHistoryState();

  const r = validation?.reconciliation;
  return (
    <div className="page-stack">
      <PageHeader
        module={MODULE}
        actions={
          <button className="btn primary" disabled={!selection || busy} onClick={() => void validate()}>
            {busy ? "Running CPM…" : "Validate CPM engine on this project"}
          </button>
        }
      />
      {error && <ErrorBox error={error} />}
      {validation && r && (
        <Panel title={`CPM reconciliation — run #${validation.runId}`} eyebrow="Norvo engine vs P6's last calculation">
          <div className="mc-cards">
            <StatCard label="Verdict" value={r.verdict.toUpperCase()} sub={`${r.activitiesCompared} incomplete activities compared`} tone={verdictTone(r.verdict)} />
            <StatCard
              label="Project finish"
              value={formatDate(r.norvoProjectFinish, true)}
              sub={`P6: ${formatDate(r.p6ProjectFinish, true)}`}
              tone={r.norvoProjectFinish === r.p6ProjectFinish ? "ok" : "bad"}
            />
            <StatCard label="Early start exact" value={formatPct(agreementShare(r.earlyStart))} sub={`≤1 day ${formatPct(agreementShare(r.earlyStart, "within1d"))}`} />
            <StatCard label="Early finish exact" value={formatPct(agreementShare(r.earlyFinish))} sub={`≤1 day ${formatPct(agreementShare(r.earlyFinish, "within1d"))}`} />
            <StatCard label="Total float ≤1h" value={formatPct(agreementShare(r.totalFloat, "within1h"))} sub={`exact ${formatPct(agreementShare(r.totalFloat))}`} />
            <StatCard label="Critical agreement" value={formatPct(agreementShare(r.criticalAgreement))} sub={`CPM ${formatNumber(validation.elapsedMs, 0)} ms`} />
          </div>
          {r.staleP6Activities > 0 && (
            <div style={{ color: "var(--warn)" }}>
              {`${r.staleP6Activities} not-started activities carry P6 early dates that disagree with P6's own remaining early dates — the schedule was edited after its last calculation. Re-schedule (F9) in P6 and re-export for a conclusive comparison.`}
            </div>
          )}
          <h3>Acceptance criteria</h3>
          {r.criteria.map(([text, passed]) => (
            <div key={text} style={{ color: passed ? "var(--ok)" : "var(--bad)" }}>{`${passed ? "✓" : "✗"} ${text}`}</div>
          ))}
          <h3>Engine diagnostics</h3>
          {validation.diagnostics.length === 0 ? <div>None.</div> : validation.diagnostics.map((d) => <div key={d.code}>{`${d.severity} · ${d.message} (${d.count})`}</div>)}
          <h3>Largest differences</h3>
          <VirtualTable
            testId="largest-differences"
            rows={r.worst.slice(0, 40)}
            rowHeight={28}
            maxHeight={360}
            head={<tr><th>Activity</th><th>Field</th><th>P6</th><th>Norvo</th><th style={{ textAlign: "right" }}>Δ h</th></tr>}
            renderRow={(w, i) => (
              <tr key={i}>
                <td className="ident" title={w.name}>
                  {w.code}
                </td>
                <td>{w.field}</td>
                <td className={w.p6 ? "date" : undefined}>{w.p6 ? formatDate(w.p6, true) : formatNumber(w.p6Value, 1)}</td>
                <td className={w.norvo ? "date" : undefined}>{w.norvo ? formatDate(w.norvo, true) : formatNumber(w.norvoValue, 1)}</td>
                <td style={{ textAlign: "right" }}>{formatNumber(w.diffHrs, 1)}</td>
              </tr>
            )}
          />
        </Panel>
      )}
      <Panel title="Run log" eyebrow="All engine runs">
        {!runs ? (
          <Loading />
        ) : runs.length === 0 ? (
          <EmptyState
            icon="History"
            title="No runs yet"
            text="Engine runs are recorded here with their inputs, engine version and results. Scenario, delay, Monte Carlo, optimisation, levelling and turnaround runs appear here as you record them."
          />
        ) : (
          <VirtualTable
            testId="run-log"
            className="grid fit-table"
            rows={runs}
            rowHeight={28}
            maxHeight={440}
            head={
              <tr><th>#</th><th>Type</th><th className="date">When</th><th>User</th><th style={{ width: "50%" }}>Dataset / project</th><th>Engine</th><th style={{ textAlign: "right" }}>ms</th><th style={{ width: "50%" }}>Result</th></tr>
            }
            renderRow={(run) => (
              <tr key={run.id}>
                <td>{run.id}</td>
                <td>{run.runType}</td>
                <td className="date">{run.createdAt}</td>
                <td>{run.user ?? "—"}</td>
                <td className="give" title={runProjectText(run, datasets)}>{runProjectText(run, datasets)}</td>
                <td>{run.engineVersion}</td>
                <td style={{ textAlign: "right" }}>{formatNumber(run.elapsedMs, 0)}</td>
                <td className="give" title={runResultText(run)}>{runResultText(run)}</td>
              </tr>
            )}
          />
        )}
      </Panel>
    </div>
  );
}
