// Productivity Simulator: factor groups of work at a productivity of their own, rescheduled 300 ms after
// the last change, with remaining work and labour cost per group and what completed work achieved.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, PageHeader, SaveAsScenario, pageState } from "../../components";
import { BaseScenarioSelect } from "../../shared/scenario/BaseScenarioSelect";
import "../../shared/scenario/scenario.css";
import { FactorsPanel } from "./FactorsPanel";
import { InsightsPanel } from "./InsightsPanel";
import { ProductivityResults } from "./ProductivityResults";
import { scenarioDescription } from "./productivityModel";
import { useProductivityState } from "./useProductivityState";

const MODULE = moduleById("productivity-simulator");

export default function ProductivityPage() {
  const {
    selection, context, contextError, factors, reply, replyBase, insights, error, running, baseScenario, setBaseScenario,
    update, addFactor, removeFactor, applyInsight, exportCsv, days, costChange,
  } = useProductivityState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          {reply && (
            <SaveAsScenario
              edits={reply.edits}
              baseScenarioId={replyBase}
              defaultName="Productivity scenario"
              description={scenarioDescription(factors)}
            />
          )}
          <button className="btn" disabled={!reply} onClick={exportCsv}>
            CSV
          </button>
        </>
      }
    />
  );
  const state = pageState(header, { selection, error: contextError, loading: !context, loadingLabel: "Preparing…" });
  if (state || !context) return state;

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      <div className="sc-columns">
        <div className="sc-column">
          <div>
            Simulate on <BaseScenarioSelect value={baseScenario} onChange={setBaseScenario} />
          </div>
          <FactorsPanel context={context} factors={factors} update={update} addFactor={addFactor} removeFactor={removeFactor} />
          <InsightsPanel insights={insights} applyInsight={applyInsight} />
        </div>
        <div className="sc-column">
          {!reply ? (
            factors.length ? (
              <Loading label="Recalculating…" />
            ) : (
              <EmptyState title="Add a productivity factor" text="Results recalculate automatically as you change factors." />
            )
          ) : (
            <ProductivityResults context={context} factors={factors} reply={reply} running={running} days={days} costChange={costChange} />
          )}
        </div>
      </div>
    </div>
  );
}
