// Integrated cost and schedule risk: the cost part of the project's simulation settings, one run, the cost
// percentiles, the joint confidence of finish and cost, and the breakdown.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, Note, PageHeader, Panel, formatAmount, pageState } from "../../components";
import { JobProgress } from "../../shared/simulation/JobProgress";
import "../../shared/simulation/montecarlo.css";
import { CostResult } from "./CostResult";
import { CostUncertaintyPanel } from "./CostUncertaintyPanel";
import { useCostRiskState } from "./useCostRiskState";

const MODULE = moduleById("cost-risk");

export default function CostRiskPage() {
  const { selection, job, running, stop, settings, cost, target, setTarget, result, c, tab, setTab, costs, run, exportCsv, editCost, editRule } = useCostRiskState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={!settings || running} onClick={() => void run()}>
            {running ? "Running…" : "Run cost & schedule simulation"}
          </button>
          <button className="btn" disabled={!c} onClick={() => void exportCsv()}>
            CSV
          </button>
        </>
      }
    />
  );
  if (!selection || !settings || !cost) return pageState(header, { selection, loading: true });
  const enabledRules = settings.rules.filter((r) => r.enabled).length;
  return (
    <div className="page-stack">
      {header}
      <CostUncertaintyPanel cost={cost} costs={costs} target={target} setTarget={setTarget} editCost={editCost} editRule={editRule} />
      <Panel title="Schedule side">
        <div>{`${enabledRules} duration uncertainty rule(s), ${settings.estimates.length} three-point estimate(s), Risk Register ${settings.useRegister ? `included (${settings.mitigated ? "after" : "before"} response)` : "not included"}, ${settings.iterations} iterations.`}</div>
        <Note>Uses your Monte Carlo Simulation settings — change them on that page. Schedule results are identical to a Monte Carlo run with the same seed.</Note>
        {costs && <div>{`Remaining cost in P6: ${formatAmount(costs.remaining)} (labour ${formatAmount(costs.labourRemaining)})`}</div>}
      </Panel>
      <JobProgress job={job} onStop={stop} />
      {!c && job?.state !== "running" && (
        <EmptyState
          title="Run the integrated cost and schedule simulation"
          text="Every iteration samples durations, risk events and cost factors together, so cost reflects the simulated schedule (labour for longer durations, indirect cost for a later finish)."
        />
      )}
      {result && c && <CostResult result={result} c={c} cost={cost} costs={costs} tab={tab} setTab={setTab} editCost={editCost} />}
    </div>
  );
}
