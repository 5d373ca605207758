// The project overview: the landing page for the selected project, from the dates P6 last calculated.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, Note, NoScheduleState, PageHeader, Panel, formatPct } from "../../components";
import { WholeWords } from "../../components/WholeWords";
import { ToolGrid } from "../../shared/ToolGrid";
import "../../shared/overview.css";
import { OverviewCards } from "./OverviewCards";
import { FloatBars, SCurve } from "./OverviewCharts";
import { RiskIndicatorsPanel, UpcomingMilestonesPanel, WbsBreakdownPanel } from "./OverviewPanels";
import { headerLine } from "./overviewModel";
import { useProjectOverviewState } from "./useProjectOverviewState";

const MODULE = moduleById("project-overview");

export default function ProjectOverviewPage() {
  const { project, selection, filter, setFilter, overview, error, loading, source, sourceLines } = useProjectOverviewState();

  if (!selection || !project) {
    return (
      <div className="page-stack">
        <PageHeader module={MODULE} />
        <NoScheduleState />
        <Panel title="Tools" eyebrow="Open a tool for a project">
          <p className="muted">Pick a tool to work on a project</p>
          <ToolGrid exclude={["project-overview"]} />
        </Panel>
      </div>
    );
  }

  const o = overview;

  return (
    <div className="page-stack">
      <PageHeader
        module={MODULE}
        actions={
          o && (
            <div className="overview-title" style={{ textAlign: "right" }}>
              <div className="overview-project-name">
                <WholeWords>{o.project.name || o.project.shortName}</WholeWords>
              </div>
              <div className="muted">
                <WholeWords>{headerLine(o.project)}</WholeWords>
              </div>
            </div>
          )
        }
      />
      {error && <ErrorBox error={error} />}
      {!o && !error && loading && <Loading label="Computing overview…" />}
      {o && (
        <>
          {o.scheduledActivities === 0 && (
            <div className="warning-panel" role="status">
              This schedule carries no P6-calculated dates (it has never been scheduled in P6), so date, float and progress metrics are unavailable. Schedule it in P6 (F9) and re-export.
            </div>
          )}
          <OverviewCards o={o} source={source} sourceLines={sourceLines} />
          <Panel title="Total float distribution" eyebrow="Incomplete activities · working days">
            <FloatBars buckets={o.floatDistribution} />
            <Note>Float as last calculated by P6. Norvo's own CPM results are used only after engine validation.</Note>
          </Panel>
          <Panel
            title="Planned vs forecast progress"
            eyebrow="Duration-weighted cumulative %"
            actions={
              <span className="muted">
                Planned at data date {formatPct(o.plannedPct.value, 1)} · Actual {formatPct(o.actualPct.value, 1)}
              </span>
            }
          >
            <SCurve points={o.sCurve} dataDate={o.project.dataDate} />
            {o.plannedPct.note && <Note>{o.plannedPct.note}</Note>}
          </Panel>
          <UpcomingMilestonesPanel o={o} />
          <RiskIndicatorsPanel o={o} />
          <WbsBreakdownPanel o={o} filter={filter} setFilter={setFilter} />
          {o.importWarnings.length >= 2 && (
            <details className="import-notes">
              <summary>{`Import notes (${o.importWarnings.length})`}</summary>
              <ul>{o.importWarnings.map((w, i) => <li key={i}>{w}</li>)}</ul>
            </details>
          )}
        </>
      )}
      <Panel title="Tools" eyebrow="Open a tool for a project">
        <p className="muted">
          Pick a tool to work on <span className="ident">{project.shortName}</span>
        </p>
        <ToolGrid exclude={["project-overview"]} />
      </Panel>
    </div>
  );
}
