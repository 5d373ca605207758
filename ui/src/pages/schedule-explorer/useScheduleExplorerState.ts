// The schedule explorer's state: the view of the selected project (against a chosen version), the
// filters and display options, the rows and columns they give, the grid's geometry, and the selected
// activity with its detail. Each panel of the page takes its own slice: the toolbar, the grid (with
// the table's and the chart's parts) and the detail.
import { useCallback, useMemo, useRef } from "react";
import { useSelection } from "../../state/AppContext";
import { useHandOff } from "../../state/useHandOff";
import { parseDate, useProjectCommand } from "../../components";
import { useVersions } from "../../shared/versions/useVersions";
import { COLUMNS, buildRows, chartRange, shownActivities } from "./explorerModel";
import { fitColumnWidths, fittedTableWidth } from "./explorerLayout";
import type { ViewActivity } from "../../engine/explorerTypes";
import { useActivityDetail } from "./useActivityDetail";
import { useExplorerGrid } from "./useExplorerGrid";
import { useExplorerOptions } from "./useExplorerOptions";

function filterOf(filter: Record<string, unknown> | null): { label: string; ids: number[] } | null {
  if (!filter || !Array.isArray(filter.ids)) return null;
  return { label: typeof filter.label === "string" ? filter.label : "", ids: filter.ids.filter((id): id is number => typeof id === "number") };
}

export function useScheduleExplorerState() {
  const { selection } = useSelection();
  const { compareRef, setCompareRef, selectedActivityId, setSelectedActivityId, explorerFilter, setExplorerFilter } = useHandOff();
  const filter = filterOf(explorerFilter);
  const { list } = useVersions();
  const view = useProjectCommand("schedule_view", compareRef ? { baselineRef: compareRef } : {});
  const reply = view.data;
  const options = useExplorerOptions();
  const { search, status, criticalOnly, milestones, group, baseline, criticalColour, scale, collapsed, onToggle, columns, nameWidth } = options;

  const activities = reply?.activities;
  const wbs = reply?.wbs;
  const shown = useMemo(
    () => shownActivities(activities ?? [], { ids: filter?.ids ?? null, search, status, criticalOnly, milestonesOnly: milestones }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [activities, JSON.stringify(filter?.ids ?? null), search, status, criticalOnly, milestones],
  );
  const rows = useMemo(() => buildRows(shown, wbs ?? [], group, collapsed), [shown, wbs, group, collapsed]);
  const range = useMemo(() => chartRange(activities ?? [], baseline), [activities, baseline]);
  const widths = useMemo(() => fitColumnWidths(activities ?? []), [activities]);
  const shownCols = useMemo(() => COLUMNS.filter((c) => columns.includes(c.key)), [columns]);
  const columnKeys = useMemo(() => shownCols.map((c) => c.key), [shownCols]);
  const tableW = fittedTableWidth(shownCols.map((c) => c.key), widths, nameWidth);
  const dataDateMs = parseDate(reply?.dataDate ?? null)?.getTime() ?? null;
  const selectedIndex = useMemo(
    () => rows.findIndex((r) => r.kind === "activity" && r.activity.id === selectedActivityId),
    [rows, selectedActivityId],
  );
  const selected = selectedIndex >= 0 ? (rows[selectedIndex] as { activity: ViewActivity }).activity : activities?.find((a) => a.id === selectedActivityId);
  const grid = useExplorerGrid({ reply, rows, range, tableW, scale, dataDateMs, selectedIndex, selectedActivityId });
  const detail = useActivityDetail(selectedActivityId, selection?.datasetId ?? null);

  // A stable handler, so that a row is drawn again only when its own values change.
  const selectRef = useRef(setSelectedActivityId);
  selectRef.current = setSelectedActivityId;
  const onSelect = useCallback((id: number) => selectRef.current(id), []);

  return {
    selection,
    view,
    reply,
    rows,
    toolbar: { options, filter, clearFilter: () => setExplorerFilter(null), baselineSource: reply?.baselineSource, versions: { list, compareRef, setCompareRef }, wbs },
    grid,
    table: { shownCols, columnKeys, widths, nameWidth, tableW, collapsed, criticalColour, selectedActivityId, onSelect, onToggle },
    chart: { range, baseline, criticalColour, selectedActivityId, dataDate: reply?.dataDate ?? null, onSelect },
    detail: {
      selectedActivityId,
      detail,
      fallbackCode: selected?.code ?? "",
      onSelect: (id: number) => setSelectedActivityId(id),
      onClose: () => setSelectedActivityId(null),
    },
  };
}

export type ExplorerTableSlice = ReturnType<typeof useScheduleExplorerState>["table"];
export type ExplorerChartSlice = ReturnType<typeof useScheduleExplorerState>["chart"];
export type ExplorerToolbarSlice = ReturnType<typeof useScheduleExplorerState>["toolbar"];
