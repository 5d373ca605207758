// The outage settings, one panel each: the window and the lost production, the shift pattern, the
// critical resource and the emergent work with the duration uncertainty and the iterations.
import { Note, Panel } from "../../components";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { ScopePicker } from "../../shared/scenario/ScopePicker";
import "../../shared/scenario/scenario.css";
import "./turnaround.css";
import { ITERATION_CHOICES, SHIFT_PATTERNS } from "./turnaroundModel";
import type { ShiftPattern, TurnaroundSettings } from "./turnaroundModel";
import type { TurnaroundEdits } from "./useTurnaroundState";

interface SettingsProps {
  settings: TurnaroundSettings;
  edits: TurnaroundEdits;
}

export function OutageWindowPanel({ settings, edits: { set } }: SettingsProps) {
  return (
    <Panel title="Outage window">
      <div className="sc-form">
        <label>
          Breaker-in / start
          <input
            className="form-control"
            type="datetime-local"
            value={settings.windowStart}
            onChange={(e) => set({ windowStart: e.target.value })}
          />
        </label>
        <label>
          Breaker-out / handover
          <input className="form-control" type="datetime-local" value={settings.windowEnd} onChange={(e) => set({ windowEnd: e.target.value })} />
        </label>
        <label>
          Lost production per hour of outage
          <input
            className="form-control"
            inputMode="decimal"
            placeholder="optional"
            value={settings.productionLossPerHour}
            onChange={(e) => set({ productionLossPerHour: e.target.value })}
          />
        </label>
        <div className="ta-field">
          <span className="small">Simulate on</span>
          <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => set({ scenarioId })} />
        </div>
      </div>
    </Panel>
  );
}

export function ShiftPatternPanel({ settings, edits: { set } }: SettingsProps) {
  return (
    <Panel title="Shift pattern">
      <div className="sc-form">
        <select
          className="form-control"
          aria-label="Shift pattern"
          value={settings.shift}
          onChange={(e) => set({ shift: e.target.value as ShiftPattern })}
        >
          {SHIFT_PATTERNS.map((p) => (
            <option key={p.value} value={p.value}>
              {p.label}
            </option>
          ))}
        </select>
        <Note>Applied to every calendar used by open work. Durations stay in working hours, as in P6.</Note>
      </div>
    </Panel>
  );
}

export function CriticalResourcePanel({ settings, edits: { setCritical }, context }: SettingsProps & { context: ScenarioContext }) {
  const critical = settings.critical;
  return (
    <Panel title="Critical resource (crane, crew, specialist)">
      <div className="sc-form">
        <label className="ta-tick">
          <input type="checkbox" checked={critical.on} onChange={(e) => setCritical({ on: e.target.checked })} /> Limit a resource and re-sequence
        </label>
        {critical.on && (
          <div className="row gap-s">
            <select
              className="form-control"
              aria-label="Critical resource"
              value={critical.resourceId ?? ""}
              onChange={(e) => setCritical({ resourceId: e.target.value === "" ? null : Number(e.target.value) })}
            >
              <option value="">Choose resource…</option>
              {context.resources.map((r) => (
                <option key={r.id} value={r.id}>{`${r.code} ${r.name}`}</option>
              ))}
            </select>
            <input
              className="form-control"
              aria-label="Limit per day"
              inputMode="decimal"
              placeholder="units/day"
              value={critical.limitPerDay}
              onChange={(e) => setCritical({ limitPerDay: e.target.value })}
            />
          </div>
        )}
      </div>
    </Panel>
  );
}

export function EmergentWorkPanel({ settings, edits: { set, setEmergent, setSpread, setUncertaintyOn }, context }: SettingsProps & { context: ScenarioContext }) {
  const emergent = settings.emergent;
  return (
    <Panel title="Emergent (discovery) work">
      <div className="sc-form">
        <label className="ta-tick">
          <input type="checkbox" checked={emergent.on} onChange={(e) => setEmergent({ on: e.target.checked })} /> Inspections may find extra work
        </label>
        {emergent.on && (
          <>
            <div className="small">Activities that may grow</div>
            <ScopePicker context={context} scope={emergent.scope} onChange={(scope) => setEmergent({ scope })} />
            <div className="ta-numbers">
              {(
                [
                  ["Chance %", "probabilityPct"],
                  ["Min +%", "minPct"],
                  ["ML +%", "mlPct"],
                  ["Max +%", "maxPct"],
                ] as const
              ).map(([label, key]) => (
                <label key={key}>
                  {label}
                  <input className="form-control" type="number" value={emergent[key]} onChange={(e) => setEmergent({ [key]: e.target.value })} />
                </label>
              ))}
            </div>
          </>
        )}
        <label className="ta-tick">
          <input
            type="checkbox"
            checked={settings.uncertainty.on}
            onChange={(e) => setUncertaintyOn(e.target.checked)}
          />{" "}
          Duration uncertainty on all work (min / ML / max %)
        </label>
        {settings.uncertainty.on && (
          <div className="ta-numbers">
            {(["Min %", "ML %", "Max %"] as const).map((label, i) => (
              <input
                key={label}
                className="form-control"
                type="number"
                aria-label={`Uncertainty ${label}`}
                value={settings.uncertainty.pct[i]}
                onChange={(e) => setSpread(i, e.target.value)}
              />
            ))}
          </div>
        )}
        <label>
          Iterations
          <select className="form-control" value={settings.iterations} onChange={(e) => set({ iterations: Number(e.target.value) })}>
            {ITERATION_CHOICES.map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
          </select>
        </label>
      </div>
    </Panel>
  );
}
