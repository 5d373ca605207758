import { useLayoutEffect, useRef } from "react";
import type { ReactNode } from "react";
import { DatedText } from "./DatedText";
import { fittedFontSize } from "./fitText";
import { isDateText } from "./format";

export type Tone = "ok" | "warn" | "bad" | "accent";

// Below this size a value no longer reads as the card's figure: it wraps instead, its dates kept whole.
const SMALLEST_VALUE_PX = 12;

/**
 * Keeps a card's value on one line inside the card: where it is wider than the card, its font shrinks
 * to fit, each time the card's width changes.
 */
function useValueFit(value: ReactNode) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    let width = -1;
    const fit = (force = false) => {
      if (!force && el.clientWidth === width) return;
      width = el.clientWidth;
      el.style.fontSize = "";
      el.classList.remove("stat-value-wraps");
      const size = parseFloat(getComputedStyle(el).fontSize);
      const fitted = fittedFontSize(size, width, el.scrollWidth);
      if (!(fitted < size)) return;
      el.style.fontSize = `${Math.max(SMALLEST_VALUE_PX, fitted)}px`;
      if (fitted < SMALLEST_VALUE_PX) el.classList.add("stat-value-wraps");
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
        <DatedText>{value}</DatedText>
      </div>
      {sub && (
        <div className="stat-sub">
          <DatedText>{sub}</DatedText>
        </div>
      )}
    </div>
  );
}
