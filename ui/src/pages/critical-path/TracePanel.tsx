// The panel "Trace dependencies": the selected activity's dates and floats with the four traces, the
// trace's size limit, "Use as target" and "Open in Schedule Explorer"; without one, how to pick one.
import { Note, Panel, formatNumber } from "../../components";
import { TRACE_LIMITS, dateRange } from "./criticalModel";
import type { CriticalPathState } from "./useCriticalPathState";

export function TracePanel({ state }: { state: CriticalPathState["trace"] }) {
  const { active, trace, traceMax, setTraceMax, setTarget, openInExplorer } = state;
  if (!active)
    return (
      <Panel title="Select an activity in the diagram" eyebrow="Trace dependencies">
        <Note>Click a bar or row, then trace its driving or full logic backwards or forwards.</Note>
      </Panel>
    );
  return (
    <Panel
      title={
        <>
          <span className="ident">{active.code}</span> — {active.name}
        </>
      }
      eyebrow="Trace dependencies"
    >
      <p>
        {dateRange(active.start, active.finish)} · TF Norvo {formatNumber(active.totalFloatDays, 1)}d · P6 {formatNumber(active.p6TotalFloatDays, 1)}d
      </p>
      <div style={{ display: "flex", gap: 6, flexWrap: "wrap" }}>
        <button className="btn small" onClick={() => trace("pred", true)}>
          Driving predecessors
        </button>
        <button className="btn small" onClick={() => trace("pred", false)}>
          All predecessors
        </button>
        <button className="btn small" onClick={() => trace("succ", true)}>
          Driving successors
        </button>
        <button className="btn small" onClick={() => trace("succ", false)}>
          All successors
        </button>
        <select aria-label="max" value={traceMax} onChange={(e) => setTraceMax(Number(e.target.value))}>
          {TRACE_LIMITS.map((n) => (
            <option key={n} value={n}>
              max {n}
            </option>
          ))}
        </select>
        <button className="btn small" title="Recalculate float paths to this activity" onClick={() => setTarget(active.id)}>
          Use as target
        </button>
        <button className="btn small" onClick={() => openInExplorer(active.id)}>
          Open in Schedule Explorer
        </button>
      </div>
    </Panel>
  );
}
