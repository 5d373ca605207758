// The rows of a long list kept in the document: those in view and a margin around them, with the
// heights of the spaces above and below that stand in for the rest.

export interface RowWindow {
  first: number;
  last: number;
  above: number;
  below: number;
}

export function rowWindow(scrollTop: number, viewHeight: number, rowHeight: number, count: number, margin = 20): RowWindow {
  const top = Math.max(0, scrollTop);
  const first = Math.min(count, Math.max(0, Math.floor(top / rowHeight) - margin));
  const last = Math.min(count, Math.max(first, Math.ceil((top + Math.max(0, viewHeight)) / rowHeight) + margin));
  return { first, last, above: first * rowHeight, below: (count - last) * rowHeight };
}
