// Running text cut into its dates and the words between them, so that a date is drawn on one line
// (a browser breaks a line after a hyphen, "2026-12-" above "28").

const DATE = /\d{4}-\d{2}-\d{2}(?:[ T]\d{2}:\d{2})?|\d{1,2}-[A-Z][a-z]{2}-\d{2,4}/g;

export interface TextRun {
  text: string;
  date: boolean;
}

/** The runs of `text` in order: its dates ("2026-12-28", "28-Dec-26") and what lies between them. */
export function dateRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  let at = 0;
  for (const m of text.matchAll(DATE)) {
    const i = m.index ?? 0;
    if (i > at) runs.push({ text: text.slice(at, i), date: false });
    runs.push({ text: m[0], date: true });
    at = i + m[0].length;
  }
  if (at < text.length) runs.push({ text: text.slice(at), date: false });
  return runs;
}
