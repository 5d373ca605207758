// Baseline Manager: Norvo's baselines of the selected project, versioned and traceable to their source.
import { Fragment } from "react";
import { useNavigate } from "react-router-dom";
import { Star, Trash2 } from "lucide-react";
import { useModuleLink } from "../../state/useModuleLink";
import { moduleById } from "../../catalogue/modules";
import type { ModuleId } from "../../catalogue/modules";
import { PageHeader, Panel, StatCard, deltaTone, formatDate, formatSigned, pageState } from "../../components";
import { WholeWords } from "../../components/WholeWords";
import { approvedSub, currentVsBaselineDays, otherLabel, p6EmptyText, sourceText, storedTimeParts } from "./baselineModel";
import { useBaselineManagerState } from "./useBaselineManagerState";
import "../../shared/scenario/scenario.css";
import "./baselineManager.css";

const MODULE = moduleById("baseline-manager");

export default function BaselineManagerPage() {
  const {
    selection, project, list, error, busy, name, setName, notes, setNotes, approved, setApproved, other, setOther,
    toggleApproved, edit, remove, create, importP6, registerOther,
  } = useBaselineManagerState();
  const navigate = useNavigate();
  const link = useModuleLink();
  const go = (moduleId: ModuleId, ref: string) => navigate(link(moduleId, { handOff: { compareRef: ref } }));

  const header = <PageHeader module={MODULE} />;
  const state = pageState(header, { selection, error, loading: !list });
  if (state || !selection || !list) return state;
  const baselines = list.baselines;
  const p6 = list.p6Baselines;
  return (
    <div className="page-stack">
      {header}
      <div className="sc-cards">
        <StatCard label="Project" value={project?.shortName ?? "—"} sub={project?.name ?? ""} />
        <StatCard label="Current finish" value={formatDate(list.currentFinish)} sub={list.current.label} />
        <StatCard label="Norvo baselines" value={baselines.length} sub={approvedSub(baselines)} />
        <StatCard label="P6 baselines" value={p6.length} sub={p6.length ? "available in the P6 database" : "not available for this source"} />
      </div>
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
      <Panel title="Create baseline" eyebrow="Snapshot of the current schedule">
        <div className="sc-form" style={{ maxWidth: 520 }}>
          <input
            className="form-control"
            aria-label="Baseline name"
            placeholder={`Name (e.g. ${project?.shortName ?? "project"} BL rev 1)`}
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <textarea
            className="form-control"
            rows={2}
            aria-label="Notes"
            placeholder="Notes (optional) — e.g. approval reference"
            value={notes}
            onChange={(e) => setNotes(e.target.value)}
          />
          <label className="check-row">
            <input type="checkbox" checked={approved} onChange={(e) => setApproved(e.target.checked)} /> Mark as the approved baseline
          </label>
          <button
            type="button"
            className="btn primary"
            disabled={busy}
            onClick={create}
          >
            Create baseline from current schedule
          </button>
          <p className="muted small">
            The snapshot is stored in Norvo and never changes; P6 is not modified. It records the source ({list.current.label}) for traceability.
          </p>
        </div>
      </Panel>
      <Panel title="P6 baselines" eyebrow="Read from the P6 database">
        {p6.length === 0 ? (
          <p className="muted">{p6EmptyText(list.p6Note)}</p>
        ) : (
          <table className="sc-table">
            <thead>
              <tr>
                <th>Baseline</th>
                <th>Type</th>
                <th>Data date</th>
                <th>Finish</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {p6.map((b) => (
                <tr key={b.ref}>
                  <td>
                    <b>
                      <WholeWords>{b.baseline.name || b.baseline.shortName}</WholeWords>
                    </b>
                    <div className="muted small">
                      <span className="ident">{b.baseline.shortName}</span>
                      {b.baseline.isProjectBaseline ? " · assigned project baseline in P6" : ""}
                    </div>
                  </td>
                  <td>{b.baseline.baselineType ?? "—"}</td>
                  <td className="date">{formatDate(b.baseline.dataDate)}</td>
                  <td className="date">{formatDate(b.baseline.finish)}</td>
                  <td>
                    <div className="row gap-s">
                      {b.imported ? (
                        <span className="muted">in Norvo</span>
                      ) : (
                        <button
                          type="button"
                          className="btn small"
                          disabled={busy}
                          onClick={() => importP6(b)}
                        >
                          Import
                        </button>
                      )}
                      <button type="button" className="btn small" onClick={() => go("schedule-comparison", b.ref)}>
                        Compare
                      </button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Panel>
      {list.others.length > 0 && (
        <Panel title="Register another version as a baseline" eyebrow="e.g. an earlier XER export">
          <div className="row gap">
            <select className="form-control" aria-label="Version to register" value={other} onChange={(e) => setOther(e.target.value)}>
              <option value="">Choose a dataset project…</option>
              {list.others.map((o) => (
                <option key={o.ref} value={o.ref}>
                  {otherLabel(o)}
                </option>
              ))}
            </select>
            <button
              type="button"
              className="btn"
              disabled={busy || other === ""}
              onClick={registerOther}
            >
              Register as baseline
            </button>
          </div>
        </Panel>
      )}
    </div>
  );
}
