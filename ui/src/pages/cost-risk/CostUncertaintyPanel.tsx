// "Cost uncertainty": the cost rules by category with their warnings, how labour cost follows the
// simulated durations, the indirect cost per day, the escalation, the budget and the target finish.
import { Note, Panel } from "../../components";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { DISTRIBUTIONS } from "../../shared/simulation/mcModel";
import type { Distribution } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import { COST_CATEGORIES, clampEscalation, costRule, remainingCostLine, ruleWarning } from "./costRiskModel";
import type { CostRule, CostSettings } from "./costRiskModel";

export function CostUncertaintyPanel({
  cost,
  costs,
  target,
  setTarget,
  editCost,
  editRule,
}: {
  cost: CostSettings;
  costs: ScenarioContext["costs"] | null;
  target: string;
  setTarget: (date: string) => void;
  editCost: (change: Partial<CostSettings>) => void;
  editRule: (i: number, change: Partial<CostRule>) => void;
}) {
  const num = (v: string) => (v.trim() === "" ? 0 : Number(v));
  const remainingLine = remainingCostLine(costs);
  return (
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
  );
}
