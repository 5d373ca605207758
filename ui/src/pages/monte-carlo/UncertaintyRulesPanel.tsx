// "Duration uncertainty": the quick presets for all activities and the rules, each with its scope, its
// distribution, its three percentages and its correlation.
import { Note, Panel } from "../../components";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import { scopeText } from "../../shared/scenario/scenarioModel";
import { DISTRIBUTIONS, defaultRule } from "../../shared/simulation/mcModel";
import type { Distribution, SimulationSettings, UncertaintyRule } from "../../shared/simulation/mcModel";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/simulation/montecarlo.css";
import { UNCERTAINTY_PRESETS, correlationEntry, entryNumber } from "./monteCarloModel";
import type { SettingsUpdate } from "./useMonteCarloState";

export function UncertaintyRulesPanel({ settings, context, update }: { settings: SimulationSettings; context: ScenarioContext; update: SettingsUpdate }) {
  const editRule = (i: number, change: Partial<UncertaintyRule>) => update((s) => ({ ...s, rules: s.rules.map((r, j) => (j === i ? { ...r, ...change } : r)) }));
  const removeRule = (i: number) => update((s) => ({ ...s, rules: s.rules.filter((_, j) => j !== i) }));
  return (
    <Panel
      title="Duration uncertainty"
      eyebrow="Your assumptions — adjust to the project"
      actions={
        <button className="btn" onClick={() => update((s) => ({ ...s, rules: [...s.rules, defaultRule("critical")] }))}>
          Rule
        </button>
      }
    >
      <div className="mc-row">
        Quick set (all activities)
        {UNCERTAINTY_PRESETS.map((p) => (
          <button key={p.label} className="btn" title={p.tooltip} onClick={() => update((s) => ({ ...s, rules: [defaultRule("all", p.min, p.ml, p.max)] }))}>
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
  );
}
