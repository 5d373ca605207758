// The selected project as a P6-style activity table with a Gantt chart beside it. Only the rows near
// the visible area are in the document, so a large schedule draws as fast as a small one.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { ReactNode } from "react";
import { X } from "lucide-react";
import { useSelection } from "../../app/AppContext";
import { useHandOff } from "../../app/useHandOff";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, PageHeader, formatDate, formatNumber, pageState, parseDate, useProjectCommand } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { VersionSelect } from "../compare/VersionSelect";
import { offersBaselineChoice } from "../compare/versions";
import { useVersions } from "../compare/useVersions";
import { visibleWindow } from "../compare/ganttGeometry";
import { ActivityDetailPanel } from "./ActivityDetailPanel";
import { ColumnChooser } from "./ColumnChooser";
import {
  COLUMNS,
  COLUMNS_KEY,
  NAME_WIDTH_KEY,
  ROW_HEIGHT,
  TIMESCALES,
  activityRowCount,
  actualSpan,
  buildRows,
  chartRange,
  chartWidthOf,
  collapsibleIds,
  headerTicks,
  isMilestone,
  normaliseColumns,
  pixelsPerDay,
  readColumns,
  readNameWidth,
  scrollForRow,
  shownActivities,
  tableWidth,
  xOf,
} from "./explorerModel";
import type { ColumnKey, ExplorerRow, Timescale } from "./explorerModel";
import type { ActivityDetailReply, ViewActivity } from "./explorerTypes";
import "./explorer.css";

const HEADER = 40;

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

function cell(a: ViewActivity, key: ColumnKey, criticalColour: boolean, depth: number, nameHidden: boolean): ReactNode {
  switch (key) {
    case "code":
      return (
        <span
          style={{ paddingLeft: 6 + 6 * Math.min(depth, 6), color: criticalColour && a.critical ? "var(--critical-bar, var(--bad))" : undefined }}
          title={nameHidden ? a.name : undefined}
        >
          {a.code}
        </span>
      );
    case "name":
      return (
        <span>
          {isMilestone(a) && <span className="diamond">◆ </span>}
          {a.name}
        </span>
      );
    case "od":
      return formatNumber(a.originalDurationDays, 1);
    case "rd":
      return formatNumber(a.remainingDurationDays, 1);
    case "start":
      return `${formatDate(a.start)}${a.actualStart ? " A" : ""}`;
    case "finish":
      return `${formatDate(a.finish)}${a.actualFinish ? " A" : ""}`;
    case "tf":
      return a.status === "Completed" ? "" : (
        <span style={{ color: (a.totalFloatDays ?? 0) < 0 ? "var(--bad)" : undefined }}>{formatNumber(a.totalFloatDays, 1)}</span>
      );
    case "pct":
      return formatNumber(a.percentComplete, 0);
  }
}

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
  const [viewport, setViewport] = useState({ top: 0, height: 600, width: 1000 });
  const scroller = useRef<HTMLDivElement>(null);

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
  const tableW = tableWidth(columns, nameWidth);
  const { px, label } = pixelsPerDay(scale, viewport.width, tableW, range);
  const ticks = useMemo(() => headerTicks(range, label), [range, label]);
  const chartW = chartWidthOf(range, px);
  const dataDate = parseDate(reply?.dataDate ?? null);
  const selectedIndex = rows.findIndex((r) => r.kind === "activity" && r.activity.id === selectedActivityId);
  const selected = selectedIndex >= 0 ? (rows[selectedIndex] as { activity: ViewActivity }).activity : activities?.find((a) => a.id === selectedActivityId);

  // Measures the chart's viewport on scrolling and resizing.
  const measure = () => {
    const el = scroller.current;
    if (el) setViewport({ top: el.scrollTop, height: el.clientHeight || 600, width: el.clientWidth || 1000 });
  };
  useLayoutEffect(() => {
    measure();
    const el = scroller.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, [reply !== null]);

  // Puts the data date 200 px right of the table when a reply arrives or the timescale changes.
  useEffect(() => {
    const el = scroller.current;
    if (!el || !dataDate) return;
    el.scrollLeft = Math.max(0, xOf(dataDate.getTime(), range, px) - 200);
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

  const header = <PageHeader module={module} />;
  if (!selection) return pageState(header, { selection });

  const shownCols = COLUMNS.filter((c) => columns.includes(c.key));
  const { first, last } = visibleWindow(viewport.top, viewport.height, ROW_HEIGHT, rows.length, 10);
  const bodyHeight = rows.length * ROW_HEIGHT;
  const toggleCollapse = (id: number) =>
    setCollapsed((c) => {
      const n = new Set(c);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });

  const drawRow = (r: ExplorerRow, i: number) => {
    const top = i * ROW_HEIGHT;
    if (r.kind === "wbs") {
      const x = r.start !== null ? xOf(r.start, range, px) : null;
      const w = r.start !== null && r.finish !== null ? Math.max(2, xOf(r.finish, range, px) - xOf(r.start, range, px)) : 0;
      return (
        <div
          key={`w${r.id}`}
          className={`ex-row ex-wbs${r.isProjectNode ? " ex-project" : ""}`}
          style={{ top, width: tableW + chartW }}
          onClick={() => toggleCollapse(r.id)}
        >
          <div className="ex-table" style={{ width: tableW }}>
            <span style={{ paddingLeft: 6 + 12 * Math.min(r.depth, 10) }}>
              {collapsed.has(r.id) ? "▸" : "▾"} {r.code} · {r.name}
            </span>
            <span className="ex-count">{r.count}</span>
          </div>
          {x !== null && (
            <svg className="ex-bars" width={chartW} height={ROW_HEIGHT} style={{ left: tableW }}>
              <rect x={x} y={9} width={w} height={6} fill="var(--wbs-bar, var(--muted))" />
            </svg>
          )}
        </div>
      );
    }
    const a = r.activity;
    const s = parseDate(a.start)?.getTime();
    const f = parseDate(a.finish)?.getTime();
    const bs = parseDate(a.baselineStart)?.getTime();
    const bf = parseDate(a.baselineFinish)?.getTime();
    const colour = criticalColour && a.critical ? "var(--critical-bar, var(--bad))" : "var(--remaining-bar, var(--accent))";
    const actual = actualSpan(a, reply?.dataDate ?? null);
    const at = (t: number) => xOf(t, range, px);
    const width = (from: number, to: number) => Math.max(2, at(to) - at(from));
    const milestoneAt = a.kind === "StartMilestone" ? s : f;
    return (
      <div
        key={`a${a.id}`}
        className={`ex-row ex-activity${a.id === selectedActivityId ? " selected" : ""}`}
        style={{ top, width: tableW + chartW }}
        onClick={() => setSelectedActivityId(a.id)}
      >
        <div className="ex-table" style={{ width: tableW }}>
          {shownCols.map((c) => (
            <span key={c.key} className={`ex-cell ex-${c.key}`} style={{ width: c.key === "name" ? nameWidth : c.width }}>
              {cell(a, c.key, criticalColour, r.depth, !columns.includes("name"))}
            </span>
          ))}
        </div>
        <svg className="ex-bars" width={chartW} height={ROW_HEIGHT} style={{ left: tableW }}>
          {baseline && bs !== undefined && bf !== undefined && (
            <rect x={at(bs)} y={19} width={width(bs, bf)} height={4} fill="var(--baseline-bar, #d4a017)">
              <title>{`Baseline ${formatDate(a.baselineStart)} – ${formatDate(a.baselineFinish)}`}</title>
            </rect>
          )}
          {!isMilestone(a) && s !== undefined && f !== undefined && (
            <rect x={at(s)} y={6} width={width(s, f)} height={10} fill={colour}>
              <title>{`${a.code}: ${formatDate(a.start)} – ${formatDate(a.finish)}`}</title>
            </rect>
          )}
          {!isMilestone(a) && actual && (
            <rect x={at(actual.from)} y={6} width={width(actual.from, actual.to)} height={10} fill="var(--actual-bar, #2563eb)" />
          )}
          {isMilestone(a) && milestoneAt !== undefined && (
            <path
              d={`M ${at(milestoneAt)} 6 l 6 6 l -6 6 l -6 -6 z`}
              fill={a.status === "Completed" ? "var(--actual-bar, #2563eb)" : colour}
            >
              <title>{`${a.code}: ${formatDate(a.start)} – ${formatDate(a.finish)}`}</title>
            </path>
          )}
        </svg>
      </div>
    );
  };

  return (
    <div className="page-stack">
      {header}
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
          <div className="ex-scroller" ref={scroller} onScroll={measure}>
            <div className="ex-header" style={{ width: tableW + chartW, height: HEADER }}>
              <div className="ex-table ex-headings" style={{ width: tableW, height: HEADER }}>
                {shownCols.map((c) => (
                  <span key={c.key} className={`ex-cell ex-${c.key}`} style={{ width: c.key === "name" ? nameWidth : c.width }}>
                    {c.heading}
                  </span>
                ))}
              </div>
              <svg className="ex-bars" width={chartW} height={HEADER} style={{ left: tableW }}>
                {ticks.upper.map((t) => (
                  <text key={`u${t.t}`} x={xOf(t.t, range, px) + 2} y={14} fontSize={10} fontWeight={700}>
                    {t.text}
                  </text>
                ))}
                {ticks.lower.map((t) => (
                  <g key={`l${t.t}`}>
                    <line x1={xOf(t.t, range, px)} x2={xOf(t.t, range, px)} y1={20} y2={HEADER} stroke="var(--grid-border)" />
                    <text x={xOf(t.t, range, px) + 2} y={34} fontSize={9}>
                      {t.text}
                    </text>
                  </g>
                ))}
              </svg>
            </div>
            <div className="ex-body" style={{ height: bodyHeight, width: tableW + chartW }}>
              {rows.slice(first, last).map((r, k) => drawRow(r, first + k))}
              {dataDate && (
                <svg className="ex-bars ex-datadate" width={chartW} height={bodyHeight} style={{ left: tableW }}>
                  <line
                    x1={xOf(dataDate.getTime(), range, px)}
                    x2={xOf(dataDate.getTime(), range, px)}
                    y1={0}
                    y2={bodyHeight}
                    stroke="var(--bad)"
                    strokeDasharray="4 3"
                    opacity={0.6}
                  >
                    <title>{`Data date ${formatDate(reply.dataDate, true)}`}</title>
                  </line>
                </svg>
              )}
            </div>
          </div>
          <div className="ex-legend row gap">
            <span className="ex-count-line">
              {formatNumber(activityRowCount(rows))} of {formatNumber(reply.activities.length)} activities
            </span>
            <span className="legend-swatch" style={{ background: "var(--remaining-bar, var(--accent))" }} /> Remaining
            <span className="legend-swatch" style={{ background: "var(--critical-bar, var(--bad))" }} /> Critical (P6 float)
            <span className="legend-swatch" style={{ background: "var(--actual-bar, #2563eb)" }} /> Actual
            <span className="legend-swatch" style={{ background: "var(--baseline-bar, #d4a017)" }} /> Baseline: {reply.baselineSource}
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
