// Schedule Compression: a goal and the limits of crashing and fast-tracking; the service takes the
// cheapest change on the critical path step by step and answers with the changes, the step log and the
// time–cost curve.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, PageHeader, SaveAsScenario, pageState } from "../../components";
import "../../shared/scenario/scenario.css";
import { CompressionSettingsPanels } from "../../shared/planner/CompressionSettingsPanels";
import { compressionSaveDescription, compressionSaveName } from "../../shared/planner/compressionModel";
import { CompressionGoalPanel } from "./CompressionGoalPanel";
import { CompressionResult } from "./CompressionResult";
import { useCompressionState } from "./useCompressionState";

const MODULE = moduleById("schedule-compression");

export default function CompressionPage() {
  const {
    selection, context, contextError, settings, change, goal, reply, replyBase, runError, running, compress, exportResult, tab, setTab, currency, net,
    warning,
  } = useCompressionState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <div className="row gap">
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void compress()}>
              {running ? "Optimising…" : "Compress"}
            </button>
            {reply && (
              <SaveAsScenario
                edits={reply.edits}
                baseScenarioId={replyBase}
                defaultName={compressionSaveName(reply)}
                description={compressionSaveDescription(reply)}
              />
            )}
            <button type="button" className="btn" disabled={!reply} onClick={exportResult}>
              CSV
            </button>
          </div>
        )
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Preparing…" });
  if (state || !context) return state;

  return (
    <div className="page-stack">
      {header}
      {runError && <ErrorBox error={runError} />}
      <div className="sc-columns">
        <div className="sc-column">
          <CompressionGoalPanel goal={goal} settings={settings} change={change} context={context} currency={currency} />
          <CompressionSettingsPanels settings={settings} onChange={change} context={context} showAllow />
        </div>
        <div className="sc-column">
          {!reply ? (
            <EmptyState
              title="Set a goal and press Compress"
              text="Norvo repeatedly takes the cheapest change on the current critical path — shortening an activity or overlapping a finish-to-start link — and keeps it only if the recalculated finish moves earlier. It stops at the target or when nothing more can be gained within your limits."
            />
          ) : (
            <CompressionResult reply={reply} currency={currency} net={net} warning={warning} tab={tab} setTab={setTab} />
          )}
        </div>
      </div>
    </div>
  );
}
