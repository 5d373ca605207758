// The productivity simulator's logic: factors, their validity and effect text, the totals and the CSV.
import type { CsvCell } from "../../components";
import { randomId, scopeProblem } from "../../shared/scenario/scenarioModel";
import type { InsightRow, ProductivityFactor, ProductivityReply } from "../../engine/productivityTypes";
export type { InsightRow, Observed, ProductivityFactor, ProductivityGroup, ProductivityReply } from "../../engine/productivityTypes";

export const newFactor = (): ProductivityFactor => ({ id: randomId(), label: "All open work", enabled: true, scope: { kind: "all" }, factorPct: 90 });

/** A factor from an observed group: its label and scope at the observed rate, rounded to a whole percent. */
export const factorFromInsight = (row: InsightRow): ProductivityFactor => ({
  id: randomId(),
  label: row.label,
  enabled: true,
  scope: row.scope,
  factorPct: Math.round(row.observed.factorPct),
});

export const factorValid = (f: ProductivityFactor) => !f.enabled || (scopeProblem(f.scope) === null && f.factorPct > 0);
export const allValid = (factors: ProductivityFactor[]) => factors.every(factorValid);

/** "as planned", or the change of duration the factor implies ("+18% duration", "−20% duration"). */
export function effectText(pct: number): string {
  if (pct === 100) return "as planned";
  if (!(pct > 0)) return "";
  const change = Math.abs(100 / pct - 1) * 100;
  return `${pct < 100 ? "+" : "\u2212"}${change.toFixed(0)}% duration`;
}

export const scenarioDescription = (factors: ProductivityFactor[]) =>
  factors
    .filter((f) => f.enabled)
    .map((f) => `${f.label}: ${f.factorPct}%`)
    .join("; ");

export const remainingDays = (reply: ProductivityReply) => ({
  before: reply.groups.reduce((s, g) => s + g.remainingDaysBefore, 0),
  after: reply.groups.reduce((s, g) => s + g.remainingDaysAfter, 0),
});

export function productivityCsv(reply: ProductivityReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Group", "Productivity %", "Activities", "Remaining days before", "after", "Labour cost before", "after", "Observed %", "Completed activities"],
  ];
  for (const g of reply.groups)
    rows.push([
      g.label,
      g.factorPct,
      g.activities,
      g.remainingDaysBefore,
      g.remainingDaysAfter,
      g.labourCostBefore,
      g.labourCostAfter,
      g.observed?.factorPct ?? null,
      g.observed?.completed ?? null,
    ]);
  rows.push(["Project finish", null, null, reply.result.baseFinish, reply.result.scenarioFinish, null, null, null, null]);
  for (const m of reply.result.milestones)
    rows.push([`${m.code} ${m.name}`, null, null, m.base, m.scenario, null, null, null, null]);
  return rows;
}
