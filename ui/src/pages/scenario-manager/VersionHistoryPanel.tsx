// The version history of one scenario: every saved version, with "Restore" on all but the current one.
import { Panel } from "../../components";
import type { SavedScenario } from "../../engine/scenarioTypes";
import type { ScenarioManagerState } from "./useScenarioManagerState";
import "../../shared/scenario/scenario.css";

export function VersionHistoryPanel({ history, state }: { history: SavedScenario; state: ScenarioManagerState["history"] }) {
  const { close, restore } = state;
  return (
    <Panel
      title={`Version history — ${history.name}`}
      actions={
        <button type="button" className="btn" onClick={close}>
          Close
        </button>
      }
    >
      <table className="sc-table">
        <thead>
          <tr>
            <th>Version</th>
            <th>Saved</th>
            <th>By</th>
            <th>Name</th>
            <th className="num">Changes</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {history.versions.map((v) => (
            <tr key={v.version}>
              <td>{`v${v.version}${v.version === history.version ? " (current)" : ""}`}</td>
              <td>{v.savedAt}</td>
              <td>{v.savedBy ?? "—"}</td>
              <td>{v.name}</td>
              <td className="num">{v.edits}</td>
              <td>
                {v.version !== history.version && (
                  <button type="button" className="btn small" onClick={() => void restore(history.id, v.version)}>
                    Restore
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </Panel>
  );
}
