// The time axis a Gantt chart is drawn against: the range it covers, the scales it is read at, and the
// header's ticks. Dates are zone-less and taken in UTC throughout.

export interface TimeRange {
  start: number;
  end: number;
}

export type Timescale = "Fit" | "Day" | "Week" | "Month" | "Quarter" | "Year";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export interface Tick {
  t: number;
  text: string;
}

/** The header's two lines: years above, and below quarters, months, Mondays or days by the scale. */
export function headerTicks(range: TimeRange, label: Exclude<Timescale, "Fit">): { upper: Tick[]; lower: Tick[] } {
  const upper: Tick[] = [];
  const lower: Tick[] = [];
  const first = new Date(range.start);
  let y = first.getUTCFullYear();
  let m = first.getUTCMonth();
  let firstMonth = true;
  while (Date.UTC(y, m, 1) <= range.end) {
    const t = Date.UTC(y, m, 1);
    if (m === 0 || firstMonth) upper.push({ t, text: String(y) });
    if (label === "Year") {
      if (m % 3 === 0) lower.push({ t, text: `Q${m / 3 + 1}` });
    } else if (label === "Quarter") {
      lower.push({ t, text: MONTHS[m][0] });
    } else {
      lower.push({ t, text: MONTHS[m] });
      const days = new Date(Date.UTC(y, m + 1, 0)).getUTCDate();
      for (let d = 2; d <= days; d++) {
        const td = Date.UTC(y, m, d);
        if (td > range.end) break;
        if (label === "Day" || (label === "Week" && new Date(td).getUTCDay() === 1)) lower.push({ t: td, text: String(d) });
      }
    }
    firstMonth = false;
    m += 1;
    if (m === 12) {
      m = 0;
      y += 1;
    }
  }
  return { upper, lower };
}

/**
 * The header labels that fit side by side: walking left to right, a label is kept when it starts at
 * least `gap` px after the end of the last kept one (a label's width is estimated from its length).
 */
export function thinTicks(ticks: readonly Tick[], x: (t: number) => number, charPx: number, gap = 6): Tick[] {
  const kept: Tick[] = [];
  let end = -Infinity;
  for (const t of ticks) {
    const at = x(t.t);
    if (at < end + gap) continue;
    kept.push(t);
    end = at + 2 + t.text.length * charPx;
  }
  return kept;
}
