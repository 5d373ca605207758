// The recovery plan's settings: the target (its finish date and an optional budget, on the current
// schedule or a saved scenario) and the strategies to consider with their figures.
import { Note, Panel, formatDate } from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import { NumberInput } from "../../shared/planner/CompressionSettingsPanels";
import type { CompressionSettings, RecoveryOptions } from "../../shared/planner/compressionModel";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import "../../shared/scenario/scenario.css";

export interface RecoverySettingsProps {
  context: ScenarioContext;
  settings: CompressionSettings;
  change: (c: Partial<CompressionSettings>) => void;
  options: RecoveryOptions;
  option: (c: Partial<RecoveryOptions>) => void;
}

export function RecoveryTargetPanel({ context, settings, change, options, option }: RecoverySettingsProps) {
  return (
    <Panel title="Recovery target">
      <div className="sc-form">
        <label>
          Finish by
          <input className="form-control" type="date" aria-label="Finish by" value={options.target} onChange={(e) => option({ target: e.target.value })} />
        </label>
        <label>
          Budget (optional)
          <input
            className="form-control num"
            type="number"
            aria-label="Budget"
            placeholder="no limit"
            value={options.budget}
            onChange={(e) => option({ budget: e.target.value })}
          />
        </label>
        <div className="muted small">
          Current engine finish {formatDate(context.baseFinish)} · P6 {formatDate(context.p6Finish)}
        </div>
        <label>
          Simulate on
          <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => change({ scenarioId })} />
        </label>
      </div>
    </Panel>
  );
}

export function StrategiesPanel({ settings, change, options, option }: Omit<RecoverySettingsProps, "context">) {
  const tick = (label: string, checked: boolean, set: (v: boolean) => void) => (
    <label className="row gap" style={{ flexDirection: "row" }}>
      <input type="checkbox" checked={checked} onChange={(e) => set(e.target.checked)} /> {label}
    </label>
  );
  return (
    <Panel title="Strategies to consider">
      <div className="sc-form">
        {tick("Crash critical activities", settings.crash, (crash) => change({ crash }))}
        {tick("Fast-track critical sequences", settings.fastTrack, (fastTrack) => change({ fastTrack }))}
        {tick("Saturday working on critical work", options.sixDay, (sixDay) => option({ sixDay }))}
        {tick("10-hour days on critical work", options.tenHour, (tenHour) => option({ tenHour }))}
        <label>
          Productivity gain on critical work
          <span className="row gap">
            <input
              className="form-control num"
              aria-label="Productivity gain"
              value={options.productivityGain}
              onChange={(e) => option({ productivityGain: e.target.value })}
            />
            %
          </span>
        </label>
        <NumberInput
          label="Overtime premium for added days / hours %"
          value={options.overtimePremiumPct}
          onChange={(overtimePremiumPct) => option({ overtimePremiumPct })}
        />
        <Note>Calendar strategies copy the calendars of critical activities, change the copy and move only the critical activities onto it.</Note>
      </div>
    </Panel>
  );
}
