// The schedule explorer's state: the view of the selected project (against a chosen version), the
// filters and display options, the stored columns, the grid's size and scroll positions with the band
// of rows and stretch of chart they draw, the splitter, and the selected activity with its detail.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent, WheelEvent as ReactWheelEvent } from "react";
import { useSelection } from "../../state/AppContext";
import { useHandOff } from "../../state/useHandOff";
import { parseDate, useProjectCommand } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useVersions } from "../../shared/versions/useVersions";
import {
  COLUMNS,
  COLUMNS_KEY,
  NAME_WIDTH_KEY,
  ROW_HEIGHT,
  buildRows,
  chartRange,
  chartWidthOf,
  headerTicks,
  normaliseColumns,
  pixelsPerDay,
  readColumns,
  readNameWidth,
  scrollForRow,
  shownActivities,
  xOf,
} from "./explorerModel";
import {
  bandOf,
  bandWindow,
  clampSplit,
  cutTicks,
  defaultSplit,
  drawnSpan,
  fitColumnWidths,
  fittedTableWidth,
  labelCut,
  spanTimes,
  stickyLabelXs,
  thinTicks,
} from "./explorerLayout";
import type { ColumnKey, Timescale } from "./explorerModel";
import type { ActivityDetailReply, ViewActivity } from "../../engine/explorerTypes";

export const HEADER = 40;
export const SPLITTER = 6;
// The estimated advance of a header label's characters on its upper (bold) and lower line.
const UPPER_CHAR_PX = 6.6;
const LOWER_CHAR_PX = 5.8;

function storedText(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function filterOf(filter: Record<string, unknown> | null): { label: string; ids: number[] } | null {
  if (!filter || !Array.isArray(filter.ids)) return null;
  return { label: typeof filter.label === "string" ? filter.label : "", ids: filter.ids.filter((id): id is number => typeof id === "number") };
}

export function useScheduleExplorerState() {
  const { selection } = useSelection();
  const hand = useHandOff();
  const { compareRef, setCompareRef, selectedActivityId, setSelectedActivityId, explorerFilter, setExplorerFilter } = hand;
  const filter = filterOf(explorerFilter);
  const { list } = useVersions();
  const view = useProjectCommand("schedule_view", compareRef ? { baselineRef: compareRef } : {});
  const reply = view.data;

  const [search, setSearch] = useState("");
  const [status, setStatus] = useState("all");
  const [criticalOnly, setCriticalOnly] = useState(false);
  const [milestones, setMilestones] = useState(false);
  const [group, setGroup] = useState(true);
  const [baseline, setBaseline] = useState(true);
  const [criticalColour, setCriticalColour] = useState(true);
  const [scale, setScale] = useState<Timescale>("Fit");
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const [columns, setColumns] = useState<ColumnKey[]>(() => readColumns(storedText(COLUMNS_KEY)));
  const [nameWidth, setNameWidth] = useState(() => readNameWidth(storedText(NAME_WIDTH_KEY)));
  // The scroll band and the grid's size; the sideways offsets of the table and of the chart.
  const [band, setBand] = useState(0);
  // The grid's width, and its scroller's (without the scroller's own vertical bar).
  const [box, setBox] = useState({ width: 1000, height: 600, inner: 1000 });
  const [dragged, setDragged] = useState<number | null>(null);
  const [tableX, setTableX] = useState(0);
  const [chartX, setChartX] = useState(0);
  const grid = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const tableBar = useRef<HTMLDivElement>(null);
  const chartBar = useRef<HTMLDivElement>(null);

  const changeColumns = (next: ColumnKey[], width: number) => {
    const cols = normaliseColumns(next);
    setColumns(cols);
    setNameWidth(width);
    try {
      localStorage.setItem(COLUMNS_KEY, JSON.stringify(cols));
      localStorage.setItem(NAME_WIDTH_KEY, String(width));
    } catch {
      // storage refused: the choice lasts for this page only
    }
  };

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
  const tableW = fittedTableWidth(shownCols.map((c) => c.key), widths, nameWidth);
  const split = dragged !== null ? clampSplit(dragged, box.width, tableW) : defaultSplit(box.width, tableW);
  const chartPaneW = Math.max(1, box.width - split - SPLITTER);
  const { px, label } = pixelsPerDay(scale, chartPaneW, 0, range);
  const chartW = chartWidthOf(range, px);
  const dataDate = parseDate(reply?.dataDate ?? null);
  const dataDateMs = dataDate?.getTime() ?? null;
  const selectedIndex = useMemo(
    () => rows.findIndex((r) => r.kind === "activity" && r.activity.id === selectedActivityId),
    [rows, selectedActivityId],
  );
  const selected = selectedIndex >= 0 ? (rows[selectedIndex] as { activity: ViewActivity }).activity : activities?.find((a) => a.id === selectedActivityId);

  // The grid's size, on resizing; the scroll band, on scrolling (nothing is drawn within a band).
  const measure = () => {
    const g = grid.current;
    const el = scroller.current;
    if (!g || !el) return;
    setBox({ width: g.clientWidth || 1000, height: el.clientHeight || 600, inner: el.clientWidth || g.clientWidth || 1000 });
    setBand(bandOf(el.scrollTop));
  };
  const onScroll = () => {
    const el = scroller.current;
    if (el) setBand(bandOf(el.scrollTop));
  };
  useLayoutEffect(() => {
    measure();
    const g = grid.current;
    if (!g || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(measure);
    ro.observe(g);
    return () => ro.disconnect();
  }, [reply !== null]);

  // A sideways wheel (or shift and the wheel) scrolls the part under the pointer.
  const onWheel = (e: ReactWheelEvent<HTMLDivElement>) => {
    const dx = e.shiftKey && e.deltaX === 0 ? e.deltaY : e.deltaX;
    if (dx === 0 || Math.abs(e.deltaX) < Math.abs(e.deltaY) && !e.shiftKey) return;
    const left = grid.current?.getBoundingClientRect().left ?? 0;
    const bar = e.clientX - left < split ? tableBar.current : chartBar.current;
    if (bar) bar.scrollLeft += dx;
  };

  // The splitter follows the pointer until it is let go.
  const startDrag = (e: ReactPointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    const from = e.clientX;
    const start = split;
    const move = (ev: PointerEvent) => setDragged(start + ev.clientX - from);
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };

  // Puts the data date 200 px into the chart when a reply arrives or the timescale changes.
  useEffect(() => {
    const bar = chartBar.current;
    if (!bar || dataDateMs === null) return;
    bar.scrollLeft = Math.max(0, xOf(dataDateMs, range, px) - 200);
    setChartX(bar.scrollLeft);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [reply, scale]);

  // Brings the selected activity's row into view.
  useEffect(() => {
    const el = scroller.current;
    if (!el || selectedIndex < 0) return;
    const top = scrollForRow(selectedIndex, el.scrollTop, el.clientHeight - HEADER);
    if (top !== null) el.scrollTop = top;
  }, [selectedActivityId, rows.length, selectedIndex]);

  // The detail of the selected activity.
  const [detail, setDetail] = useState<{ data: ActivityDetailReply | null; error: string | null; loading: boolean }>({
    data: null,
    error: null,
    loading: false,
  });
  const datasetId = selection?.datasetId ?? null;
  useEffect(() => {
    if (selectedActivityId === null || datasetId === null) {
      setDetail({ data: null, error: null, loading: false });
      return;
    }
    let live = true;
    setDetail({ data: null, error: null, loading: true });
    callEngine("activity_detail", { datasetId, activityId: selectedActivityId }).then(
      (data) => live && setDetail({ data: data as ActivityDetailReply, error: null, loading: false }),
      (e: unknown) => live && setDetail({ data: null, error: rejectionText(e), loading: false }),
    );
    return () => {
      live = false;
    };
  }, [selectedActivityId, datasetId]);

  const { first, last } = bandWindow(band, box.height, rows.length);
  const bodyHeight = rows.length * ROW_HEIGHT;

  // Only a stretch of the chart around the view is drawn: the header's labels and lines and the bars
  // are laid out in px of that stretch, which moves a step at a time as the chart scrolls sideways.
  const span = drawnSpan(chartX, chartPaneW, chartW);
  const spanW = span.to - span.from;
  const header = useMemo(() => {
    const all = headerTicks(range, label, spanTimes(span, range.start, px), px);
    const x = (t: number) => xOf(t, range, px) - span.from;
    return { x, upper: thinTicks(all.upper, x, UPPER_CHAR_PX), lower: thinTicks(all.lower, x, LOWER_CHAR_PX) };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [range, label, px, span.from, span.to]);
  // The upper line's label of the period at the view's left edge stays in view. A label is drawn whole
  // or not at all: one that an edge of the chart's pane would cut is left out.
  const viewLeft = chartX - span.from;
  const viewRight = viewLeft + Math.max(1, box.inner - split - SPLITTER);
  const upperXs = stickyLabelXs(header.upper, header.x, viewLeft, UPPER_CHAR_PX).map((x, i) =>
    x !== null && labelCut(x, header.upper[i], UPPER_CHAR_PX, viewLeft, viewRight) ? null : x,
  );
  const lowerCut = cutTicks(header.lower, header.x, LOWER_CHAR_PX, viewLeft, viewRight).join(" ");
  // Stable handlers, so that a row is drawn again only when its own values change.
  const selectRef = useRef(setSelectedActivityId);
  selectRef.current = setSelectedActivityId;
  const onSelect = useCallback((id: number) => selectRef.current(id), []);
  const onToggle = useCallback(
    (id: number) =>
      setCollapsed((c) => {
        const n = new Set(c);
        if (n.has(id)) n.delete(id);
        else n.add(id);
        return n;
      }),
    [],
  );
  const columnKeys = useMemo(() => shownCols.map((c) => c.key), [shownCols]);
  const bandRows = rows.slice(first, last);
  const dataDateX = dataDateMs === null ? null : xOf(dataDateMs, range, px) - span.from;
  const dataDateText = reply?.dataDate ?? null;

  return {
    bandRows,
    baseline,
    bodyHeight,
    changeColumns,
    chartBar,
    chartW,
    chartX,
    collapsed,
    columnKeys,
    columns,
    compareRef,
    criticalColour,
    criticalOnly,
    dataDateText,
    dataDateX,
    detail,
    filter,
    first,
    grid,
    group,
    header,
    list,
    lowerCut,
    milestones,
    nameWidth,
    onScroll,
    onSelect,
    onToggle,
    onWheel,
    px,
    range,
    reply,
    rows,
    scale,
    scroller,
    search,
    selected,
    selectedActivityId,
    selection,
    setBaseline,
    setChartX,
    setCollapsed,
    setCompareRef,
    setCriticalColour,
    setCriticalOnly,
    setExplorerFilter,
    setGroup,
    setMilestones,
    setScale,
    setSearch,
    setSelectedActivityId,
    setStatus,
    setTableX,
    shownCols,
    span,
    spanW,
    split,
    startDrag,
    status,
    tableBar,
    tableW,
    tableX,
    upperXs,
    view,
    wbs,
    widths,
  };
}
