import { describe, expect, it } from "vitest";
import { COMPARISON_COUNT_ROWS, comparisonCsvRows, kindLabel, scenarioComparisonLink } from "../src/pages/scenario-manager/scenarioManagerModel";
import type { ScenarioCompareReply } from "../src/engine/scenarioTypes";

const scenario = (id: number, name: string, deltaDays: number | null) => ({
  id, name, finish: "2024-06-03T17:00:00", deltaDays, critical: 12, enteredCritical: 3, leftCritical: 1, finishLater: 8,
  finishEarlier: 2, milestonesSlipped: 1, added: 0, deleted: 4, applied: 5, failed: 1,
});

const reply: ScenarioCompareReply = {
  baseFinish: "2024-05-31T17:00:00",
  baseCritical: 10,
  p6Finish: null,
  scenarios: [scenario(7, "Late steel", 3), scenario(9, "Night shift", null)],
  milestones: [{ code: "M1", name: "Roof on", base: "2024-04-01T17:00:00", scenarios: { "7": { date: "2024-04-04T17:00:00", deltaDays: 3 } } }],
};

describe("the scenario manager", () => {
  it("names each kind, what-if by default", () => {
    expect(["delay", "calendar", "what-if", "other"].map(kindLabel)).toEqual(["Delay analysis", "Calendar", "What-if", "What-if"]);
  });

  it("writes the comparison's CSV: a column per scenario, a milestone none of them dated left empty", () => {
    expect(comparisonCsvRows(reply)).toEqual([
      ["Metric", "Base (engine)", "Late steel", "Night shift"],
      ["Finish", "2024-05-31T17:00:00", "2024-06-03T17:00:00", "2024-06-03T17:00:00"],
      ["Finish change (days)", 0, 3, null],
      ["Critical activities", 10, 12, 12],
      ["M1 Roof on", "2024-04-01T17:00:00", "2024-04-04T17:00:00", null],
    ]);
  });

  it("shows the counts as pairs and opens a comparison against the engine's base", () => {
    expect(COMPARISON_COUNT_ROWS.map(([label, text]) => [label, text(reply.scenarios[0])])).toEqual([
      ["Entered / left critical", "3 / 1"],
      ["Activities finishing later / earlier", "8 / 2"],
      ["Milestones slipped", "1"],
      ["Activities added / removed", "0 / 4"],
      ["Changes applied / failed", "5 / 1"],
    ]);
    expect(scenarioComparisonLink({ id: 7, datasetId: 2, projectId: 30 })).toEqual({
      handOff: { compareRef: "eng:2:30" },
      params: { b: "sc:7" },
    });
  });
});
