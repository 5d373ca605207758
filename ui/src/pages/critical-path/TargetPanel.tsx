// The panel "Target": the milestone search, the target (the project finish or one of the first 300
// matching targets) and "Paths to find", kept within its bounds when it is left.
import { Note, Panel, formatDate } from "../../components";
import { matchingTargets } from "./criticalModel";
import type { PathTarget } from "./criticalModel";
import type { CriticalPathState } from "./useCriticalPathState";
import "./critical.css";

export function TargetPanel({ targets, state }: { targets: readonly PathTarget[]; state: CriticalPathState["target"] }) {
  const { search, setSearch, target, setTarget, pathsText, setPathsText, commitPaths, busy } = state;
  return (
    <Panel title="Target" eyebrow="Trace float paths to" className="cp-target">
      <input type="search" placeholder="Search milestones…" value={search} onChange={(e) => setSearch(e.target.value)} style={{ width: "100%" }} />
      <select
        aria-label="Target"
        value={target ?? ""}
        onChange={(e) => setTarget(e.target.value === "" ? null : Number(e.target.value))}
        style={{ width: "100%", marginTop: 6 }}
      >
        <option value="">Project finish</option>
        {matchingTargets(targets, search).map((t) => (
          <option key={t.activityId} value={t.activityId ?? ""}>
            {`${t.code} — ${t.name} (${formatDate(t.date)})`}
          </option>
        ))}
      </select>
      <label className="form-row" style={{ marginTop: 6 }}>
        <span>Paths to find</span>
        <input
          type="number"
          aria-label="Paths to find"
          value={pathsText}
          onChange={(e) => setPathsText(e.target.value)}
          onBlur={commitPaths}
          onKeyDown={(e) => {
            if (e.key === "Enter") (e.target as HTMLInputElement).blur();
          }}
          style={{ width: 70 }}
        />
      </label>
      {busy && <Note>Recalculating…</Note>}
    </Panel>
  );
}
