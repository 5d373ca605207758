// The compression's goal: days to save or a finish date, the schedule or scenario to compress, and the
// indirect cost per day that prices the time saved.
import { Panel } from "../../components";
import type { ScenarioContext } from "../../engine/scenarioTypes";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import "../../shared/scenario/scenario.css";
import { labourCostText, numberOrZero } from "../../shared/planner/compressionModel";
import type { CompressionSettings } from "../../shared/planner/compressionModel";
import type { CompressionGoal } from "./useCompressionState";

export function CompressionGoalPanel({
  goal,
  settings,
  change,
  context,
  currency,
}: {
  goal: CompressionGoal;
  settings: CompressionSettings;
  change: (c: Partial<CompressionSettings>) => void;
  context: ScenarioContext;
  currency: string | null;
}) {
  return (
    <Panel title="Goal">
      <div className="sc-form">
        <label className="row gap" style={{ flexDirection: "row", alignItems: "center" }}>
          <input type="radio" name="goal" aria-label="Goal: save days" checked={goal.kind === "days"} onChange={() => goal.setKind("days")} /> Save
          <input
            className="form-control num"
            type="number"
            aria-label="Days to save"
            style={{ width: 80 }}
            disabled={goal.kind !== "days"}
            value={goal.days}
            onChange={(e) => goal.setDays(e.target.value)}
          />{" "}
          days
        </label>
        <label className="row gap" style={{ flexDirection: "row", alignItems: "center" }}>
          <input type="radio" name="goal" aria-label="Goal: finish by" checked={goal.kind === "date"} onChange={() => goal.setKind("date")} /> Finish by
          <input
            className="form-control"
            type="date"
            aria-label="Finish by"
            disabled={goal.kind !== "date"}
            value={goal.date}
            onChange={(e) => goal.setDate(e.target.value)}
          />
        </label>
        <label>
          Simulate on
          <BaseScenarioSelect value={settings.scenarioId} onChange={(scenarioId) => change({ scenarioId })} />
        </label>
        <label title="Site overheads, supervision, equipment hire — used for the time–cost trade-off">
          Indirect (time-dependent) cost per calendar day
          <input
            className="form-control num"
            type="number"
            aria-label="Indirect cost per day"
            value={settings.indirectCostPerDay}
            onChange={(e) => change({ indirectCostPerDay: numberOrZero(e.target.value) })}
          />
        </label>
        <div className="muted small">
          Remaining labour cost in this project: {labourCostText(context.costs.labourRemaining, currency)}
        </div>
      </div>
    </Panel>
  );
}
