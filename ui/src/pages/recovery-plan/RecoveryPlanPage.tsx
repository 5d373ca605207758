// Recovery Plan Generator: a target date, an optional budget and the strategies to consider; the service
// builds, measures and ranks the recovery plans, and any plan can be saved as a scenario. Drawn panel by
// panel: the settings on the left, the ranking and the picked plan on the right.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Note, PageHeader, pageState } from "../../components";
import { EngineBaseWarning } from "../../shared/scenario/ScenarioViews";
import "../../shared/scenario/scenario.css";
import { CompressionSettingsPanels } from "../../shared/planner/CompressionSettingsPanels";
import { PlanPanel } from "./PlanPanel";
import { RecoveryRanking } from "./RecoveryRanking";
import { RecoveryTargetPanel, StrategiesPanel } from "./RecoverySettingsPanels";
import { useRecoveryPlanState } from "./useRecoveryPlanState";

const MODULE = moduleById("recovery-plan");

export default function RecoveryPlanPage() {
  const {
    selection, context, contextError, settings, change, options, option, reply, replyBase, runError, running, generate,
    exportPlans, picked, setPicked, plan, currency,
  } = useRecoveryPlanState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        selection && (
          <div className="row gap">
            <button type="button" className="btn primary" disabled={running || !context} onClick={() => void generate()}>
              {running ? "Generating…" : "Generate plans"}
            </button>
            <button type="button" className="btn" disabled={!reply} onClick={exportPlans}>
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
          <RecoveryTargetPanel context={context} settings={settings} change={change} options={options} option={option} />
          <StrategiesPanel settings={settings} change={change} options={options} option={option} />
          <CompressionSettingsPanels settings={settings} onChange={change} context={context} showAllow={false} />
        </div>
        <div className="sc-column">
          {!reply ? (
            <EmptyState
              title="Set a target and generate recovery plans"
              text="Norvo builds each strategy as scenario changes, recalculates the network, estimates the cost from labour rates and ranks the plans: first those that meet the target, then those within budget, then by cost and by how few logic changes they need."
            />
          ) : (
            <>
              <EngineBaseWarning result={reply} />
              <RecoveryRanking reply={reply} currency={currency} picked={picked} setPicked={setPicked} />
              {plan && <PlanPanel plan={plan} replyBase={replyBase} context={context} />}
              <Note>
                Costs are estimates from labour rates in P6 (crash and overtime premiums); productivity gains are not costed. Fast-tracking and
                extended hours add risk not shown in the cost. Save a plan to review it in the Project Simulator, then make the changes in P6
                yourself — Norvo never writes to P6.
              </Note>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
