// A long table in its own scroll box: the header stays at the top and only the rows near the view
// are in the document, so a list of thousands keeps the page within a few screens and scrolls freely.
import { useLayoutEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import { rowWindow } from "./virtualRows";
import "./tableFit.css";

export function VirtualTable<T>({
  rows,
  rowHeight,
  maxHeight = 440,
  head,
  renderRow,
  className = "grid",
  testId,
}: {
  rows: readonly T[];
  rowHeight: number;
  maxHeight?: number;
  head?: ReactNode;
  renderRow: (row: T, index: number) => ReactNode;
  className?: string;
  testId?: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: maxHeight });
  useLayoutEffect(() => {
    const el = box.current;
    if (el) setView({ top: el.scrollTop, height: el.clientHeight || maxHeight });
  }, [rows, maxHeight]);
  const w = rowWindow(view.top, view.height, rowHeight, rows.length);
  return (
    <div
      className="scroll-box"
      ref={box}
      style={{ maxHeight }}
      onScroll={(e) => setView({ top: e.currentTarget.scrollTop, height: e.currentTarget.clientHeight })}
    >
      <table className={`${className} virtual-table`} data-testid={testId} style={{ ["--row-h" as string]: `${rowHeight}px` }}>
        {head && <thead>{head}</thead>}
        <tbody>
          {w.above > 0 && <tr className="spacer" style={{ height: w.above }} aria-hidden="true" />}
          {rows.slice(w.first, w.last).map((r, k) => renderRow(r, w.first + k))}
          {w.below > 0 && <tr className="spacer" style={{ height: w.below }} aria-hidden="true" />}
        </tbody>
      </table>
    </div>
  );
}
