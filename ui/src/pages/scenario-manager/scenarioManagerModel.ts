// The scenario manager's texts, its comparison's rows of counts, its comparison CSV and where a
// scenario's comparison opens.
import type { CsvCell } from "../../components/csv";
import type { SavedScenarioRow, ScenarioCompareReply } from "../../engine/scenarioTypes";

type ComparedScenario = ScenarioCompareReply["scenarios"][number];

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

/** The comparison's rows of counts below its finish and critical rows: a label and each scenario's text. */
export const COMPARISON_COUNT_ROWS: readonly [string, (s: ComparedScenario) => string][] = [
  ["Entered / left critical", (s) => `${s.enteredCritical} / ${s.leftCritical}`],
  ["Activities finishing later / earlier", (s) => `${s.finishLater} / ${s.finishEarlier}`],
  ["Milestones slipped", (s) => `${s.milestonesSlipped}`],
  ["Activities added / removed", (s) => `${s.added} / ${s.deleted}`],
  ["Changes applied / failed", (s) => `${s.applied} / ${s.failed}`],
];

/** Schedule Comparison of a scenario against the engine's run of its base schedule. */
export function scenarioComparisonLink(s: Pick<SavedScenarioRow, "id" | "datasetId" | "projectId">) {
  return { handOff: { compareRef: `eng:${s.datasetId}:${s.projectId}` }, params: { b: `sc:${s.id}` } };
}
