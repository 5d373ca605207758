// The labels along the top of the logic diagram, which follow its sideways scrolling on their own.
import { useEffect, useState } from "react";
import type { RefObject } from "react";
import { stickyLabelXs } from "../../shared/timeline";
import type { MonthLine } from "./criticalModel";

// The year labels are 10 px bold, the month names 10 px: a little over their usual advance per character.
const YEAR_CHAR_PX = 6.6;
const MONTH_CHAR_PX = 6.6;

/** The stretch of the drawing beside the label column that the scroll box shows, in the drawing's px. */
function useShownStretch(scroller: RefObject<HTMLDivElement | null>, labelWidth: number) {
  const [view, setView] = useState({ left: 0, width: Infinity });
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const read = () => setView((v) => (v.left === el.scrollLeft && v.width === el.clientWidth ? v : { left: el.scrollLeft, width: el.clientWidth }));
    read();
    el.addEventListener("scroll", read, { passive: true });
    const ro = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(read);
    ro?.observe(el);
    return () => {
      el.removeEventListener("scroll", read);
      ro?.disconnect();
    };
  }, [scroller]);
  return { left: view.left, right: view.left + view.width - labelWidth };
}

/**
 * The labels along the top of the diagram. Each year stands at its January's line; the one of the year
 * the view's left edge (beside the label column) lies in stays whole at that edge, reading its year,
 * and one that would run into it waits until its own January reaches the edge. A month's name is drawn
 * only while it is whole in view: never partly under the label column or cut at the right edge. The
 * labels follow the scrolling on their own, so that scrolling draws nothing else again.
 */
export function TopLabels({ lines, scroller, labelWidth }: { lines: readonly MonthLine[]; scroller: RefObject<HTMLDivElement | null>; labelWidth: number }) {
  const { left, right } = useShownStretch(scroller, labelWidth);
  const years = lines.filter((m) => m.year !== null);
  // The labels stand at their lines' x, which serves as their time.
  const xs = stickyLabelXs(years.map((m) => ({ t: m.x, text: m.label })), (x) => x, left, YEAR_CHAR_PX);
  return (
    <>
      {years.map((m, i) => {
        const x = xs[i];
        const text = x !== null && x > m.x ? String(m.year) : m.label;
        return x === null || x + 3 + text.length * YEAR_CHAR_PX > right ? null : (
          <text key={m.x} className="diagram-year" x={x + 3} y={12} fontSize={10} fontWeight={700} fill="var(--muted)">
            {text}
          </text>
        );
      })}
      {lines.map((m) =>
        m.year !== null || m.x + 3 < left || m.x + 3 + m.label.length * MONTH_CHAR_PX > right ? null : (
          <text key={m.x} className="diagram-month" x={m.x + 3} y={28} fontSize={10} fill="var(--muted)">
            {m.label}
          </text>
        ),
      )}
    </>
  );
}
