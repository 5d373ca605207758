// Resource Optimization: weekly demand against capacity per resource, own limits, and levelling or
// smoothing by delaying activities; the delays can be saved as a scenario.
import { moduleById } from "../../catalogue/modules";
import { EmptyState, ErrorBox, Loading, Note, PageHeader, SaveAsScenario, pageState } from "../../components";
import { LevellingOptionsPanel } from "./LevellingOptionsPanel";
import { LevellingResults } from "./LevellingResults";
import { ResourceHistogramPanel } from "./ResourceHistogram";
import { ResourcesPanel } from "./ResourcesPanel";
import { scenarioDescription, scenarioName } from "./resourceModel";
import { useResourceOptimizationState } from "./useResourceOptimizationState";

const MODULE = moduleById("resource-optimization");

export default function ResourceOptimizationPage() {
  const { selection, loading, reply, replyBase, error, running, anyLimit, level, exportCsv, table, options, view } = useResourceOptimizationState();

  const header = (
    <PageHeader
      module={MODULE}
      actions={
        <>
          <button className="btn primary" disabled={running || !anyLimit} onClick={() => void level()}>
            {running ? "Levelling…" : "Level resources"}
          </button>
          {reply && (
            <SaveAsScenario
              edits={reply.edits}
              baseScenarioId={replyBase}
              defaultName={scenarioName(options.withinFloat)}
              description={scenarioDescription(reply)}
            />
          )}
          <button className="btn" disabled={!loading} onClick={exportCsv}>
            CSV
          </button>
        </>
      }
    />
  );
  if (!selection) return pageState(header, { selection });

  const chosen = loading?.resources.find((r) => r.id === table.selected) ?? null;
  const chosenAfter = reply?.after.resources.find((r) => r.id === table.selected) ?? null;

  return (
    <div className="page-stack">
      {header}
      {error && <ErrorBox error={error} />}
      {!loading ? (
        <Loading label="Calculating resource loading…" />
      ) : loading.resources.length === 0 ? (
        <EmptyState
          title="No resource assignments with remaining units"
          text="Assign resources with budgeted units to activities in P6, then refresh. Norvo spreads remaining units over each activity’s remaining working time."
        />
      ) : (
        <>
          <ResourcesPanel resources={loading.resources} table={table} />
          <LevellingOptionsPanel options={options} />
          {chosen && <ResourceHistogramPanel resource={chosen} after={chosenAfter} periods={loading.periods} />}
          {reply && <LevellingResults reply={reply} view={view} />}
          <Note>
            Levelling is a priority heuristic (most float moves first) at daily resolution; it is not P6’s leveller and results can differ. Nothing is
            written to P6 — save the result as a scenario to review it.
          </Note>
        </>
      )}
    </div>
  );
}
