// Amount and time helpers of the simulation and planning pages.
import { DAY_MS, formatDate, formatNumber, parseDate } from "./format";

/** "—" when missing, else the number with no decimals. */
export function formatAmount(n: number | null | undefined): string {
  if (typeof n !== "number" || Number.isNaN(n)) return "—";
  return formatNumber(Math.round(n) === 0 ? 0 : n, 0);  // a value that rounds to zero never shows as "-0"
}

/** Milliseconds of a service date text, or NaN when it does not read. */
export function timeValue(text: string | null | undefined): number {
  const d = parseDate(text);
  return d ? d.getTime() : NaN;
}

/** The date of an instant in milliseconds. */
export function formatTimeValue(ms: number): string {
  return Number.isFinite(ms) ? formatDate(new Date(ms).toISOString()) : "—";
}

/** (second − first) in days; null when either text is missing or unreadable. */
export function daysBetween(first: string | null | undefined, second: string | null | undefined): number | null {
  const a = timeValue(first);
  const b = timeValue(second);
  return Number.isNaN(a) || Number.isNaN(b) ? null : (b - a) / DAY_MS;
}

/** "—" when missing, else the currency code, a blank and the amount with no decimals. */
export function formatMoney(n: number | null | undefined, currency?: string | null): string {
  const amount = formatAmount(n);
  if (amount === "—" || !currency) return amount;
  return `${currency} ${amount}`;
}
