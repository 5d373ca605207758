// The Monte Carlo simulation: the project's simulation settings, a background run with its progress and
// Stop, and the finish distribution with its cards, milestones, criticality, tornado, risks and notes.
import { Link, useNavigate } from "react-router-dom";
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Loading,
  Note,
  PageHeader,
  Panel,
  StatCard,
  counted,
  formatDate,
  formatNumber,
  formatSigned,
  pageState,
} from "../../components";
import { baseScenarioChoices } from "../../shared/scenario/BaseScenarioSelect";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import { scopeText } from "../../shared/scenario/scenarioModel";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import "../../shared/simulation/montecarlo.css";
import { JobProgress } from "../../shared/simulation/JobProgress";
import { SimulationDetailTabs } from "../../shared/simulation/SimulationDetailTabs";
import {
  DISTRIBUTIONS,
  ITERATION_CHOICES,
  confidenceTone,
  daysBetween,
  defaultRule,
} from "../../shared/simulation/mcModel";
import { UNCERTAINTY_PRESETS, correlationEntry, entryNumber, riskRunText } from "./monteCarloModel";
import type { Distribution, McResult } from "../../shared/simulation/mcModel";
import { useModuleLink } from "../../state/useModuleLink";
import { useMonteCarloState } from "./useMonteCarloState";

const MODULE = moduleById("monte-carlo");

// Card labels are set in capitals, and a capital sigma would read as a sum: σ keeps its own case.
const MEAN_SIGMA = (
  <>
    Mean ± <span style={{ textTransform: "none" }}>σ</span>
  </>
);

export default function MonteCarloPage() {
  const {
    selection, job, running, stop, context, contextError, scenarios, estimateInput, setEstimateInput,
    estimateMessage, settings, problem, shown, exportCsv, addEstimateFromInput, run, edit, editRule, removeRule,
    editEstimate, removeEstimate, result, quantified, toggleRisk, estimable,
  } = useMonteCarloState();
  const navigate = useNavigate();
  const link = useModuleLink();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!settings || !context || running} onClick={() => void run()}>
            {running ? "Running…" : "Run simulation"}
          </button>
          <button className="btn" disabled={!shown} onClick={() => void exportCsv()}>
            CSV
          </button>
          <button className="btn" disabled={!shown?.runId} onClick={() => navigate(link("schedule-risk", { params: { run: shown?.runId ?? "" } }))}>
            Open in Schedule Risk Analysis
          </button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {contextError && <ErrorBox error={contextError} />}
      {!settings || !context ? (
        !contextError && <Loading label="Preparing the network…" />
      ) : (
        <div className="mc-layout">
          <Panel title="What to simulate">
            <div className="mc-row">
              <label>
                What to simulate
                <select value={settings.scenarioId ?? ""} onChange={(e) => edit({ scenarioId: e.target.value === "" ? null : Number(e.target.value) })}>
                  <option value="">Current schedule</option>
                  {baseScenarioChoices(scenarios).map((sc) => (
                    <option key={sc.id} value={sc.id}>{`Scenario: ${sc.name} (v${sc.version})`}</option>
                  ))}
                </select>
              </label>
              <label>
                Iterations
                <select data-testid="mc-iterations" value={settings.iterations} onChange={(e) => edit({ iterations: Number(e.target.value) })}>
                  {ITERATION_CHOICES.map((n) => (
                    <option key={n} value={n}>
                      {n.toLocaleString()}
                    </option>
                  ))}
                </select>
              </label>
              <label title="Same seed + same inputs = identical results">
                Seed
                <input
                  data-testid="mc-seed"
                  type="number"
                  placeholder="random"
                  value={settings.seed ?? ""}
                  onChange={(e) => edit({ seed: e.target.value.trim() === "" ? null : Number(e.target.value) })}
                />
              </label>
              <label>
                Target date
                <input type="date" value={settings.target ?? ""} onChange={(e) => edit({ target: e.target.value || null })} />
              </label>
            </div>
          </Panel>
          <Panel
            title="Duration uncertainty"
            eyebrow="Your assumptions — adjust to the project"
            actions={
              <button className="btn" onClick={() => edit({ rules: [...settings.rules, defaultRule("critical")] })}>
                Rule
              </button>
            }
          >
            <div className="mc-row">
              Quick set (all activities)
              {UNCERTAINTY_PRESETS.map((p) => (
                <button key={p.label} className="btn" title={p.tooltip} onClick={() => edit({ rules: [defaultRule("all", p.min, p.ml, p.max)] })}>
                  {p.label}
                </button>
              ))}
            </div>
            {settings.rules.length === 0 && <Note>No uncertainty rules — durations stay fixed unless estimated below.</Note>}
            {settings.rules.map((r, i) => (
              <div key={r.id} className="mc-row" style={{ opacity: r.enabled ? 1 : 0.5 }}>
                <input type="checkbox" checked={r.enabled} onChange={(e) => editRule(i, { enabled: e.target.checked })} />
                <strong>{`Rule ${i + 1}`}</strong>
                <span>{scopeText(r.scope, context)}</span>
                <ScopePicker context={context} scope={r.scope} onChange={(scope) => editRule(i, { scope })} />
                <select value={r.dist} onChange={(e) => editRule(i, { dist: e.target.value as Distribution })}>
                  {DISTRIBUTIONS.map((d) => (
                    <option key={d.value} value={d.value}>
                      {d.label}
                    </option>
                  ))}
                </select>
                <label>
                  Min %<input type="number" value={r.minPct} onChange={(e) => editRule(i, { minPct: entryNumber(e.target.value) })} />
                </label>
                <label>
                  ML %<input type="number" value={r.mlPct} onChange={(e) => editRule(i, { mlPct: entryNumber(e.target.value) })} />
                </label>
                <label>
                  Max %<input type="number" value={r.maxPct} onChange={(e) => editRule(i, { maxPct: entryNumber(e.target.value) })} />
                </label>
                <label title="0 = independent; 1 = all activities in this rule run long or short together">
                  Correl.
                  <input
                    type="number"
                    step={0.1}
                    min={0}
                    max={1}
                    value={r.correlation}
                    onChange={(e) => editRule(i, { correlation: correlationEntry(e.target.value) })}
                  />
                </label>
                <button className="btn" aria-label="Remove rule" onClick={() => removeRule(i)}>
                  ×
                </button>
              </div>
            ))}
          </Panel>
          <Note>Percent change of each activity’s remaining duration. When rules overlap, the later rule wins. Completed activities, milestones and level-of-effort are not varied.</Note>
          <Panel title={`Three-point estimates (${settings.estimates.length})`} eyebrow="Override the rules for specific activities">
            <div className="mc-row">
              <label>
                Activity ID
                <input
                  list="mc-activities"
                  value={estimateInput}
                  onChange={(e) => setEstimateInput(e.target.value)}
                  onKeyDown={(e) => e.key === "Enter" && addEstimateFromInput()}
                />
              </label>
              <datalist id="mc-activities">
                {estimable.map((a) => (
                  <option key={a.id} value={a.code} label={a.name} />
                ))}
              </datalist>
              <button className="btn" onClick={addEstimateFromInput}>Add</button>
              {estimateMessage && <span style={{ color: "var(--bad)" }}>{estimateMessage}</span>}
            </div>
            {settings.estimates.length > 0 && (
              <table className="grid">
                <thead>
                  <tr><th>Activity</th><th>Dist.</th><th>Min d</th><th>ML d</th><th>Max d</th><th /></tr>
                </thead>
                <tbody>
                  {settings.estimates.map((e, i) => {
                    const set = (change: Partial<typeof e>) => editEstimate(i, change);
                    return (
                      <tr key={e.activity}>
                        <td className="ident" title={context.activities.find((a) => a.code === e.activity)?.name}>{e.activity}</td>
                        <td>
                          <select value={e.dist} onChange={(ev) => set({ dist: ev.target.value as Distribution })}>
                            {DISTRIBUTIONS.map((d) => <option key={d.value} value={d.value}>{d.label.split(" ")[0]}</option>)}
                          </select>
                        </td>
                        <td><input type="number" value={e.minDays} onChange={(ev) => set({ minDays: entryNumber(ev.target.value) })} /></td>
                        <td><input type="number" value={e.mlDays} onChange={(ev) => set({ mlDays: entryNumber(ev.target.value) })} /></td>
                        <td><input type="number" value={e.maxDays} onChange={(ev) => set({ maxDays: entryNumber(ev.target.value) })} /></td>
                        <td><button className="btn" aria-label="Remove estimate" onClick={() => removeEstimate(i)}>×</button></td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
          </Panel>
          <Panel title="Risk events" eyebrow="From the Risk Register">
            <label>
              <input type="checkbox" checked={settings.useRegister} onChange={(e) => edit({ useRegister: e.target.checked })} />{" "}
              {`Include quantified risks (${quantified.length})`}
            </label>
            {settings.useRegister && (
              <div className="mc-row">
                <label>
                  <input type="radio" checked={!settings.mitigated} onChange={() => edit({ mitigated: false })} /> Before response
                </label>
                <label>
                  <input type="radio" checked={settings.mitigated} onChange={() => edit({ mitigated: true })} /> After response
                </label>
              </div>
            )}
            {settings.useRegister &&
              (quantified.length === 0 ? (
                <div>
                  No quantified risks. <Link to={link("risk-register")}>Open the Risk Register</Link>.
                </div>
              ) : (
                quantified.map((r) => (
                  <label key={r.id} className="mc-row">
                    <input
                      type="checkbox"
                      checked={settings.riskIds === null || settings.riskIds.includes(r.id!)}
                      onChange={() => toggleRisk(r.id!)}
                    />
                    <strong className="ident">{r.code}</strong> {r.title} <span>{riskRunText(r, settings.mitigated)}</span>
                  </label>
                ))
              ))}
          </Panel>
          {problem && <ErrorBox error={problem} />}
        </div>
      )}
      <JobProgress job={job} onStop={stop} />
      {result ? (
        <ResultView result={result} />
      ) : (
        !running && (
          <EmptyState
            title="Set up and run a simulation"
            text="Each iteration samples every uncertain duration and risk event, then recalculates the whole network with the Norvo engine. Results are recorded in Simulation History and can be compared in Schedule Risk Analysis."
          />
        )
      )}
    </div>
  );
}

function ResultView({ result }: { result: McResult }) {
  const p = (n: number) => result.finish.percentiles[n] ?? null;
  const det = result.deterministicFinish;
  const engineGap = daysBetween(result.p6Finish, det);
  return (
    <>
      {result.cancelled && <Note>{`Stopped early — results use ${result.iterations} completed iterations.`}</Note>}
      {engineGap !== null && Math.abs(engineGap) > 0.001 && (
        <Note>{`The deterministic finish is the Norvo engine’s (${formatDate(det, true)}); P6 shows ${formatDate(result.p6Finish, true)}. Percentiles are measured on the engine, so they are consistent with the deterministic date shown here.`}</Note>
      )}
      <div className="mc-cards" data-testid="mc-cards">
        <StatCard
          label="Deterministic finish"
          value={formatDate(det)}
          sub={`${formatNumber(result.deterministicConfidencePct, 0)}% chance of meeting it`}
          tone={confidenceTone(result.deterministicConfidencePct)}
        />
        <StatCard label="P50" value={formatDate(p(50))} sub={`${formatSigned(daysBetween(det, p(50)))} d vs deterministic`} />
        <StatCard label="P80" value={<span className="date" data-testid="mc-p80">{formatDate(p(80))}</span>} sub={`contingency ${formatSigned(daysBetween(det, p(80)))} d`} tone="warn" />
        <StatCard label="P90" value={formatDate(p(90))} sub={`range ${formatDate(p(0))} – ${formatDate(p(100))}`} />
        {result.target ? (
          <StatCard label="Target date" value={`${formatNumber(result.targetConfidencePct, 0)}%`} sub={`chance of finishing by ${formatDate(result.target)}`} />
        ) : (
          <StatCard label={MEAN_SIGMA} value={formatDate(result.finish.mean)} sub={`σ ${formatNumber(result.finish.stdevDays, 1)} days · ${counted(result.iterations, "iteration")}`} />
        )}
      </div>
      <Panel
        title="Finish date distribution"
        eyebrow={`${counted(result.iterations, "iteration")} · seed ${result.seed} · ${counted(result.threads, "thread")} · ${formatNumber(result.elapsedMs / 1000, 1)} s · ${result.uncertainActivities} uncertain of ${counted(result.networkActivities, "activity", "activities")}`}
      >
        <FinishDistributionChart
          results={[result]}
          markers={[
            { label: "Deterministic", date: det, colour: "var(--muted)" },
            { label: "P80", date: p(80), colour: "var(--warn)" },
            ...(result.target ? [{ label: "Target", date: result.target, colour: "var(--bad)" }] : []),
          ]}
        />
      </Panel>
      <SimulationDetailTabs result={result} />
    </>
  );
}
