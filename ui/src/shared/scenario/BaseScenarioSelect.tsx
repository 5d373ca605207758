// The select of the schedule a planner works on: the current schedule or a saved scenario built on it.
import { useEffect } from "react";
import { useScenarioList } from "./scenarioHooks";
import type { SavedScenarioRow } from "../../engine/scenarioTypes";

/** The saved scenarios a planner can start from: built on the current version and not delay scenarios. */
export function baseScenarioChoices(list: SavedScenarioRow[] | null): SavedScenarioRow[] {
  return (list ?? []).filter((s) => s.sameBase && s.kind !== "delay");
}

export function BaseScenarioSelect({ value, onChange }: { value: number | null; onChange: (id: number | null) => void }) {
  const { list } = useScenarioList();
  const choices = baseScenarioChoices(list);
  // A chosen scenario the project's list no longer offers (another project chosen since, or the scenario
  // deleted) falls back to the current schedule, so that what is sent is what the select shows.
  const offered = value === null || list === null || choices.some((s) => s.id === value);
  useEffect(() => {
    if (!offered) onChange(null);
  }, [offered, onChange]);
  return (
    <label className="base-scenario-select">
      On scenario{" "}
      <select value={value === null ? "" : String(value)} onChange={(e) => onChange(e.target.value === "" ? null : Number(e.target.value))}>
        <option value="">Current schedule</option>
        {choices.map((s) => (
          <option key={s.id} value={s.id}>{`On scenario: ${s.name} (v${s.version})`}</option>
        ))}
      </select>
    </label>
  );
}
