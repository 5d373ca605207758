// The selected project as a P6-style activity table with a Gantt chart beside it, drawn panel by panel:
// the toolbar, the grid (the table and the chart share its width at a splitter and each scrolls
// sideways on its own; the grid scrolls both up and down), the legend and the selected activity's
// detail. Only a band of rows around the visible area is in the document and it is drawn again only
// when the band changes, so a large schedule scrolls as smoothly as a small one.
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, PageHeader, pageState } from "../../components";
import { ActivityDetailPanel } from "./ActivityDetailPanel";
import { ExplorerGrid } from "./ExplorerGrid";
import { ExplorerLegend } from "./ExplorerLegend";
import { ExplorerToolbar } from "./ExplorerToolbar";
import { useScheduleExplorerState } from "./useScheduleExplorerState";
import "./explorer.css";

export function ScheduleExplorerPage() {
  const module = moduleById("schedule-explorer");
  const { selection, view, reply, rows, toolbar, grid, table, chart, detail } = useScheduleExplorerState();
  const pageHeader = <PageHeader module={module} />;
  if (!selection) return pageState(pageHeader, { selection });

  return (
    <div className={`page-stack ex-page${detail.selectedActivityId !== null && reply ? " ex-detail-open" : ""}`}>
      {pageHeader}
      <ExplorerToolbar {...toolbar} />
      {view.error && <ErrorBox error={view.error} />}
      {!reply && view.loading && <Loading label="Loading schedule…" />}
      {reply && (
        <>
          <ExplorerGrid grid={grid} table={table} chart={chart} />
          <ExplorerLegend rows={rows} reply={reply} />
          {detail.selectedActivityId !== null && (
            <ActivityDetailPanel
              key={detail.selectedActivityId}
              detail={detail.detail.data}
              loading={detail.detail.loading}
              error={detail.detail.error}
              fallbackCode={detail.fallbackCode}
              onSelect={detail.onSelect}
              onClose={detail.onClose}
            />
          )}
        </>
      )}
    </div>
  );
}

export default ScheduleExplorerPage;
