// "Three-point estimates": an estimate added by activity ID, then each estimate's distribution and its
// minimum, most likely and maximum days, overriding the rules for that activity.
import { Panel } from "../../components";
import { DISTRIBUTIONS } from "../../shared/simulation/mcModel";
import type { Distribution, Estimate, SimulationSettings } from "../../shared/simulation/mcModel";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/simulation/montecarlo.css";
import { entryNumber, estimableActivities } from "./monteCarloModel";
import type { EstimateEntry } from "./useEstimateEntry";
import type { SettingsUpdate } from "./useMonteCarloState";

export function EstimatesPanel({
  settings,
  context,
  entry,
  update,
}: {
  settings: SimulationSettings;
  context: ScenarioContext;
  entry: EstimateEntry;
  update: SettingsUpdate;
}) {
  const editEstimate = (i: number, change: Partial<Estimate>) =>
    update((s) => ({ ...s, estimates: s.estimates.map((x, j) => (j === i ? { ...x, ...change } : x)) }));
  const removeEstimate = (i: number) => update((s) => ({ ...s, estimates: s.estimates.filter((_, j) => j !== i) }));
  return (
    <Panel title={`Three-point estimates (${settings.estimates.length})`} eyebrow="Override the rules for specific activities">
      <div className="mc-row">
        <label>
          Activity ID
          <input list="mc-activities" value={entry.input} onChange={(e) => entry.setInput(e.target.value)} onKeyDown={(e) => e.key === "Enter" && entry.add()} />
        </label>
        <datalist id="mc-activities">
          {estimableActivities(context.activities).map((a) => (
            <option key={a.id} value={a.code} label={a.name} />
          ))}
        </datalist>
        <button className="btn" onClick={entry.add}>
          Add
        </button>
        {entry.message && <span style={{ color: "var(--bad)" }}>{entry.message}</span>}
      </div>
      {settings.estimates.length > 0 && (
        <table className="grid">
          <thead>
            <tr>
              <th>Activity</th>
              <th>Dist.</th>
              <th>Min d</th>
              <th>ML d</th>
              <th>Max d</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {settings.estimates.map((e, i) => {
              const set = (change: Partial<typeof e>) => editEstimate(i, change);
              return (
                <tr key={e.activity}>
                  <td className="ident" title={context.activities.find((a) => a.code === e.activity)?.name}>
                    {e.activity}
                  </td>
                  <td>
                    <select value={e.dist} onChange={(ev) => set({ dist: ev.target.value as Distribution })}>
                      {DISTRIBUTIONS.map((d) => (
                        <option key={d.value} value={d.value}>
                          {d.label.split(" ")[0]}
                        </option>
                      ))}
                    </select>
                  </td>
                  <td>
                    <input type="number" value={e.minDays} onChange={(ev) => set({ minDays: entryNumber(ev.target.value) })} />
                  </td>
                  <td>
                    <input type="number" value={e.mlDays} onChange={(ev) => set({ mlDays: entryNumber(ev.target.value) })} />
                  </td>
                  <td>
                    <input type="number" value={e.maxDays} onChange={(ev) => set({ maxDays: entryNumber(ev.target.value) })} />
                  </td>
                  <td>
                    <button className="btn" aria-label="Remove estimate" onClick={() => removeEstimate(i)}>
                      ×
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </Panel>
  );
}
