import { describe, expect, it } from "vitest";
import { chartScale, gridValues, niceTicks, stepDecimals } from "../src/components/valueChart";
import { curveGeometry } from "../src/shared/planner/compressionModel";
import { activityKindText, durationTypeText, percentCompleteTypeText, statusText } from "../src/pages/schedule-explorer/p6Words";

describe("chart ticks", () => {
  it.each([
    [0, 100, [0, 25, 50, 75, 100]],
    [0, 97.3, [0, 25, 50, 75, 100]],
    [0, 1, [0, 0.25, 0.5, 0.75, 1]],
    [0, 1234, [0, 500, 1000, 1500]],
    [-300, 1200, [-500, 0, 500, 1000, 1500]],
    [0, 0.004, [0, 0.001, 0.002, 0.003, 0.004]],
  ])("%d to %d ticks %j", (lo, hi, ticks) => {
    expect(niceTicks(lo, hi)).toEqual(ticks);
  });

  it("ticks the chart's whole range on round values, with the data inside", () => {
    const s = chartScale(780, 230, [{ name: "a", color: "red", pts: [[0, 26.3], [1, 100]] }])!;
    expect(gridValues(s)).toEqual([0, 25, 50, 75, 100]);
    expect([s.y0, s.y1]).toEqual([0, 100]);
  });

  it("labels with the digits that tell the values apart", () => {
    expect([stepDecimals(500), stepDecimals(2.5), stepDecimals(0.25), stepDecimals(0.001)]).toEqual([0, 1, 2, 3]);
    const g = curveGeometry([
      { daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 },
      { daysSaved: 2, directCost: 0.8, netCost: 0.8, indirectSaving: 0 },
    ])!;
    const labels = g.grid.map((v) => v.toFixed(g.decimals));
    expect(new Set(labels).size).toBe(labels.length);
  });
});

describe("P6 codes in words", () => {
  it.each([
    [durationTypeText("DT_FixedDUR2"), "Fixed Duration and Units/Time"],
    [durationTypeText("DT_FixedQty"), "Fixed Units"],
    [percentCompleteTypeText("CP_Drtn"), "Duration"],
    [statusText("InProgress"), "In progress"],
    [activityKindText("LevelOfEffort"), "Level of Effort"],
    [durationTypeText("DT_Something"), "DT_Something"],
    [statusText(null), null],
  ])("%s", (got, want) => {
    expect(got).toBe(want);
  });
});
