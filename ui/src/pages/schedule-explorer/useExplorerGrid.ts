// The explorer grid's geometry: its size and scroll positions, the band of rows and the stretch of
// chart they draw, the splitter between the table and the chart, the timescale's labels, and where the
// chart and the rows scroll to when a reply, a timescale or a selected activity comes. Only a band of
// rows around the visible area is drawn, and it is drawn again only when the band changes.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent, WheelEvent as ReactWheelEvent } from "react";
import { ROW_HEIGHT, chartWidthOf, headerTicks, pixelsPerDay, scrollForRow, xOf } from "./explorerModel";
import type { ExplorerRow, TimeRange, Timescale } from "./explorerModel";
import { bandOf, bandWindow, clampSplit, cutTicks, defaultSplit, drawnSpan, labelCut, spanTimes, stickyLabelXs, thinTicks } from "./explorerLayout";

export const HEADER = 40;
export const SPLITTER = 6;
// The estimated advance of a header label's characters on its upper (bold) and lower line.
const UPPER_CHAR_PX = 6.6;
const LOWER_CHAR_PX = 5.8;

export interface GridInput {
  /** the view's reply: a new one scrolls the chart to the data date */
  reply: unknown;
  rows: readonly ExplorerRow[];
  range: TimeRange;
  tableW: number;
  scale: Timescale;
  dataDateMs: number | null;
  /** the selected activity's row, brought into view when the selection or the rows change */
  selectedIndex: number;
  selectedActivityId: number | null;
}

export function useExplorerGrid({ reply, rows, range, tableW, scale, dataDateMs, selectedIndex, selectedActivityId }: GridInput) {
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

  const split = dragged !== null ? clampSplit(dragged, box.width, tableW) : defaultSplit(box.width, tableW);
  const chartPaneW = Math.max(1, box.width - split - SPLITTER);
  const { px, label } = pixelsPerDay(scale, chartPaneW, 0, range);
  const chartW = chartWidthOf(range, px);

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
  const dataDateX = dataDateMs === null ? null : xOf(dataDateMs, range, px) - span.from;

  return {
    frame: { grid, scroller, tableBar, chartBar, onScroll, onWheel, startDrag, setTableX, setChartX, split, tableX, chartX, chartW, bodyHeight },
    band: { first, rows: rows.slice(first, last) },
    chart: { px, span, spanW, dataDateX },
    timescale: { header, upperXs, lowerCut, spanW },
  };
}

export type ExplorerGridState = ReturnType<typeof useExplorerGrid>;
