// The create form: a name, notes and the approval of a snapshot of the current schedule.
import { Panel } from "../../components";
import type { VersionList } from "../../engine/versionTypes";
import "../../shared/scenario/scenario.css";
import "./baselineManager.css";
import type { BaselineForm } from "./useBaselineManagerState";

export function CreateBaselinePanel({ form, list, shortName, busy }: { form: BaselineForm; list: VersionList; shortName: string | null | undefined; busy: boolean }) {
  const { name, setName, notes, setNotes, approved, setApproved, create } = form;
  return (
    <Panel title="Create baseline" eyebrow="Snapshot of the current schedule">
      <div className="sc-form" style={{ maxWidth: 520 }}>
        <input
          className="form-control"
          aria-label="Baseline name"
          placeholder={`Name (e.g. ${shortName ?? "project"} BL rev 1)`}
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
  );
}
