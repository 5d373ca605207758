// The productivity factors: each a labelled group of work at a productivity of its own, switched on or off.
import { X } from "lucide-react";
import { Note, Panel, deltaTone } from "../../components";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import { scopeProblem } from "../../shared/scenario/scenarioModel";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";
import { effectText } from "./productivityModel";
import type { ProductivityFactor } from "./productivityModel";

export function FactorsPanel({
  context,
  factors,
  update,
  addFactor,
  removeFactor,
}: {
  context: ScenarioContext;
  factors: ProductivityFactor[];
  update: (id: string, change: Partial<ProductivityFactor>) => void;
  addFactor: () => void;
  removeFactor: (id: string) => void;
}) {
  return (
    <Panel
      title={`Productivity factors (${factors.length})`}
      actions={
        <button className="btn" onClick={addFactor}>
          Factor
        </button>
      }
    >
      {factors.length === 0 && (
        <p className="muted">
          Add a factor for a contractor, discipline (activity code), resource, WBS area or shift (calendar). 100% = as planned; 85% = 15% less
          productive, so remaining work takes 1/0.85 = 1.18× as long.
        </p>
      )}
      {factors.map((f) => (
        <div key={f.id} className="sc-box" data-testid="factor" style={{ opacity: f.enabled ? 1 : 0.5, marginBottom: 12 }}>
          <div className="row gap">
            <input type="checkbox" aria-label="Enabled" checked={f.enabled} onChange={(e) => update(f.id, { enabled: e.target.checked })} />
            <input className="form-control" aria-label="Label" value={f.label} onChange={(e) => update(f.id, { label: e.target.value })} />
            <button className="btn icon" aria-label="Remove factor" onClick={() => removeFactor(f.id)}>
              <X size={14} />
            </button>
          </div>
          <ScopePicker context={context} scope={f.scope} onChange={(scope) => update(f.id, { scope })} />
          <div className="row gap">
            <input type="range" min={50} max={150} step={1} aria-label="Productivity" value={f.factorPct} onChange={(e) => update(f.id, { factorPct: Number(e.target.value) })} />
            <input
              className="form-control num"
              aria-label="Productivity %"
              type="number"
              value={Number.isFinite(f.factorPct) ? f.factorPct : ""}
              onChange={(e) => update(f.id, { factorPct: Number(e.target.value) })}
              style={{ width: 80 }}
            />
            <span style={{ color: deltaTone(100 - f.factorPct) }}>{effectText(f.factorPct)}</span>
          </div>
          {scopeProblem(f.scope) && <div style={{ color: "var(--bad)" }}>{scopeProblem(f.scope)}</div>}
        </div>
      ))}
      <Note>Factors apply to remaining duration of open activities. Where groups overlap, the factors multiply.</Note>
    </Panel>
  );
}
