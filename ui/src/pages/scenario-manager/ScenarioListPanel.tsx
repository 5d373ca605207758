// The panel of the project's saved scenarios: "Compare <n> selected", and the list (or its loading and
// empty states), one row per scenario.
import { EmptyState, Loading, Panel } from "../../components";
import { ScenarioRow } from "./ScenarioRow";
import type { ScenarioManagerState } from "./useScenarioManagerState";
import "../../shared/scenario/scenario.css";

export function ScenarioListPanel({ projectName, state }: { projectName: string; state: ScenarioManagerState["list"] }) {
  const { list, ticked, busy, compare } = state;
  return (
    <Panel
      title={
        <>
          Scenarios for <span className="ident">{projectName}</span>
        </>
      }
      actions={
        <button type="button" className="btn primary" disabled={ticked.size === 0 || busy} onClick={() => void compare()}>
          {busy ? "Calculating…" : `Compare ${ticked.size} selected`}
        </button>
      }
    >
      {!list ? (
        <Loading />
      ) : list.length === 0 ? (
        <EmptyState
          icon="GitBranch"
          title="No scenarios yet"
          text="Build one in the Project Simulator (changes to durations, logic, constraints, calendars) or the Delay Impact Simulator, then save it. Saved scenarios are listed here for every version of this project."
        />
      ) : (
        <table className="sc-table">
          <thead>
            <tr>
              <th />
              <th>Scenario</th>
              <th>Type</th>
              <th>Base schedule</th>
              <th>Version</th>
              <th>Updated</th>
              <th className="num">Last finish Δ</th>
              <th>Last run</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {list.map((s) => (
              <ScenarioRow key={s.id} s={s} state={state} />
            ))}
          </tbody>
        </table>
      )}
    </Panel>
  );
}
