// The selected project as a P6-style activity table with a Gantt chart beside it. The two share the
// grid's width at a splitter and each scrolls sideways on its own; the grid scrolls both up and down.
// Only a band of rows around the visible area is in the document and it is drawn again only when the
// band changes, so a large schedule scrolls as smoothly as a small one.
import { useMemo } from "react";
import { X } from "lucide-react";
import { moduleById } from "../../catalogue/modules";
import { ErrorBox, Loading, PageHeader, formatDate, formatNumber, pageState } from "../../components";
import { VersionSelect } from "../../shared/versions/VersionSelect";
import { offersBaselineChoice } from "../../shared/versions/versions";
import { ActivityDetailPanel } from "./ActivityDetailPanel";
import { ColumnChooser } from "./ColumnChooser";
import { BarRow, TableRow } from "./ExplorerRows";
import { TIMESCALES, activityRowCount, collapsibleIds } from "./explorerModel";
import { columnWidth } from "./explorerLayout";
import { HEADER, SPLITTER, useScheduleExplorerState } from "./useScheduleExplorerState";
import "./explorer.css";

export function ScheduleExplorerPage() {
  const module = moduleById("schedule-explorer");
  const {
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
  } = useScheduleExplorerState();
  // Drawn again only when the header changes or a label comes to an edge of the pane or leaves it.
  const lowerSvg = useMemo(() => {
    const cut = new Set(lowerCut === "" ? [] : lowerCut.split(" ").map(Number));
    return header.lower.map((t) => (
      <g key={`l${t.t}`}>
        <line x1={header.x(t.t)} x2={header.x(t.t)} y1={20} y2={HEADER} stroke="var(--grid-border)" />
        {!cut.has(t.t) && (
          <text x={header.x(t.t) + 2} y={34} fontSize={9} fill="var(--header-text)">
            {t.text}
          </text>
        )}
      </g>
    ));
  }, [header, lowerCut]);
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
