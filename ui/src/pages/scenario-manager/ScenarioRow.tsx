// One saved scenario of the list: its tick for comparing, its name (or the rename form), type, base,
// version, stored times, last finish change and its actions.
import { Copy, History, Trash2 } from "lucide-react";
import { deltaTone, formatSigned } from "../../components";
import type { SavedScenarioRow } from "../../engine/scenarioTypes";
import { kindLabel } from "./scenarioManagerModel";
import type { ScenarioManagerState } from "./useScenarioManagerState";
import "../../shared/scenario/scenario.css";

export function ScenarioRow({ s, state }: { s: SavedScenarioRow; state: ScenarioManagerState["list"] }) {
  const { ticked, toggle, renaming, setRenaming, rename, confirming, setConfirming, duplicate, remove, openHistory, open, openComparison } = state;
  return (
    <tr data-scenario={s.id}>
      <td>
        <input
          type="checkbox"
          aria-label={`Select ${s.name}`}
          disabled={!s.sameBase}
          title={s.sameBase ? "Select to compare" : "Built on another version of this project — open it and save to move it onto the current schedule"}
          checked={ticked.has(s.id)}
          onChange={() => toggle(s.id)}
        />
      </td>
      <td>
        {renaming?.id === s.id ? (
          <div className="sc-form">
            <input className="form-control" aria-label="Name" value={renaming.name} onChange={(e) => setRenaming({ ...renaming, name: e.target.value })} />
            <input
              className="form-control"
              aria-label="Description"
              placeholder="Description"
              value={renaming.description}
              onChange={(e) => setRenaming({ ...renaming, description: e.target.value })}
            />
            <div className="row gap">
              <button type="button" className="btn primary small" onClick={() => void rename()}>
                Save
              </button>
              <button type="button" className="btn small" onClick={() => setRenaming(null)}>
                Cancel
              </button>
            </div>
          </div>
        ) : (
          <>
            <a href="#" onClick={(e) => (e.preventDefault(), open(s))}>
              {s.name}
            </a>
            {s.description && <div className="muted small">{s.description}</div>}
          </>
        )}
      </td>
      <td>{kindLabel(s.kind)}</td>
      <td>
        {s.baseName ?? "—"}
        {!s.sameBase && <div style={{ color: "var(--warn)" }}>other version</div>}
      </td>
      <td>v{s.version}</td>
      <td className="date">{s.updatedAt.slice(0, 16)}</td>
      <td className="num" style={{ color: deltaTone(s.lastSummary?.deltaDays) }}>
        {s.lastSummary?.deltaDays === undefined ? "—" : formatSigned(s.lastSummary?.deltaDays)}
      </td>
      <td className="date">{s.lastSummary?.ranAt ? s.lastSummary.ranAt.slice(0, 16) : "not run"}</td>
      <td>
        <div className="row gap-s wrap">
          <button type="button" className="btn small" onClick={() => open(s)}>
            Open
          </button>
          <button type="button" className="btn small" onClick={() => setRenaming({ id: s.id, name: s.name, description: s.description ?? "" })}>
            Rename
          </button>
          <button type="button" className="btn small" title="Duplicate" aria-label="Duplicate" onClick={() => void duplicate(s.id)}>
            <Copy size={13} />
          </button>
          <button type="button" className="btn small" title="Version history" aria-label="Version history" onClick={() => void openHistory(s.id)}>
            <History size={13} />
          </button>
          <button type="button" className="btn small" title="Open in Schedule Comparison against the engine-recalculated base" onClick={() => openComparison(s)}>
            Compare…
          </button>
          {confirming === s.id ? (
            <button type="button" className="btn small" style={{ color: "var(--bad)" }} onClick={() => void remove(s.id)}>
              Confirm delete
            </button>
          ) : (
            <button type="button" className="btn small" title="Delete" aria-label="Delete" onClick={() => setConfirming(s.id)}>
              <Trash2 size={13} />
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}
