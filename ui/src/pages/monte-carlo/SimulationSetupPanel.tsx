// "What to simulate": the schedule or saved scenario, the iterations, the seed and the target date.
import { Panel } from "../../components";
import { baseScenarioChoices } from "../../shared/scenario/BaseScenarioSelect";
import { ITERATION_CHOICES } from "../../shared/simulation/mcModel";
import type { SimulationSettings } from "../../shared/simulation/mcModel";
import type { SavedScenarioRow } from "../../engine/scenarioTypes";
import "../../shared/simulation/montecarlo.css";

export function SimulationSetupPanel({
  settings,
  scenarios,
  edit,
}: {
  settings: SimulationSettings;
  scenarios: SavedScenarioRow[] | null;
  edit: (change: Partial<SimulationSettings>) => void;
}) {
  return (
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
  );
}
