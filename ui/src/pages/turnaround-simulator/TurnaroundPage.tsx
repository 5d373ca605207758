// Turnaround Simulator: an outage window, a shift pattern for the open work, an optional limit on one
// critical resource and emergent work; the service plans it, risks it and prices the downtime.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, PageHeader, SaveAsScenario, pageState } from "../../components";
import "../../shared/scenario/scenario.css";
import "./turnaround.css";
import { CriticalResourcePanel, EmergentWorkPanel, OutageWindowPanel, ShiftPatternPanel } from "./OutageSettingsPanels";
import { TurnaroundResult } from "./TurnaroundResult";
import { scenarioDescription, scenarioName } from "./turnaroundModel";
import { useTurnaroundState } from "./useTurnaroundState";

const MODULE = moduleById("turnaround-simulator");

export default function TurnaroundPage() {
  const { selection, context, contextError, settings, edits, reply, replyBase, error, running, tab, setTab, simulate, exportCsv } = useTurnaroundState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <>
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void simulate()}>
              {running ? "Simulating…" : "Simulate outage"}
            </button>
            {reply && (
              <SaveAsScenario
                edits={reply.edits}
                baseScenarioId={replyBase}
                defaultName={scenarioName(reply)}
                description={scenarioDescription(reply)}
              />
            )}
            <button type="button" className="btn" disabled={!reply} onClick={exportCsv}>
              CSV
            </button>
          </>
        )
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {(contextError || error) && <ErrorBox error={error ?? contextError ?? ""} />}
      {!context ? (
        !contextError && <Loading label="Calculating the base schedule…" />
      ) : (
        <div className="sc-columns">
          <div className="sc-column">
            <OutageWindowPanel settings={settings} edits={edits} />
            <ShiftPatternPanel settings={settings} edits={edits} />
            <CriticalResourcePanel settings={settings} edits={edits} context={context} />
            <EmergentWorkPanel settings={settings} edits={edits} context={context} />
          </div>
          <div className="sc-column">
            {reply ? (
              <TurnaroundResult reply={reply} tab={tab} onTab={setTab} />
            ) : (
              <EmptyState
                icon="Factory"
                title="Simulate the outage"
                text="Norvo applies the shift pattern and resource limit, recalculates the network in hours, then runs a Monte Carlo with emergent work to show the chance of handing back on time and the production at stake."
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
