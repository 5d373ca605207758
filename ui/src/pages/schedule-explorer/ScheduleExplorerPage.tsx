// The selected project as a P6-style activity table with a Gantt chart beside it. The two share the
// grid's width at a splitter and each scrolls sideways on its own; the grid scrolls both up and down.
// Only a band of rows around the visible area is in the document and it is drawn again only when the
// band changes, so a large schedule scrolls as smoothly as a small one.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent, WheelEvent as ReactWheelEvent } from "react";
import { X } from "lucide-react";
import { useSelection } from "../../state/AppContext";
import { useHandOff } from "../../state/useHandOff";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, PageHeader, formatDate, formatNumber, pageState, parseDate, useProjectCommand } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { VersionSelect } from "../../shared/versions/VersionSelect";
import { offersBaselineChoice } from "../../shared/versions/versions";
import { useVersions } from "../../shared/versions/useVersions";
import { ActivityDetailPanel } from "./ActivityDetailPanel";
import { ColumnChooser } from "./ColumnChooser";
import { BarRow, TableRow } from "./ExplorerRows";
import {
  COLUMNS,
  COLUMNS_KEY,
  NAME_WIDTH_KEY,
  ROW_HEIGHT,
  TIMESCALES,
  activityRowCount,
  buildRows,
  chartRange,
  chartWidthOf,
  collapsibleIds,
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
  columnWidth,
  defaultSplit,
  drawnSpan,
  fitColumnWidths,
  fittedTableWidth,
  spanTimes,
  stickyLabelXs,
  thinTicks,
} from "./explorerLayout";
import type { ColumnKey, Timescale } from "./explorerModel";
import type { ActivityDetailReply, ViewActivity } from "../../engine/explorerTypes";
import "./explorer.css";

const HEADER = 40;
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

const SPLITTER = 6;

export function ScheduleExplorerPage() {
  const module = moduleById("schedule-explorer");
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
  const [box, setBox] = useState({ width: 1000, height: 600 });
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
    setBox({ width: g.clientWidth || 1000, height: el.clientHeight || 600 });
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
  const lowerSvg = useMemo(
    () =>
      header.lower.map((t) => (
        <g key={`l${t.t}`}>
          <line x1={header.x(t.t)} x2={header.x(t.t)} y1={20} y2={HEADER} stroke="var(--grid-border)" />
          <text x={header.x(t.t) + 2} y={34} fontSize={9} fill="var(--header-text)">
            {t.text}
          </text>
        </g>
      )),
    [header],
  );
  // The upper line's label of the period at the view's left edge stays in view.
  const upperXs = stickyLabelXs(header.upper, header.x, chartX - span.from, UPPER_CHAR_PX);
  const headerSvg = (
    <svg className="ex-timescale" width={Math.max(1, spanW)} height={HEADER}>
      {header.upper.map((t, i) => {
        const x = upperXs[i];
        return x === null ? null : (
          <text key={`u${t.t}`} x={x + 2} y={14} fontSize={10} fontWeight={700} fill="var(--header-text)">
            {t.text}
          </text>
        );
      })}
      {lowerSvg}
    </svg>
  );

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

  const pageHeader = <PageHeader module={module} />;
  if (!selection) return pageState(pageHeader, { selection });

  const shiftTable = { transform: `translateX(${-tableX}px)` };
  const shiftChart = { transform: `translateX(${span.from - chartX}px)` };
  const splitter = (
    <div className="ex-splitter" role="separator" aria-orientation="vertical" aria-label="Table and chart" title="Drag to share the width" onPointerDown={startDrag} />
  );

  return (
    <div className={`page-stack ex-page${selectedActivityId !== null && reply ? " ex-detail-open" : ""}`}>
      {pageHeader}
      <div className="row gap ex-toolbar">
        {filter && (
          <span className="chip" style={{ color: "var(--warn)", borderColor: "var(--warn)" }}>
            Filter: {filter.label} ({filter.ids.length})
            <button type="button" className="icon-btn" aria-label="Clear filter" onClick={() => setExplorerFilter(null)}>
              ✕
            </button>
          </span>
        )}
        <input
          className="form-control"
          placeholder="Search activity ID or name"
          aria-label="Search activity ID or name"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <select className="form-control" aria-label="Status filter" value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="all">All statuses</option>
          <option value="NotStarted">Not started</option>
          <option value="InProgress">In progress</option>
          <option value="Completed">Completed</option>
        </select>
        <label className="check-row">
          <input type="checkbox" checked={criticalOnly} onChange={(e) => setCriticalOnly(e.target.checked)} /> Critical only
        </label>
        <label className="check-row">
          <input type="checkbox" checked={milestones} onChange={(e) => setMilestones(e.target.checked)} /> Milestones
        </label>
        <label className="check-row">
          <input type="checkbox" checked={group} onChange={(e) => setGroup(e.target.checked)} /> Group by WBS
        </label>
        <label className="check-row" title={reply?.baselineSource}>
          <input type="checkbox" checked={baseline} onChange={(e) => setBaseline(e.target.checked)} /> Baseline
        </label>
        {baseline && list && offersBaselineChoice(list) && (
          <>
            <VersionSelect list={list} value={compareRef} onChange={setCompareRef} />
            {compareRef && (
              <button type="button" className="icon-btn" title="Back to P6 planned dates" aria-label="Back to P6 planned dates" onClick={() => setCompareRef(null)}>
                <X size={14} aria-hidden="true" />
              </button>
            )}
          </>
        )}
        <ColumnChooser shown={columns} nameWidth={nameWidth} onChange={changeColumns} />
        <label className="check-row">
          <input type="checkbox" checked={criticalColour} onChange={(e) => setCriticalColour(e.target.checked)} /> Critical path
        </label>
        {group && (
          <>
            <button type="button" className="btn small" onClick={() => setCollapsed(new Set())}>
              Expand all
            </button>
            <button type="button" className="btn small" onClick={() => setCollapsed(collapsibleIds(wbs ?? []))}>
              Collapse all
            </button>
          </>
        )}
        <span className="ex-scales row gap-s">
          <span className="muted">Timescale</span>
          {TIMESCALES.map((t) => (
            <button key={t} type="button" className={`btn small${scale === t ? " primary" : ""}`} onClick={() => setScale(t)}>
              {t}
            </button>
          ))}
        </span>
      </div>
      {view.error && <ErrorBox error={view.error} />}
      {!reply && view.loading && <Loading label="Loading schedule…" />}
      {reply && (
        <>
          <div className="ex-grid" ref={grid}>
            <div className="ex-scroller" ref={scroller} onScroll={onScroll} onWheel={onWheel}>
              <div className="ex-header" style={{ height: HEADER }}>
                <div className="ex-pane" style={{ width: split }}>
                  <div className="ex-shift ex-headings" style={{ width: tableW, height: HEADER, ...shiftTable }}>
                    {shownCols.map((c) => (
                      <span key={c.key} className={`ex-cell ex-${c.key}`} style={{ width: columnWidth(c.key, widths, nameWidth) }} title={c.heading}>
                        {c.heading}
                      </span>
                    ))}
                  </div>
                </div>
                {splitter}
                <div className="ex-pane ex-chart-pane">
                  <div className="ex-shift" style={{ width: spanW, height: HEADER, ...shiftChart }}>
                    {headerSvg}
                  </div>
                </div>
              </div>
              <div className="ex-body" style={{ height: bodyHeight }}>
                <div className="ex-pane" style={{ width: split }}>
                  <div className="ex-shift" style={{ width: tableW, height: bodyHeight, ...shiftTable }}>
                    {bandRows.map((r, k) => (
                      <TableRow
                        key={r.kind === "wbs" ? `w${r.id}` : `a${r.activity.id}`}
                        row={r}
                        index={first + k}
                        tableW={tableW}
                        columns={columnKeys}
                        widths={widths}
                        nameWidth={nameWidth}
                        selected={r.kind === "activity" && r.activity.id === selectedActivityId}
                        collapsed={r.kind === "wbs" && collapsed.has(r.id)}
                        criticalColour={criticalColour}
                        onSelect={onSelect}
                        onToggle={onToggle}
                      />
                    ))}
                  </div>
                </div>
                {splitter}
                <div className="ex-pane ex-chart-pane">
                  <div className="ex-shift" style={{ width: spanW, height: bodyHeight, ...shiftChart }}>
                    <svg className="ex-bars" width={Math.max(1, spanW)} height={Math.max(1, bodyHeight)}>
                      {bandRows.map((r, k) => (
                        <BarRow
                          key={r.kind === "wbs" ? `w${r.id}` : `a${r.activity.id}`}
                          row={r}
                          index={first + k}
                          range={range}
                          px={px}
                          from={span.from}
                          width={spanW}
                          baseline={baseline}
                          criticalColour={criticalColour}
                          selected={r.kind === "activity" && r.activity.id === selectedActivityId}
                          dataDate={dataDateText}
                          onSelect={onSelect}
                        />
                      ))}
                    </svg>
                    {dataDateX !== null && dataDateX >= 0 && dataDateX <= spanW && (
                      <div className="ex-datadate" style={{ left: dataDateX, height: bodyHeight }} title={`Data date ${formatDate(reply.dataDate, true)}`} />
                    )}
                  </div>
                </div>
              </div>
            </div>
            <div className="ex-hbars">
              <div className="ex-hbar" ref={tableBar} style={{ width: split }} onScroll={(e) => setTableX(e.currentTarget.scrollLeft)}>
                <div style={{ width: tableW, height: 1 }} />
              </div>
              <div style={{ width: SPLITTER, flex: "none" }} />
              <div className="ex-hbar ex-chart-pane" ref={chartBar} onScroll={(e) => setChartX(e.currentTarget.scrollLeft)}>
                <div style={{ width: chartW, height: 1 }} />
              </div>
            </div>
          </div>
          <div className="ex-legend row gap">
            <span className="ex-count-line">
              {formatNumber(activityRowCount(rows))} of {formatNumber(reply.activities.length)} activities
            </span>
            <span className="legend-swatch" style={{ background: "var(--remaining-bar)" }} /> Remaining
            <span className="legend-swatch" style={{ background: "var(--critical-bar)" }} /> Critical (P6 float)
            <span className="legend-swatch" style={{ background: "var(--actual-bar)" }} /> Actual
            <span className="legend-swatch" style={{ background: "var(--baseline-bar)" }} /> Baseline: {reply.baselineSource}
            <span style={{ color: "var(--bad)" }}>┆ Data date {formatDate(reply.dataDate, true)}</span>
            <span className="muted">Durations and float in working days of each activity's calendar.</span>
          </div>
          {selectedActivityId !== null && (
            <ActivityDetailPanel
              key={selectedActivityId}
              detail={detail.data}
              loading={detail.loading}
              error={detail.error}
              fallbackCode={selected?.code ?? ""}
              onSelect={(id) => setSelectedActivityId(id)}
              onClose={() => setSelectedActivityId(null)}
            />
          )}
        </>
      )}
    </div>
  );
}

export default ScheduleExplorerPage;
