// The widths of a label column's texts as the browser draws them, so that a column is laid out by what
// it holds (an Activity ID kept whole, a name cut to the room left) rather than by counted characters.
import { useLayoutEffect, useState } from "react";
import type { RefObject } from "react";

/** The drawn width in px of a label text, bold or not. */
export type MeasureText = (text: string, bold: boolean) => number;

/** The width of text `sizePx` high where none can be measured: a little over its usual advance. */
export const estimateText =
  (sizePx: number): MeasureText =>
  (text, bold) =>
    (text.length * (bold ? 7.6 : 6.4) * sizePx) / 11;

/**
 * A text as it fits `width` px: whole when it fits, else its longest start that fits with "…" after
 * it, or "" when not even one character does.
 */
export function fitText(text: string, width: number, measure: MeasureText, bold = false): string {
  if (measure(text, bold) <= width) return text;
  let lo = 0;
  let hi = text.length - 1;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (measure(`${text.slice(0, mid).trimEnd()}…`, bold) <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo === 0 ? "" : `${text.slice(0, lo).trimEnd()}…`;
}

/**
 * The widths of texts `sizePx` high in the font of the element `ref` holds, as this browser draws them
 * (measured once each); the estimate until the element is laid out, and where nothing lays out text
 * (a test's document).
 */
export function useTextMeasure(ref: RefObject<Element | null>, sizePx: number): MeasureText {
  const [measure, setMeasure] = useState<MeasureText>(() => estimateText(sizePx));
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || el.getClientRects().length === 0) return;
    const context = document.createElement("canvas").getContext("2d");
    if (!context) return;
    const family = getComputedStyle(el).fontFamily;
    const widths = new Map<string, number>();
    setMeasure(() => (text: string, bold: boolean) => {
      const key = `${bold ? 1 : 0}${text}`;
      let w = widths.get(key);
      if (w === undefined) {
        context.font = `${bold ? 700 : 400} ${sizePx}px ${family}`;
        w = context.measureText(text).width;
        widths.set(key, w);
      }
      return w;
    });
  }, [ref, sizePx]);
  return measure;
}
