// Value formatters shared by every page. Dates from the service are local date-times without zone and
// are never converted to the user's time zone.

export const DAY_MS = 86_400_000;

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const DATE_RE = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2}))?/;

/** The date of a service text, built from UTC fields so that no zone shift occurs; null when unreadable. */
export function parseDate(text: string | null | undefined): Date | null {
  if (typeof text !== "string" || text === "") return null;
  const m = DATE_RE.exec(text);
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const h = m[4] !== undefined ? Number(m[4]) : 0;
  const mi = m[5] !== undefined ? Number(m[5]) : 0;
  const ms = Date.UTC(y, mo - 1, d, h, mi);
  const date = new Date(ms);
  if (Number.isNaN(ms) || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return null;
  return date;
}

const two = (n: number) => String(n).padStart(2, "0");

/** "05-Mar-26", or "05-Mar-26 17:00" with the time; "—" when the text does not parse. */
export function formatDate(text: string | null | undefined, withTime = false): string {
  const d = parseDate(text);
  if (!d) return "—";
  const base = `${two(d.getUTCDate())}-${MONTHS[d.getUTCMonth()]}-${two(d.getUTCFullYear() % 100)}`;
  return withTime ? `${base} ${two(d.getUTCHours())}:${two(d.getUTCMinutes())}` : base;
}

/** The text is a date in the page's form ("05-Mar-26", "05-Mar-26 17:00"). */
export const isDateText = (text: string) => /^\d{2}-[A-Z][a-z]{2}-\d{2}( \d{2}:\d{2})?$/.test(text);

const missing = (n: number | null | undefined): n is null | undefined =>
  n === null || n === undefined || typeof n !== "number" || Number.isNaN(n);

// One formatter per number of decimals: building one is far dearer than using it, and a large
// table formats tens of thousands of numbers.
const numberFormats = new Map<number, Intl.NumberFormat>();

/** The number in the user's locale with digit grouping and exactly `decimals` decimals. */
export function formatNumber(n: number | null | undefined, decimals = 0): string {
  if (missing(n)) return "—";
  let f = numberFormats.get(decimals);
  if (!f) {
    f = new Intl.NumberFormat(undefined, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
    numberFormats.set(decimals, f);
  }
  return f.format(n);
}

export function formatPct(n: number | null | undefined, decimals = 1): string {
  if (missing(n)) return "—";
  return `${formatNumber(n, decimals)}%`;
}

export function formatDays(n: number | null | undefined, decimals = 1): string {
  if (missing(n)) return "—";
  return `${formatNumber(n, Math.abs(n) >= 100 ? 0 : decimals)}d`;
}

export function formatSigned(n: number | null | undefined, decimals = 1): string {
  if (missing(n)) return "—";
  return `${n > 0 ? "+" : ""}${formatNumber(n, decimals)}`;
}

/** The colour of a change: later, longer or more is bad, less is good, no change has none. */
export function deltaTone(n: number | null | undefined): string | undefined {
  if (missing(n) || Math.abs(n) < 0.01) return undefined;
  return n > 0 ? "var(--bad)" : "var(--ok)";
}
