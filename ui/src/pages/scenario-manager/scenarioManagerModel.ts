// The scenario manager's texts and its comparison CSV.
import type { CsvCell } from "../../components/csv";
import type { ScenarioCompareReply } from "../../engine/scenarioTypes";

export function kindLabel(kind: string): string {
  if (kind === "delay") return "Delay analysis";
  if (kind === "calendar") return "Calendar";
  return "What-if";
}

export function comparisonCsvRows(c: ScenarioCompareReply): CsvCell[][] {
  const rows: CsvCell[][] = [
    ["Metric", "Base (engine)", ...c.scenarios.map((s) => s.name)],
    ["Finish", c.baseFinish, ...c.scenarios.map((s) => s.finish)],
    ["Finish change (days)", 0, ...c.scenarios.map((s) => s.deltaDays)],
    ["Critical activities", c.baseCritical, ...c.scenarios.map((s) => s.critical)],
  ];
  for (const m of c.milestones) rows.push([`${m.code} ${m.name}`, m.base, ...c.scenarios.map((s) => m.scenarios[String(s.id)]?.date ?? null)]);
  return rows;
}
