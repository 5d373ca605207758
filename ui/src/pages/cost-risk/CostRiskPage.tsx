// Integrated cost and schedule risk: the cost part of the project's simulation settings, one run, the cost
// percentiles, the joint confidence of finish and cost, and the breakdown.
import { moduleById } from "../../catalogue/modules";
import {
  EmptyState,
  ErrorBox,
  Note,
  PageHeader,
  Panel,
  StatCard,
  TabBar,
  ValueChart,
  deltaTone,
  formatAmount,
  formatDate,
  formatNumber,
  formatSigned,
  formatTimeValue,
  pageState,
} from "../../components";
import { FinishDistributionChart } from "../../shared/simulation/FinishDistributionChart";
import { JobProgress } from "../../shared/simulation/JobProgress";
import { DISTRIBUTIONS } from "../../shared/simulation/mcModel";
import type { Distribution } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import {
  BREAKDOWN_ROWS,
  COST_CATEGORIES,
  clampEscalation,
  costCurveChart,
  costDidNotVary,
  costRule,
  jointTone,
  noVariationHelp,
  remainingCostLine,
  ruleWarning,
  scatterPoints,
} from "./costRiskModel";
import type { CostStats } from "./costRiskModel";
import { DatedText } from "../../components/DatedText";
import { useCostRiskState } from "./useCostRiskState";
import type { Tab } from "./useCostRiskState";

const MODULE = moduleById("cost-risk");

export default function CostRiskPage() {
  const { selection, job, running, stop, settings, cost, target, setTarget, result, c, tab, setTab, costs, run, exportCsv, editCost, editRule } = useCostRiskState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!settings || running} onClick={() => void run()}>
            {running ? "Running…" : "Run cost & schedule simulation"}
          </button>
          <button className="btn" disabled={!c} onClick={() => void exportCsv()}>
            CSV
          </button>
        </>
      }
    />
  );
  if (!selection || !settings || !cost) return pageState(header, { selection, loading: true });
  const num = (v: string) => (v.trim() === "" ? 0 : Number(v));
  const enabledRules = settings.rules.filter((r) => r.enabled).length;
  const remainingLine = remainingCostLine(costs);
  const help = noVariationHelp(costs);
  return (
    <div className="page-stack">
      {header}
      <Panel title="Cost uncertainty" eyebrow="Your assumptions" actions={<button className="btn" onClick={() => editCost({ rules: [...cost.rules, costRule("nonlabour", -5, 0, 20)] })}>Rule</button>}>
        {cost.rules.map((r, i) => {
          const warning = ruleWarning(r, costs, cost.indirectPerDay);
          return (
            <div key={r.id} data-testid="cost-rule">
              <div className="mc-row">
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
              {warning && <div style={{ color: "var(--warn)", fontSize: 12 }}>{warning}</div>}
            </div>
          );
        })}
        {remainingLine && <div className="muted">{remainingLine}</div>}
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
        <Note>Each rule draws one factor per iteration for its whole category (rate and price risk move together). Risk events add the cost impact recorded in the Risk Register when they occur.</Note>
      </Panel>
      <Panel title="Schedule side">
        <div>{`${enabledRules} duration uncertainty rule(s), ${settings.estimates.length} three-point estimate(s), Risk Register ${settings.useRegister ? `included (${settings.mitigated ? "after" : "before"} response)` : "not included"}, ${settings.iterations} iterations.`}</div>
        <Note>Uses your Monte Carlo Simulation settings — change them on that page. Schedule results are identical to a Monte Carlo run with the same seed.</Note>
        {costs && <div>{`Remaining cost in P6: ${formatAmount(costs.remaining)} (labour ${formatAmount(costs.labourRemaining)})`}</div>}
      </Panel>
      <JobProgress job={job} onStop={stop} />
      {!c && job?.state !== "running" && (
        <EmptyState
          title="Run the integrated cost and schedule simulation"
          text="Every iteration samples durations, risk events and cost factors together, so cost reflects the simulated schedule (labour for longer durations, indirect cost for a later finish)."
        />
      )}
      {result && c && (
        <>
          {!c.costData && <ErrorBox error="This project has no resource or expense cost and no indirect or risk cost was entered, so cost results are zero." />}
          {costDidNotVary(c) && (
            <div className="cr-no-variation" data-testid="cr-no-variation" style={{ color: "var(--warn)" }}>
              {help.text}{" "}
              <button className="btn" onClick={() => editCost({ rules: [...cost.rules, help.rule] })}>
                Add a −5% / 0 / +15% rule
              </button>
            </div>
          )}
          <div className="mc-cards" data-testid="cr-cards">
            <StatCard label="Deterministic remaining cost" value={formatAmount(c.deterministic)} sub={`${formatNumber(c.confidencePct, 0)}% chance of not exceeding it`} tone={c.confidencePct < 50 ? "bad" : "warn"} />
            <StatCard label="P50 cost" value={formatAmount(c.percentiles[50])} sub={`${formatSigned((c.percentiles[50] ?? 0) - c.deterministic, 0)} vs deterministic`} />
            <StatCard label="P80 cost" value={formatAmount(c.percentiles[80])} sub={`contingency ${formatAmount((c.percentiles[80] ?? 0) - c.deterministic)}`} tone="warn" />
            <StatCard label="P90 cost" value={formatAmount(c.percentiles[90])} sub={`σ ${formatAmount(c.stdev)}`} />
            <StatCard label="Joint confidence" value={`${formatNumber(c.jointConfidencePct, 0)}%`} sub={`finish by ${formatDate(c.jointDate)} and cost ≤ ${formatAmount(c.jointBudget)}`} tone={jointTone(c.jointConfidencePct)} />
          </div>
          <TabBar<Tab>
            tabs={[
              { id: "curve", label: "Cost S-curve" },
              { id: "joint", label: "Joint confidence (cost vs finish)" },
              { id: "breakdown", label: "Cost breakdown" },
            ]}
            current={tab}
            onChange={setTab}
          />
          <Panel eyebrow={<DatedText>{`${result.iterations} iterations · seed ${result.seed} · schedule P80 ${formatDate(result.finish.percentiles[80])}`}</DatedText>}>
            {tab === "curve" && <CostCurve c={c} />}
            {tab === "joint" && <JointConfidenceChart c={c} iterations={result.iterations} />}
            {tab === "breakdown" && <CostBreakdownTable c={c} />}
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
  const chart = costCurveChart(c);
  return (
    <>
      <div data-testid="cr-curve">
        <ValueChart series={chart.series} bars={chart.bars} markers={chart.markers} xFormat={formatAmount} yFormat={(y) => `${y.toFixed(0)}%`} />
      </div>
      <Note>Cumulative probability of the remaining cost (line) and its distribution (bars).</Note>
    </>
  );
}

function CostBreakdownTable({ c }: { c: CostStats }) {
  const total = c.mean - c.deterministic;
  return (
    <table className="grid">
      <thead><tr><th>Component</th><th>Deterministic</th><th>Simulated mean</th><th>Difference</th></tr></thead>
      <tbody>
        {BREAKDOWN_ROWS.map(([k, label]) => {
          const d = c.meanBreakdown[k] - c.deterministicBreakdown[k];
          return (
            <tr key={k}><td>{label}</td><td>{formatAmount(c.deterministicBreakdown[k])}</td><td>{formatAmount(c.meanBreakdown[k])}</td><td style={{ color: deltaTone(d) }}>{formatSigned(d, 0)}</td></tr>
          );
        })}
        <tr style={{ fontWeight: 700 }}><td>Total</td><td>{formatAmount(c.deterministic)}</td><td>{formatAmount(c.mean)}</td><td style={{ color: deltaTone(total) }}>{formatSigned(total, 0)}</td></tr>
      </tbody>
    </table>
  );
}

function JointConfidenceChart({ c, iterations }: { c: CostStats; iterations: number }) {
  const w = 700, h = 240, left = 70, bottom = 20;
  const s = scatterPoints(c, w, h);
  return (
    <>
      <svg viewBox={`0 0 ${w + left + 10} ${h + bottom + 10}`} width="100%" role="img" aria-label="Joint confidence" data-testid="cr-scatter">
        <g transform={`translate(${left},6)`}>
          <rect x={0} y={s.jointY} width={s.jointX} height={h - s.jointY} fill="var(--ok)" opacity={0.08} />
          {s.points.map((p, i) => (
            <circle key={i} cx={p.x} cy={p.y} r={2} fill={p.within ? "var(--ok)" : "var(--accent)"} opacity={0.7} />
          ))}
          <line x1={s.jointX} x2={s.jointX} y1={0} y2={h} stroke="var(--bad)" strokeDasharray="4 3" />
          <line x1={0} x2={w} y1={s.jointY} y2={s.jointY} stroke="var(--bad)" strokeDasharray="4 3" />
          {s.timeTicks.map((t, i) => (
            <text key={`t${i}`} x={(i / 2) * w} y={h + 14} textAnchor={i === 0 ? "start" : i === 2 ? "end" : "middle"} fontSize={10} fill="var(--muted)">
              {formatTimeValue(t)}
            </text>
          ))}
          {s.costTicks.map((v, i) => (
            <text key={`c${i}`} x={-6} y={h - (i / 2) * h + (i === 2 ? 8 : i === 0 ? 0 : 3)} textAnchor="end" fontSize={10} fill="var(--muted)">
              {formatAmount(v)}
            </text>
          ))}
        </g>
      </svg>
      <div><DatedText>{`${formatDate(c.jointDate)} · budget ${formatAmount(c.jointBudget)} · joint confidence ${formatNumber(c.jointConfidencePct, 0)}% (green)`}</DatedText></div>
      <div>{`${iterations} iterations · finish (x) vs cost (y)`}</div>
    </>
  );
}
