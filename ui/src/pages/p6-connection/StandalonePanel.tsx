// The panel of the P6 Professional standalone database: its path, listing its projects, choosing it for
// live loading, the project picker, and loading the ticked projects read-only.
import { Panel } from "../../components/Panel";
import { Note } from "../../components/States";
import { projectLabel } from "./p6ConnectionModel";
import type { P6ConnectionState } from "./useP6ConnectionState";

export function StandalonePanel({ state }: { state: P6ConnectionState["standalone"] }) {
  const { path, setPath, projects, ticked, tick, busy, listProjects, chooseForLive, loadSelected, openPicker } = state;
  return (
    <Panel title="P6 Professional Standalone database" eyebrow="Live read-only load">
      <input
        className="input"
        style={{ width: "100%" }}
        aria-label="Standalone database path"
        placeholder="Path to the standalone .db file (detected from PrmBootStrapV2.xml when possible)"
        value={path}
        onChange={(e) => setPath(e.target.value)}
      />
      <div style={{ display: "flex", gap: 8, margin: "8px 0" }}>
        <button type="button" className="btn" disabled={!path.trim() || busy !== null} onClick={() => void listProjects()}>
          {busy === "list" ? "Reading…" : "List projects"}
        </button>
        <button
          type="button"
          className="btn"
          disabled={!path.trim() || busy !== null}
          title="Use this file for Open Project and Tools-menu launches instead of the alias in PrmBootStrapV2.xml"
          onClick={() => void chooseForLive()}
        >
          Use for live loading
        </button>
        <button type="button" className="btn" onClick={openPicker}>
          Open project…
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={ticked.size === 0 || busy !== null}
          onClick={() => void loadSelected()}
        >
          {busy === "load" ? "Loading…" : `Load ${ticked.size} selected`}
        </button>
      </div>
      {projects && (
        <div className="db-projects">
          {projects.map((p) => (
            <label key={p.id} style={{ display: "block" }}>
              <input
                type="checkbox"
                checked={ticked.has(p.id)}
                onChange={(e) => tick(p.id, e.target.checked)}
              />{" "}
              <span className="ident">{p.shortName}</span>
              {projectLabel(p).slice(p.shortName.length)}
            </label>
          ))}
        </div>
      )}
      <Note>
        Opens the SQLite file read-only. For EPPM servers use the REST panel below; for enterprise PPM sites use the
        Integration API panel, or export XER / P6 XML from P6 (File → Export) and import the file.
      </Note>
    </Panel>
  );
}
