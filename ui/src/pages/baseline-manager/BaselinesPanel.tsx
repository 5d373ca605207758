// The Norvo baselines of the project: version, name and notes, source, creation, dates, the current
// finish against each, and the actions (approve, compare, changes, overlay, edit, delete).
import { Fragment } from "react";
import { Star, Trash2 } from "lucide-react";
import { Panel, deltaTone, formatDate, formatSigned } from "../../components";
import { WholeWords } from "../../components/WholeWords";
import type { ModuleId } from "../../catalogue/modules";
import type { NorvoBaselineEntry, VersionList } from "../../engine/versionTypes";
import "../../shared/scenario/scenario.css";
import "./baselineManager.css";
import { currentVsBaselineDays, sourceText, storedTimeParts } from "./baselineModel";

export function BaselinesPanel({
  list,
  go,
  toggleApproved,
  edit,
  remove,
}: {
  list: VersionList;
  go: (moduleId: ModuleId, ref: string) => void;
  toggleApproved: (b: NorvoBaselineEntry) => Promise<void> | void;
  edit: (b: NorvoBaselineEntry) => void;
  remove: (b: NorvoBaselineEntry) => void;
}) {
  const baselines = list.baselines;
  return (
    <Panel title="Baselines" eyebrow="Versioned · traceable to their source">
      {baselines.length === 0 ? (
        <p className="muted">No baselines yet. Create one from the current schedule below, or import a P6 baseline.</p>
      ) : (
        <table className="sc-table baselines-table" aria-label="Baselines">
          <thead>
            <tr>
              <th />
              <th>Ver</th>
              <th>Name</th>
              <th>Source</th>
              <th>Created</th>
              <th>Data date</th>
              <th>Finish</th>
              <th className="num">Current vs baseline</th>
              <th className="baseline-actions-head">Actions</th>
            </tr>
          </thead>
          <tbody>
            {baselines.map((b) => {
              const delta = currentVsBaselineDays(list.currentFinish, b.finish);
              return (
                <tr key={b.baseline.id} data-baseline={b.baseline.id}>
                  <td>
                    <button
                      type="button"
                      className="btn small"
                      title={b.baseline.approved ? "Approved baseline" : "Mark as approved"}
                      aria-label={b.baseline.approved ? "Approved baseline" : "Mark as approved"}
                      style={{ color: b.baseline.approved ? "var(--warn)" : undefined }}
                      onClick={() => void toggleApproved(b)}
                    >
                      <Star size={14} fill={b.baseline.approved ? "currentColor" : "none"} />
                    </button>
                  </td>
                  <td>v{b.baseline.version}</td>
                  <td>
                    <b>
                      <WholeWords>{b.baseline.name}</WholeWords>
                    </b>
                    {b.baseline.notes && <div className="muted small">{b.baseline.notes}</div>}
                  </td>
                  <td>
                    {sourceText(b.baseline.origin)}
                    {b.baseline.sourceLabel && (
                      <div className="muted small">
                        <WholeWords>{b.baseline.sourceLabel}</WholeWords>
                      </div>
                    )}
                  </td>
                  <td>
                    {storedTimeParts(b.baseline.createdAt).map((part, i) => (
                      <Fragment key={i}>
                        {i > 0 && " "}
                        <span className="date">{part}</span>
                      </Fragment>
                    ))}
                    {b.baseline.createdBy && <div className="muted small">{b.baseline.createdBy}</div>}
                  </td>
                  <td className="date">{formatDate(b.baseline.dataDate)}</td>
                  <td className="date">{formatDate(b.finish)}</td>
                  <td className="num" style={{ color: deltaTone(delta) }}>
                    {delta === null ? "—" : `${formatSigned(delta, 0)} d`}
                  </td>
                  <td>
                    <div className="baseline-actions">
                      <button type="button" className="btn small" onClick={() => go("schedule-comparison", b.ref)}>
                        Compare
                      </button>
                      <button type="button" className="btn small" onClick={() => go("change-detective", b.ref)}>
                        Changes
                      </button>
                      <button type="button" className="btn small" title="Show as the baseline bars in Schedule Explorer" onClick={() => go("schedule-explorer", b.ref)}>
                        Overlay
                      </button>
                      <button
                        type="button"
                        className="btn small"
                        onClick={() => edit(b)}
                      >
                        Edit
                      </button>
                      <button
                        type="button"
                        className="btn small"
                        title="Delete baseline"
                        aria-label="Delete baseline"
                        onClick={() => remove(b)}
                      >
                        <Trash2 size={13} />
                      </button>
                    </div>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </Panel>
  );
}
