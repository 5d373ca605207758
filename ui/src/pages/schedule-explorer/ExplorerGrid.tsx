// The explorer's grid: one scrolling box holding the sticky header, the table and the chart, which share
// its width at a splitter and each scroll sideways on their own bar below. Only the band of rows around
// the visible area is in the document.
import { formatDate } from "../../components";
import { BarRow, TableRow } from "./ExplorerRows";
import { ExplorerTimescale } from "./ExplorerTimescale";
import { columnWidth } from "./explorerLayout";
import { HEADER, SPLITTER } from "./useExplorerGrid";
import type { ExplorerGridState } from "./useExplorerGrid";
import type { ExplorerChartSlice, ExplorerTableSlice } from "./useScheduleExplorerState";
import "./explorer.css";

export function ExplorerGrid({ grid, table, chart }: { grid: ExplorerGridState; table: ExplorerTableSlice; chart: ExplorerChartSlice }) {
  const { frame, band, timescale } = grid;
  const { split, tableX, chartX, chartW, bodyHeight } = frame;
  const { span, spanW } = grid.chart;
  const shiftTable = { transform: `translateX(${-tableX}px)` };
  const shiftChart = { transform: `translateX(${span.from - chartX}px)` };
  const splitter = (
    <div className="ex-splitter" role="separator" aria-orientation="vertical" aria-label="Table and chart" title="Drag to share the width" onPointerDown={frame.startDrag} />
  );
  return (
    <div className="ex-grid" ref={frame.grid}>
      <div className="ex-scroller" ref={frame.scroller} onScroll={frame.onScroll} onWheel={frame.onWheel}>
        <div className="ex-header" style={{ height: HEADER }}>
          <div className="ex-pane" style={{ width: split }}>
            <div className="ex-shift ex-headings" style={{ width: table.tableW, height: HEADER, ...shiftTable }}>
              {table.shownCols.map((c) => (
                <span key={c.key} className={`ex-cell ex-${c.key}`} style={{ width: columnWidth(c.key, table.widths, table.nameWidth) }} title={c.heading}>
                  {c.heading}
                </span>
              ))}
            </div>
          </div>
          {splitter}
          <div className="ex-pane ex-chart-pane">
            <div className="ex-shift" style={{ width: spanW, height: HEADER, ...shiftChart }}>
              <ExplorerTimescale {...timescale} />
            </div>
          </div>
        </div>
        <div className="ex-body" style={{ height: bodyHeight }}>
          <div className="ex-pane" style={{ width: split }}>
            <div className="ex-shift" style={{ width: table.tableW, height: bodyHeight, ...shiftTable }}>
              <TableBand band={band} table={table} />
            </div>
          </div>
          {splitter}
          <div className="ex-pane ex-chart-pane">
            <div className="ex-shift" style={{ width: spanW, height: bodyHeight, ...shiftChart }}>
              <ChartBand band={band} chart={chart} drawn={grid.chart} bodyHeight={bodyHeight} />
            </div>
          </div>
        </div>
      </div>
      <div className="ex-hbars">
        <div className="ex-hbar" ref={frame.tableBar} style={{ width: split }} onScroll={(e) => frame.setTableX(e.currentTarget.scrollLeft)}>
          <div style={{ width: table.tableW, height: 1 }} />
        </div>
        <div style={{ width: SPLITTER, flex: "none" }} />
        <div className="ex-hbar ex-chart-pane" ref={frame.chartBar} onScroll={(e) => frame.setChartX(e.currentTarget.scrollLeft)}>
          <div style={{ width: chartW, height: 1 }} />
        </div>
      </div>
    </div>
  );
}

/** The table's rows of the band. */
function TableBand({ band, table }: { band: ExplorerGridState["band"]; table: ExplorerTableSlice }) {
  const { tableW, columnKeys, widths, nameWidth, collapsed, criticalColour, selectedActivityId, onSelect, onToggle } = table;
  return band.rows.map((r, k) => (
    <TableRow
      key={r.kind === "wbs" ? `w${r.id}` : `a${r.activity.id}`}
      row={r}
      index={band.first + k}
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
  ));
}

/** The chart's bars of the band over the drawn stretch, with the data date's line. */
function ChartBand({ band, chart, drawn, bodyHeight }: { band: ExplorerGridState["band"]; chart: ExplorerChartSlice; drawn: ExplorerGridState["chart"]; bodyHeight: number }) {
  const { range, baseline, criticalColour, selectedActivityId, dataDate, onSelect } = chart;
  const { px, span, spanW, dataDateX } = drawn;
  return (
    <>
      <svg className="ex-bars" width={Math.max(1, spanW)} height={Math.max(1, bodyHeight)}>
        {band.rows.map((r, k) => (
          <BarRow
            key={r.kind === "wbs" ? `w${r.id}` : `a${r.activity.id}`}
            row={r}
            index={band.first + k}
            range={range}
            px={px}
            from={span.from}
            width={spanW}
            baseline={baseline}
            criticalColour={criticalColour}
            selected={r.kind === "activity" && r.activity.id === selectedActivityId}
            dataDate={dataDate}
            onSelect={onSelect}
          />
        ))}
      </svg>
      {dataDateX !== null && dataDateX >= 0 && dataDateX <= spanW && (
        <div className="ex-datadate" style={{ left: dataDateX, height: bodyHeight }} title={`Data date ${formatDate(dataDate, true)}`} />
      )}
    </>
  );
}
