// The Monte Carlo simulation: the project's simulation settings, a background run with its progress and
// Stop, and the finish distribution with its cards, milestones, criticality, tornado, risks and notes.
import { useNavigate } from "react-router-dom";
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, PageHeader, pageState } from "../../components";
import "../../shared/simulation/montecarlo.css";
import { JobProgress } from "../../shared/simulation/JobProgress";
import { useModuleLink } from "../../state/useModuleLink";
import { EstimatesPanel } from "./EstimatesPanel";
import { McResultView } from "./McResultView";
import { RiskEventsPanel } from "./RiskEventsPanel";
import { SimulationSetupPanel } from "./SimulationSetupPanel";
import { UncertaintyRulesPanel } from "./UncertaintyRulesPanel";
import { useEstimateEntry } from "./useEstimateEntry";
import { useMonteCarloState } from "./useMonteCarloState";

const MODULE = moduleById("monte-carlo");

export default function MonteCarloPage() {
  const { selection, job, running, stop, context, contextError, scenarios, settings, edit, update, problem, shown, result, quantified, exportCsv, run } =
    useMonteCarloState();
  const entry = useEstimateEntry(settings, context, update);
  const navigate = useNavigate();
  const link = useModuleLink();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!settings || !context || running} onClick={() => void run()}>
            {running ? "Running…" : "Run simulation"}
          </button>
          <button className="btn" disabled={!shown} onClick={() => void exportCsv()}>
            CSV
          </button>
          <button className="btn" disabled={!shown?.runId} onClick={() => navigate(link("schedule-risk", { params: { run: shown?.runId ?? "" } }))}>
            Open in Schedule Risk Analysis
          </button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  return (
    <div className="page-stack">
      {header}
      {contextError && <ErrorBox error={contextError} />}
      {!settings || !context ? (
        !contextError && <Loading label="Preparing the network…" />
      ) : (
        <div className="mc-layout">
          <SimulationSetupPanel settings={settings} scenarios={scenarios} edit={edit} />
          <UncertaintyRulesPanel settings={settings} context={context} update={update} />
          <Note>Percent change of each activity’s remaining duration. When rules overlap, the later rule wins. Completed activities, milestones and level-of-effort are not varied.</Note>
          <EstimatesPanel settings={settings} context={context} entry={entry} update={update} />
          <RiskEventsPanel settings={settings} quantified={quantified} update={update} />
          {problem && <ErrorBox error={problem} />}
        </div>
      )}
      <JobProgress job={job} onStop={stop} />
      {result ? (
        <McResultView result={result} />
      ) : (
        !running && (
          <EmptyState
            title="Set up and run a simulation"
            text="Each iteration samples every uncertain duration and risk event, then recalculates the whole network with the Norvo engine. Results are recorded in Simulation History and can be compared in Schedule Risk Analysis."
          />
        )
      )}
    </div>
  );
}
