// Recorded Monte Carlo runs of the project compared side by side (up to four), and one pair of runs before
// and after risk responses with one seed.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { useActions, useSelection } from "../../state/AppContext";
import { moduleById } from "../../catalogue/modules";
import { callEngine, rejectionText } from "../../engine/bridge";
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
  saveTextFile,
  toCsv,
  pageState,
} from "../../components";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import { JobProgress } from "../../shared/simulation/JobProgress";
import { SimulationDetailTabs } from "../../shared/simulation/SimulationDetailTabs";
import { useSimulationJob } from "../../shared/simulation/useSimulationJob";
import { daysBetween } from "../../shared/simulation/mcModel";
import type { McResult } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import {
  MAX_TICKED,
  RUN_COLOURS,
  beforeAfterConfig,
  runLabel,
  scheduleRiskCsvRows,
  sideBySideRows,
  tickedAfterList,
  toggleTick,
  topRiskDriver,
} from "./scheduleRiskModel";
import type { LoadedRun, McRunRecord } from "./scheduleRiskModel";
import { useModuleLink } from "../../state/useModuleLink";

const MODULE = moduleById("schedule-risk");
// A run's name gives way (to an ellipsis, the whole name in its tooltip) before the dates do.
const RUN_NAME_WIDTH = 220;

export default function ScheduleRiskPage() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const navigate = useNavigate();
  const link = useModuleLink();
  const [params, setParams] = useSearchParams();
  const { job, running, start, stop } = useSimulationJob();
  const [runs, setRuns] = useState<McRunRecord[] | null>(null);
  const [ticked, setTicked] = useState<number[]>([]);
  const [results, setResults] = useState<Record<number, McResult>>({});
  const [error, setError] = useState<string | null>(null);
  // Only the latest list request of the project shown is taken: an answer for a project left behind (a slow
  // list, or the list after a before-vs-after pair that ended there) is dropped.
  const latestList = useRef(0);
  const shownKey = useRef("");
  shownKey.current = selection ? `${selection.datasetId}:${selection.projectId}` : "";

  const loadRuns = useCallback(
    async (linked: number | null, tick?: number[]) => {
      const forKey = selection ? `${selection.datasetId}:${selection.projectId}` : "";
      if (!selection || forKey !== shownKey.current) return;
      const request = ++latestList.current;
      const current = () => request === latestList.current && forKey === shownKey.current;
      try {
        const list = (await callEngine("mc_runs", { datasetId: selection.datasetId, projectId: selection.projectId })) as McRunRecord[];
        if (!current()) return;
        setRuns(list);
        setTicked((t) => tick ?? tickedAfterList(list, t, linked));
      } catch (e) {
        if (current()) setError(rejectionText(e));
      }
    },
    [selection],
  );

  useEffect(() => {
    const run = params.get("run");
    const linked = run !== null && /^\d+$/.test(run) ? Number(run) : null;
    if (linked !== null) setParams((p) => { p.delete("run"); return p; }, { replace: true });
    // another project: its runs are listed afresh and the previous project's ticks go
    setRuns(null);
    setTicked([]);
    setError(null);
    void loadRuns(linked);
  }, [loadRuns]);

  // Each ticked run's result is asked for once; a failed one is asked for again on the next change of ticks or results.
  const requested = useRef(new Set<number>());
  useEffect(() => {
    for (const id of ticked)
      if (!results[id] && !requested.current.has(id)) {
        requested.current.add(id);
        callEngine("mc_run_result", { runId: id }).then(
          (r) => setResults((m) => ({ ...m, [id]: (r as { result: McResult }).result })),
          (e: unknown) => {
            requested.current.delete(id);
            setError(rejectionText(e));
          },
        );
      }
  }, [ticked, results]);

  async function beforeAfter() {
    if (!selection) return;
    try {
      const saved = await callEngine("mc_config_get", { datasetId: selection.datasetId, projectId: selection.projectId }).catch(() => null);
      const seed = Math.floor(Math.random() * 1_000_000_000);
      const before = await start(selection.datasetId, selection.projectId, beforeAfterConfig(saved, false, seed));
      if (before.state !== "done") throw new Error(before.error || "Simulation failed");
      const after = await start(selection.datasetId, selection.projectId, beforeAfterConfig(saved, true, seed));
      if (after.state !== "done") throw new Error(after.error || "Simulation failed");
      await loadRuns(null, before.runId && after.runId ? [before.runId, after.runId] : undefined);
      setNotice({ kind: "success", text: "Ran the simulation before and after risk responses with the same seed." });
    } catch (e) {
      setNotice({ kind: "error", text: e instanceof Error ? e.message : rejectionText(e) });
    }
  }

  const loaded: LoadedRun[] = ticked.filter((id) => results[id]).map((id) => ({ id, result: results[id], run: runs?.find((r) => r.id === id) }));

  async function exportCsv() {
    if (loaded.length === 0) return;
    try {
      const path = await saveTextFile(`schedule-risk-${project?.shortName ?? "project"}.csv`, toCsv(scheduleRiskCsvRows(loaded)));
      if (path) setNotice({ kind: "success", text: `Exported the comparison to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  }

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!selection || running} onClick={() => void beforeAfter()}>Run before vs after response</button>
          <button className="btn" onClick={() => navigate(link("monte-carlo"))}>Set up simulation</button>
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
            rows={runs}
            rowHeight={30}
            maxHeight={300}
            head={
              <tr><th /><th>Run</th><th>When</th><th>Iterations</th><th>Deterministic</th><th>Confidence</th><th>P50</th><th>P80</th><th>P90</th><th>Converged</th></tr>
            }
            renderRow={(r) => {
              const on = ticked.includes(r.id);
              return (
                <tr key={r.id}>
                  <td>
                    <input type="checkbox" aria-label={`Compare run ${r.id}`} checked={on} disabled={!on && ticked.length >= MAX_TICKED} onChange={() => setTicked((t) => toggleTick(t, r.id))} />
                  </td>
                  <td title={runLabel(r, r.id)} style={{ maxWidth: RUN_NAME_WIDTH }}><strong>{`#${r.id}`}</strong> {r.summary?.label}</td>
                  <td className="date">{formatDate(r.createdAt, true)}</td>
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
                rows={sideBySideRows(loaded.map((l) => l.result))}
                rowHeight={28}
                maxHeight={360}
                head={<tr><th>Percentile</th>{loaded.map((l) => <th key={l.id} title={runLabel(l.run, l.id)} style={{ maxWidth: RUN_NAME_WIDTH, overflow: "hidden", textOverflow: "ellipsis" }}>{runLabel(l.run, l.id)}</th>)}</tr>}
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
