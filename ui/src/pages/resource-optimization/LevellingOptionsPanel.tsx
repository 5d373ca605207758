// How to level: the base scenario, levelling or smoothing within float, and the activities never moved.
import { Note, Panel } from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";

/** The options' state as the page keeps it. */
export interface LevellingOptions {
  withinFloat: boolean;
  setWithinFloat: (v: boolean) => void;
  neverMove: string;
  setNeverMove: (v: string) => void;
  baseScenario: number | null;
  setBaseScenario: (id: number | null) => void;
}

export function LevellingOptionsPanel({ options }: { options: LevellingOptions }) {
  const { withinFloat, setWithinFloat, neverMove, setNeverMove, baseScenario, setBaseScenario } = options;
  return (
    <Panel title="Levelling options">
      <div>
        Simulate on <BaseScenarioSelect value={baseScenario} onChange={setBaseScenario} />
      </div>
      <label>
        <input type="radio" checked={!withinFloat} onChange={() => setWithinFloat(false)} /> Level — the finish may move
      </label>{" "}
      <label>
        <input type="radio" checked={withinFloat} onChange={() => setWithinFloat(true)} /> Smooth — only within float
      </label>
      <div>
        <label>
          Never move (Activity IDs){" "}
          <input className="input" placeholder="e.g. A1000, A1010" value={neverMove} onChange={(e) => setNeverMove(e.target.value)} />
        </label>
      </div>
      <Note>
        Tick resources to level (none ticked = every resource with a limit). Limits come from P6 max units/hour × working hours, or your own
        units per working day. Started activities and activities with hard constraints are never moved; delays become “start on or after”
        constraints.
      </Note>
    </Panel>
  );
}
