// Integrated cost and schedule risk: the cost part of the project's simulation settings, one run, the cost
// percentiles, the joint confidence of finish and cost, and the breakdown.
import { useEffect, useState } from "react";
import { useSelection } from "../../app/AppContext";
import { moduleById } from "../../catalogue/modules";
import { callEngine } from "../../engine/bridge";
import { EmptyState, ErrorBox, Loading, NoScheduleState, Note, PageHeader, Panel, StatCard, deltaTone, formatDate, formatNumber, formatSigned } from "../../components";
import { FinishDistributionChart } from "../montecarlo/FinishDistributionChart";
import { useSimulationJob } from "../montecarlo/useSimulationJob";
import { DISTRIBUTIONS, mergeSettings, progressText } from "../montecarlo/mcModel";
import type { Distribution, McResult, SimulationSettings } from "../montecarlo/mcModel";
import "../montecarlo/montecarlo.css";
import {
  BREAKDOWN_ROWS,
  COST_CATEGORIES,
  clampEscalation,
  costConfigToSend,
  costCurve,
  costDidNotVary,
  costRule,
  jointTone,
  mergeCostSettings,
  savedConfig,
  scatterPoints,
} from "./costRiskModel";
import type { CostRule, CostSettings, CostStats } from "./costRiskModel";

const MODULE = moduleById("cost-risk");
const memory = new Map<string, McResult>();
type Tab = "curve" | "joint" | "breakdown";
const amount = (v: number | null | undefined) => formatNumber(v, 0);

export default function CostRiskPage() {
  const { selection } = useSelection();
  const { job, running, start, stop } = useSimulationJob();
  const [settings, setSettings] = useState<SimulationSettings | null>(null);
  const [cost, setCost] = useState<CostSettings | null>(null);
  const [target, setTarget] = useState("");
  const [result, setResult] = useState<McResult | null>(null);
  const [tab, setTab] = useState<Tab>("curve");
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";

  useEffect(() => {
    if (!selection) return;
    let current = true;
    setSettings(null);
    setResult(memory.get(`${selection.datasetId}:${selection.projectId}`) ?? null);
    const take = (saved: unknown) => {
      if (!current) return;
      const s = mergeSettings(saved);
      setSettings(s);
      setCost(mergeCostSettings(s.cost));
      setTarget(typeof s.target === "string" ? s.target : "");
    };
    callEngine("mc_config_get", { datasetId: selection.datasetId, projectId: selection.projectId }).then(take, () => take(null));
    return () => {
      current = false;
    };
  }, [selection]);

  async function run() {
    if (!selection || !settings || !cost) return;
    void callEngine("mc_config_set", { datasetId: selection.datasetId, projectId: selection.projectId, config: savedConfig(settings, cost, target) }).catch(() => undefined);
    const forKey = key;
    const status = await start(selection.datasetId, selection.projectId, costConfigToSend(settings, cost, target));
    if (status.state === "done" && status.result) {
      memory.set(forKey, status.result);
      if (forKey === key) setResult(status.result);
    }
  }

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <button className="btn primary" disabled={!settings || running} onClick={() => void run()}>
          {running ? "Running…" : "Run cost & schedule simulation"}
        </button>
      }
    />
  );
  if (!selection) {
    return (
      <div className="page-stack">
        {header}
        <NoScheduleState />
      </div>
    );
  }
  if (!settings || !cost) {
    return (
      <div className="page-stack">
        {header}
        <Loading />
      </div>
    );
  }
  const editCost = (change: Partial<CostSettings>) => setCost((c) => (c ? { ...c, ...change } : c));
  const editRule = (i: number, change: Partial<CostRule>) => editCost({ rules: cost.rules.map((r, j) => (j === i ? { ...r, ...change } : r)) });
  const num = (v: string) => (v.trim() === "" ? 0 : Number(v));
  const c = result?.cost as CostStats | null | undefined;
  const enabledRules = settings.rules.filter((r) => r.enabled).length;
  return (
    <div className="page-stack">
      {header}
      <Panel title="Cost uncertainty" eyebrow="Your assumptions" actions={<button className="btn" onClick={() => editCost({ rules: [...cost.rules, costRule("nonlabour", -5, 0, 20)] })}>Rule</button>}>
        {cost.rules.map((r, i) => (
          <div key={r.id} className="mc-row">
            <label>
              Category
              <select value={r.category} onChange={(e) => editRule(i, { category: e.target.value })}>
                {COST_CATEGORIES.map((k) => <option key={k.value} value={k.value}>{k.label}</option>)}
              </select>
            </label>
            <label>
              Dist.
              <select value={r.dist} onChange={(e) => editRule(i, { dist: e.target.value as Distribution })}>
                {DISTRIBUTIONS.map((d) => <option key={d.value} value={d.value}>{d.value}</option>)}
              </select>
            </label>
            <label>Min %<input type="number" value={r.minPct} onChange={(e) => editRule(i, { minPct: num(e.target.value) })} /></label>
            <label>ML %<input type="number" value={r.mlPct} onChange={(e) => editRule(i, { mlPct: num(e.target.value) })} /></label>
            <label>Max %<input type="number" value={r.maxPct} onChange={(e) => editRule(i, { maxPct: num(e.target.value) })} /></label>
            <button className="btn" aria-label="Remove cost rule" onClick={() => editCost({ rules: cost.rules.filter((_, j) => j !== i) })}>×</button>
          </div>
        ))}
        <div className="mc-row">
          <label><input type="checkbox" checked={cost.labourScalesWithDuration} onChange={(e) => editCost({ labourScalesWithDuration: e.target.checked })} /> Labour cost follows the simulated duration</label>
        </div>
        <div className="mc-row">
          <label>Indirect cost per calendar day<input type="number" value={cost.indirectPerDay} onChange={(e) => editCost({ indirectPerDay: num(e.target.value) })} /></label>
          <label>Escalation % per year<input type="number" min={0} max={50} value={cost.escalationPctPerYear} onChange={(e) => editCost({ escalationPctPerYear: clampEscalation(num(e.target.value)) })} /></label>
          <label>
            Budget (remaining)
            <input type="number" placeholder="deterministic" value={cost.budget ?? ""} onChange={(e) => editCost({ budget: e.target.value.trim() === "" ? null : Number(e.target.value) })} />
          </label>
          <label>Target finish<input type="date" value={target} onChange={(e) => setTarget(e.target.value)} /></label>
        </div>
      </Panel>
      <Panel title="Schedule side">
        <div>{`${enabledRules} duration uncertainty rule(s), ${settings.estimates.length} three-point estimate(s), Risk Register ${settings.useRegister ? `included (${settings.mitigated ? "after" : "before"} response)` : "not included"}, ${settings.iterations} iterations.`}</div>
        <Note>Uses your Monte Carlo Simulation settings — change them on that page. Schedule results are identical to a Monte Carlo run with the same seed.</Note>
      </Panel>
      {job?.state === "running" && (
        <Panel title="Simulating…" actions={<button className="btn" onClick={stop}>Stop</button>}>
          <div data-testid="mc-progress">{progressText(job.progress)}</div>
        </Panel>
      )}
      {job?.state === "failed" && <ErrorBox error={job.error || "Simulation failed"} />}
      {!c && job?.state !== "running" && (
        <EmptyState
          title="Run the integrated cost and schedule simulation"
          text="Every iteration samples durations, risk events and cost factors together, so cost reflects the simulated schedule (labour for longer durations, indirect cost for a later finish)."
        />
      )}
      {result && c && (
        <>
          {!c.costData && <ErrorBox error="This project has no resource or expense cost and no indirect or risk cost was entered, so cost results are zero." />}
          {costDidNotVary(c) && <Note>The cost did not vary in any iteration. Add an uncertainty rule for that cost, an indirect cost per day, or risk cost impacts.</Note>}
          <div className="mc-cards" data-testid="cr-cards">
            <StatCard label="Deterministic remaining cost" value={amount(c.deterministic)} sub={`${formatNumber(c.confidencePct, 0)}% chance of not exceeding it`} tone={c.confidencePct < 50 ? "bad" : "warn"} />
            <StatCard label="P50 cost" value={amount(c.percentiles[50])} sub={`${formatSigned((c.percentiles[50] ?? 0) - c.deterministic, 0)} vs deterministic`} />
            <StatCard label="P80 cost" value={amount(c.percentiles[80])} sub={`contingency ${amount((c.percentiles[80] ?? 0) - c.deterministic)}`} tone="warn" />
            <StatCard label="P90 cost" value={amount(c.percentiles[90])} sub={`σ ${amount(c.stdev)}`} />
            <StatCard label="Joint confidence" value={`${formatNumber(c.jointConfidencePct, 0)}%`} sub={`finish by ${formatDate(c.jointDate)} and cost ≤ ${amount(c.jointBudget)}`} tone={jointTone(c.jointConfidencePct)} />
          </div>
          <div className="tabs" role="tablist">
            {([["curve", "Cost S-curve"], ["joint", "Joint confidence (cost vs finish)"], ["breakdown", "Cost breakdown"]] as [Tab, string][]).map(([id, label]) => (
              <button key={id} role="tab" className={`tab${tab === id ? " active" : ""}`} aria-selected={tab === id} onClick={() => setTab(id)}>{label}</button>
            ))}
          </div>
          <Panel eyebrow={`${result.iterations} iterations · seed ${result.seed} · schedule P80 ${formatDate(result.finish.percentiles[80])}`}>
            {tab === "curve" && <CostCurve c={c} />}
            {tab === "joint" && <JointConfidenceChart c={c} iterations={result.iterations} />}
            {tab === "breakdown" && (
              <table className="grid">
                <thead><tr><th>Component</th><th>Deterministic</th><th>Simulated mean</th><th>Difference</th></tr></thead>
                <tbody>
                  {BREAKDOWN_ROWS.map(([k, label]) => {
                    const d = c.meanBreakdown[k] - c.deterministicBreakdown[k];
                    return (
                      <tr key={k}><td>{label}</td><td>{amount(c.deterministicBreakdown[k])}</td><td>{amount(c.meanBreakdown[k])}</td><td className={deltaTone(d)}>{formatSigned(d, 0)}</td></tr>
                    );
                  })}
                  <tr style={{ fontWeight: 700 }}><td>Total</td><td>{amount(c.deterministic)}</td><td>{amount(c.mean)}</td><td className={deltaTone(c.mean - c.deterministic)}>{formatSigned(c.mean - c.deterministic, 0)}</td></tr>
                </tbody>
              </table>
            )}
          </Panel>
          <Panel title="Schedule (same iterations)">
            <FinishDistributionChart results={[result]} height={200} markers={[{ label: "Deterministic", date: result.deterministicFinish, colour: "var(--muted)" }]} />
          </Panel>
          <Note>Remaining cost only (actual cost to date is excluded). Cost comes from P6 resource assignments and expenses; escalation is applied to the mid-point of the remaining duration.</Note>
        </>
      )}
    </div>
  );
}

function CostCurve({ c }: { c: CostStats }) {
  const w = 700, h = 200;
  const curve = costCurve(c, w, h);
  const top = Math.max(1, ...c.histogram.map((b) => b.count));
  const barW = Math.max(1, c.histogram.length ? curve.x(c.histogram[0].to) - curve.x(c.histogram[0].from) - 1 : 1);
  return (
    <>
      <svg viewBox={`0 0 ${w + 70} ${h + 30}`} width="100%" role="img" aria-label="Cost S-curve" data-testid="cr-curve">
        <g transform="translate(60,6)">
          {[0, 25, 50, 75, 100].map((p) => (
            <g key={p}>
              <line x1={0} x2={w} y1={h - (p / 100) * h} y2={h - (p / 100) * h} stroke="var(--border)" strokeWidth={0.5} />
              <text x={-6} y={h - (p / 100) * h + 4} textAnchor="end" fontSize={10} fill="var(--muted)">{`${p}%`}</text>
            </g>
          ))}
          {c.histogram.map((b, i) => (
            <rect key={i} x={curve.x(b.from)} width={barW} y={h - (b.count / top) * 0.6 * h} height={(b.count / top) * 0.6 * h} fill="var(--accent)" opacity={0.18} />
          ))}
          <polyline points={curve.points} fill="none" stroke="var(--accent)" strokeWidth={2} />
          {[{ label: "Deterministic", v: c.deterministic, colour: "var(--muted)" }, ...(c.budget !== null ? [{ label: "Budget", v: c.budget, colour: "var(--bad)" }] : [])].map((m) => (
            <g key={m.label}>
              <line x1={curve.x(m.v)} x2={curve.x(m.v)} y1={0} y2={h} stroke={m.colour} strokeDasharray="4 3" />
              <text x={curve.x(m.v) + 3} y={12} fontSize={10} fill={m.colour}>{m.label}</text>
            </g>
          ))}
          {[0, 0.2, 0.4, 0.6, 0.8, 1].map((f) => (
            <text key={f} x={f * w} y={h + 16} textAnchor="middle" fontSize={10} fill="var(--muted)">{amount(curve.lo + f * (curve.hi - curve.lo))}</text>
          ))}
        </g>
      </svg>
      <Note>Cumulative probability of the remaining cost (line) and its distribution (bars).</Note>
    </>
  );
}

function JointConfidenceChart({ c, iterations }: { c: CostStats; iterations: number }) {
  const w = 700, h = 240;
  const s = scatterPoints(c, w, h);
  return (
    <>
      <svg viewBox={`0 0 ${w + 20} ${h + 20}`} width="100%" role="img" aria-label="Joint confidence" data-testid="cr-scatter">
        <g transform="translate(10,6)">
          <rect x={0} y={s.jointY} width={s.jointX} height={h - s.jointY} fill="var(--ok)" opacity={0.08} />
          {s.points.map((p, i) => (
            <circle key={i} cx={p.x} cy={p.y} r={2} fill={p.within ? "var(--ok)" : "var(--accent)"} opacity={0.7} />
          ))}
          <line x1={s.jointX} x2={s.jointX} y1={0} y2={h} stroke="var(--bad)" strokeDasharray="4 3" />
          <line x1={0} x2={w} y1={s.jointY} y2={s.jointY} stroke="var(--bad)" strokeDasharray="4 3" />
        </g>
      </svg>
      <div>{`${formatDate(c.jointDate)} · budget ${amount(c.jointBudget)} · joint confidence ${formatNumber(c.jointConfidencePct, 0)}% (green)`}</div>
      <div>{`${iterations} iterations · finish (x) vs cost (y)`}</div>
    </>
  );
}
