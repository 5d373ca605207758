// "Risk events": whether the quantified risks of the Risk Register take part, before or after their
// responses, and which of them.
import { Link } from "react-router-dom";
import { Panel } from "../../components";
import type { Risk } from "../../shared/risk/riskModel";
import type { SimulationSettings } from "../../shared/simulation/mcModel";
import "../../shared/simulation/montecarlo.css";
import { useModuleLink } from "../../state/useModuleLink";
import { riskRunText, toggleRiskId } from "./monteCarloModel";
import type { SettingsUpdate } from "./useMonteCarloState";

export function RiskEventsPanel({ settings, quantified, update }: { settings: SimulationSettings; quantified: Risk[]; update: SettingsUpdate }) {
  const link = useModuleLink();
  const edit = (change: Partial<SimulationSettings>) => update((s) => ({ ...s, ...change }));
  const quantifiedIds = quantified.map((q) => q.id!);
  const toggleRisk = (id: number) => update((s) => ({ ...s, riskIds: toggleRiskId(s.riskIds, id, quantifiedIds) }));
  return (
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
              <input type="checkbox" checked={settings.riskIds === null || settings.riskIds.includes(r.id!)} onChange={() => toggleRisk(r.id!)} />
              <strong className="ident">{r.code}</strong> {r.title} <span>{riskRunText(r, settings.mitigated)}</span>
            </label>
          ))
        ))}
    </Panel>
  );
}
