// Recorded Monte Carlo runs of the project compared side by side (up to four), and one pair of runs before
// and after risk responses with one seed.
import { moduleById } from "../../catalogue/modules";
import {
  ChartLegend,
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  StatCard,
  VirtualTable,
  deltaTone,
  formatDate,
  formatNumber,
  formatSigned,
  pageState,
} from "../../components";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import { JobProgress } from "../../shared/simulation/JobProgress";
import { SimulationDetailTabs } from "../../shared/simulation/SimulationDetailTabs";
import { daysBetween } from "../../shared/simulation/mcModel";
import type { McResult } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import "./scheduleRisk.css";
import { MAX_TICKED, RUN_COLOURS, runLabel, sideBySideRows, storedMinute, toggleTick, topRiskDriver } from "./scheduleRiskModel";
import { useScheduleRiskState } from "./useScheduleRiskState";

const MODULE = moduleById("schedule-risk");
// A run's name gives way (to an ellipsis, the whole name in its tooltip) before the dates do: in the run
// list it takes the room its nine other columns leave, in the side-by-side table's heads the room of the
// dates below them.

export default function ScheduleRiskPage() {
  const { selection, job, running, stop, runs, ticked, setTicked, error, loaded, beforeAfter, exportCsv, setUp } = useScheduleRiskState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!selection || running} onClick={() => void beforeAfter()}>Run before vs after response</button>
          <button className="btn" onClick={setUp}>Set up simulation</button>
          <button className="btn" disabled={loaded.length === 0} onClick={() => void exportCsv()}>CSV</button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const ref = loaded[0]?.result;
  const p = (r: McResult, n: number) => r.finish.percentiles[n] ?? null;
  const driver = ref ? topRiskDriver(ref) : null;
  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      <JobProgress job={job} onStop={stop} />
      <Panel title="Simulation runs for this project" eyebrow="Tick up to four to compare">
        {!runs ? (
          <Loading />
        ) : runs.length === 0 ? (
          <EmptyState title="No simulations yet" text="Run a Monte Carlo simulation (or use “Run before vs after response”) to analyse schedule risk here." />
        ) : (
          <VirtualTable
            testId="sr-runs"
            className="grid fit-table sr-runs-table"
            rows={runs}
            rowHeight={30}
            maxHeight={300}
            head={
              <tr><th /><th className="grow">Run</th><th className="date">When</th><th>Iterations</th><th>Deterministic</th><th>Confidence</th><th>P50</th><th>P80</th><th>P90</th><th>Converged</th></tr>
            }
            renderRow={(r) => {
              const on = ticked.includes(r.id);
              return (
                <tr key={r.id}>
                  <td>
                    <input type="checkbox" aria-label={`Compare run ${r.id}`} checked={on} disabled={!on && ticked.length >= MAX_TICKED} onChange={() => setTicked((t) => toggleTick(t, r.id))} />
                  </td>
                  <td>
                    <div className="id-name">
                      <strong className="ident">{`#${r.id}`}</strong>{" "}
                      <span className="id-name-text" title={runLabel(r, r.id)}>{r.summary?.label}</span>
                    </div>
                  </td>
                  <td className="date">{storedMinute(r.createdAt)}</td>
                  <td>{formatNumber(r.iterations, 0)}</td>
                  <td className="date">{formatDate(r.summary?.deterministic)}</td>
                  <td>{`${formatNumber(r.summary?.confidence, 0)}%`}</td>
                  <td className="date">{formatDate(r.summary?.p50)}</td>
                  <td className="date"><strong>{formatDate(r.summary?.p80)}</strong></td>
                  <td className="date">{formatDate(r.summary?.p90)}</td>
                  <td>{r.summary?.converged ? "✓" : "⚠"}</td>
                </tr>
              );
            }}
          />
        )}
      </Panel>
      {ref && (
        <>
          <div className="mc-cards" data-testid="sr-cards">
            <StatCard
              label="Deterministic finish"
              value={formatDate(ref.deterministicFinish)}
              sub={`${formatNumber(ref.deterministicConfidencePct, 0)}% chance of meeting it`}
              tone={ref.deterministicConfidencePct < 50 ? "bad" : "warn"}
            />
            <StatCard label="Risk-adjusted finish (P80)" value={formatDate(p(ref, 80))} sub={`P50 ${formatDate(p(ref, 50))} · P90 ${formatDate(p(ref, 90))}`} />
            <StatCard
              label="Schedule contingency to P80"
              value={`${formatSigned(daysBetween(ref.deterministicFinish, p(ref, 80)))} d`}
              sub={`to P90: ${formatSigned(daysBetween(ref.deterministicFinish, p(ref, 90)))} d`}
              tone="warn"
            />
            {loaded.length >= 2 ? (
              <StatCard
                label={`P80 change, #${loaded[1].id} vs #${loaded[0].id}`}
                value={<span data-testid="sr-p80-change">{`${formatSigned(daysBetween(p(ref, 80), p(loaded[1].result, 80)))} d`}</span>}
                sub="calendar days (negative = earlier)"
              />
            ) : (
              <StatCard label="Top risk driver" value={driver?.code ?? "—"} sub={driver?.title ?? "no risk events in this run"} />
            )}
          </div>
          <Panel title="Cumulative probability of finishing by date" eyebrow={loaded.map((l) => runLabel(l.run, l.id)).join(" vs ")}>
            <FinishDistributionChart results={loaded.map((l) => l.result)} markers={[{ label: "Deterministic", date: ref.deterministicFinish, colour: "var(--muted)" }]} />
            <ChartLegend items={loaded.map((l, i) => ({ color: RUN_COLOURS[i], label: runLabel(l.run, l.id) }))} />
          </Panel>
          {loaded.length >= 2 && (
            <Panel title="Side by side">
              <VirtualTable
                testId="sr-side-by-side"
                className="grid fit-table"
                rows={sideBySideRows(loaded.map((l) => l.result))}
                rowHeight={28}
                maxHeight={360}
                head={<tr><th>Percentile</th>{loaded.map((l) => <th key={l.id} className="give" title={runLabel(l.run, l.id)}>{runLabel(l.run, l.id)}</th>)}</tr>}
                renderRow={(row) => (
                  <tr key={row.label}>
                    <td title={row.label}>{row.label}</td>
                    {row.cells.map((c, i) => (
                      <td key={i} className="date">
                        {formatDate(c.date)} {c.delta !== null && <span style={{ color: deltaTone(c.delta) }}>{`(${formatSigned(c.delta)})`}</span>}
                      </td>
                    ))}
                  </tr>
                )}
              />
            </Panel>
          )}
          <Panel title={`Details of run #${loaded[0].id}`}>
            <SimulationDetailTabs result={ref} />
          </Panel>
          <Note>
            All dates come from Norvo engine recalculations of the network in each iteration. Contingency = P80 (or P90) minus the deterministic finish. Ratings and assumptions are
            only as good as the inputs: review the uncertainty rules and risk register with the project team.
          </Note>
        </>
      )}
    </div>
  );
}
