// CSV text of the page's exports: UTF-8 with a byte-order mark, CR LF between rows, quotes doubled.
//
// Text cells come from outside files (activity names, codes, notes); a text that begins with "=", "+",
// "-", "@", a tab or a carriage return would run as a formula when the file is opened in a spreadsheet,
// so such a text gets a leading apostrophe. Numbers are never changed: pass them as numbers, or, when a
// page has already formatted one ("-12.5", "+3.0d", "45.0%"), mark the text with `csvNumber`.

/** A number the page has formatted itself, written exactly as given. */
export interface CsvNumber {
  readonly csvNumber: string;
}

export type CsvCell = string | number | boolean | null | undefined | CsvNumber;

// A formatted number: an optional sign, digits with grouping or decimal marks, an optional unit.
const NUMBER_FORM = /^[+-]?\d[\d.,'\u00a0\u202f ]*(%|d)?$/;

/**
 * Marks a formatted number so that it is written as it stands. A text that is not a number's form stays
 * an ordinary text cell (and is guarded like any other).
 */
export function csvNumber(text: string): CsvCell {
  return NUMBER_FORM.test(text) ? { csvNumber: text } : text;
}

const FORMULA_START = /^[=+\-@\t\r]/;

function plainText(cell: Exclude<CsvCell, null | undefined>): string {
  if (typeof cell === "object") return cell.csvNumber;
  if (typeof cell === "string") return FORMULA_START.test(cell) ? `'${cell}` : cell;
  return String(cell);
}

function cellText(cell: CsvCell): string {
  if (cell === null || cell === undefined) return "";
  const text = plainText(cell);
  return /[",\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function toCsv(rows: CsvCell[][]): string {
  return "\uFEFF" + rows.map((row) => row.map(cellText).join(",")).join("\r\n");
}
