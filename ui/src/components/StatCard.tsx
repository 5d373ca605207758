import { useLayoutEffect, useRef } from "react";
import type { ReactNode } from "react";
import { fittedFontSize } from "./fitText";
import { isDateText } from "./format";
import { WholeWords } from "./WholeWords";
import "./statCard.css";

export type Tone = "ok" | "warn" | "bad" | "accent";

// Below this size a value no longer reads as the card's figure: it wraps at its spaces instead, its
// dates and IDs kept whole.
const SMALLEST_VALUE_PX = 12;

/**
 * Keeps a card's value on one line inside the card: where it is wider than the card, its font shrinks
 * to fit, each time the card's width changes. A value that does not fit even at the smallest size wraps
 * at its spaces; one with a word (an ID, a date) wider than the card at that size takes a row of the
 * card grid to itself, so that the word is shown whole rather than cut or broken.
 */
function useValueFit(value: ReactNode) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    const card = el?.parentElement;
    if (!el || !card) return;
    let width = -1;
    const shrink = () => {
      el.style.fontSize = "";
      el.classList.remove("stat-value-wraps");
      const size = parseFloat(getComputedStyle(el).fontSize);
      const fitted = fittedFontSize(size, el.clientWidth, el.scrollWidth);
      if (!(fitted < size)) return;
      el.style.fontSize = `${Math.max(SMALLEST_VALUE_PX, fitted)}px`;
      if (fitted < SMALLEST_VALUE_PX) el.classList.add("stat-value-wraps");
    };
    const fit = (force = false) => {
      if (!force && el.clientWidth === width) return;
      // Measured in the card's own place in the grid first; the widths are read before anything is drawn.
      card.classList.remove("stat-card-own-row");
      shrink();
      if (el.classList.contains("stat-value-wraps") && el.scrollWidth > el.clientWidth + 0.5) {
        card.classList.add("stat-card-own-row");
        shrink();
      }
      width = el.clientWidth;
    };
    fit(true);
    if (typeof ResizeObserver === "undefined") return;
    const ro = new ResizeObserver(() => fit());
    ro.observe(el);
    return () => ro.disconnect();
  }, [value]);
  return ref;
}

export function StatCard({ label, value, sub, tone, tooltip }: { label: ReactNode; value: ReactNode; sub?: ReactNode; tone?: Tone; tooltip?: string }) {
  const valueRef = useValueFit(value);
  return (
    <div className="stat-card" title={tooltip}>
      <div className="eyebrow">{label}</div>
      <div
        ref={valueRef}
        className={`stat-value${typeof value === "string" && isDateText(value) ? " date" : ""}`}
        style={{ color: tone ? `var(--${tone})` : "var(--text)" }}
      >
        <WholeWords>{value}</WholeWords>
      </div>
      {sub && (
        <div className="stat-sub">
          <WholeWords>{sub}</WholeWords>
        </div>
      )}
    </div>
  );
}
