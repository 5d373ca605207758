// The threshold editor: every assessment threshold, the scoring of activities without resources, and
// resetting, previewing and saving them as the defaults.
import { Note, Panel } from "../../components";
import { THRESHOLD_ROWS, defaultThresholds, thresholdEntry } from "./healthModel";
import type { Thresholds } from "./healthModel";

export function ThresholdEditor({
  working,
  setWorking,
  run,
  saveDefaults,
}: {
  working: Thresholds;
  setWorking: (t: Thresholds) => void;
  run: (t: Thresholds) => void;
  saveDefaults: () => Promise<void>;
}) {
  return (
    <Panel title="Assessment thresholds" eyebrow="Organisation / project settings">
      <div className="threshold-grid" style={{ display: "grid", gridTemplateColumns: "repeat(auto-fill, minmax(250px, 1fr))", gap: 8 }}>
        {THRESHOLD_ROWS.map((row) => (
          <label key={row.key} className="form-row" style={{ display: "flex", gap: 8, alignItems: "center" }}>
            <span style={{ flex: 1 }}>{row.label}</span>
            <input
              type="number"
              step="any"
              aria-label={row.label}
              value={working[row.key]}
              style={{ width: 80 }}
              onChange={(e) => setWorking({ ...working, [row.key]: thresholdEntry(e.target.value) })}
            />
            <span className="hint">{row.unit}</span>
          </label>
        ))}
        <label className="check-row">
          <input
            type="checkbox"
            checked={working.resourcesScored}
            onChange={(e) => setWorking({ ...working, resourcesScored: e.target.checked })}
          />{" "}
          Score activities without resources
        </label>
      </div>
      <div style={{ display: "flex", gap: 8, marginTop: 10 }}>
        <button className="btn" onClick={() => setWorking(defaultThresholds())}>
          Reset to DCMA defaults
        </button>
        <button className="btn" onClick={() => run(working)}>
          Preview
        </button>
        <button className="btn primary" onClick={() => void saveDefaults()}>
          Save as default
        </button>
      </div>
      <Note>Saved thresholds apply to every project and to the score on Project Overview.</Note>
    </Panel>
  );
}
