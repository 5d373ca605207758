// The critical path explorer: float paths to the project finish or a chosen target, near-critical
// work, traces of driving or full logic from any activity, with a logic diagram of each view. Drawn
// panel by panel: the cards, the target and the float paths on the left, the diagram and the trace on
// the right.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, PageHeader, pageState } from "../../components";
import { CriticalCards } from "./CriticalCards";
import { DiagramPanel } from "./DiagramPanel";
import { FloatPathsPanel } from "./FloatPathsPanel";
import { TargetPanel } from "./TargetPanel";
import { TracePanel } from "./TracePanel";
import { useCriticalPathState } from "./useCriticalPathState";
import "./critical.css";

const MODULE = moduleById("critical-path");

export default function CriticalPathPage() {
  const { selection, reply, error, content, exportCsv, path1, target, paths, diagram, trace } = useCriticalPathState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <button className="btn" disabled={!reply} onClick={() => void exportCsv()}>
          Export CSV
        </button>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {!reply || !content ? (
        !error && <Loading label="Calculating paths…" />
      ) : (
        <>
          <CriticalCards reply={reply} path1={path1} />
          <div className="cp-columns">
            <div className="page-stack">
              <TargetPanel targets={reply.targets} state={target} />
              <FloatPathsPanel reply={reply} state={paths} />
            </div>
            <div className="page-stack">
              <DiagramPanel content={content} dataDate={reply.dataDate} state={diagram} />
              <TracePanel state={trace} />
            </div>
          </div>
          <Note>
            Paths, float and driving links come from the Norvo CPM engine (P6 total float shown alongside; amber TF P6 values mark activities where Norvo and
            P6 disagree on criticality). Path float is measured to the selected target. Scenario-to-scenario path comparison arrives with the Scenario
            Manager.
          </Note>
        </>
      )}
    </div>
  );
}
