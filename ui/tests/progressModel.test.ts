import { describe, expect, it } from "vitest";
import { chartScale, gridValues } from "../src/components/valueChart";
import { formatAmount } from "../src/components/amounts";
import { completeTone, curveEyebrow, indexTone, productivityText, progressCsvRows, signedText, spiTone, unitOf } from "../src/pages/progress-forecasting/progressModel";
import type { ProgressPeriod, ProgressReply } from "../src/pages/progress-forecasting/progressModel";

const period = (over: Partial<ProgressPeriod> = {}): ProgressPeriod => ({
  label: "P1 · XER · 2024", dataDate: "2024-01-31T00:00:00", isCurrent: true, forecastFinish: "2024-02-16T00:00:00",
  finishVarianceDays: 1, pv: 40, ev: 20, ac: null, percentComplete: 10, percentPlanned: 20, spi: 0.5, cpi: null, spiT: 0.5,
  esForecast: "2024-03-06T00:00:00", forecastErrorDays: null, completed: 0, inProgress: 1, activities: 4, observedProductivityPct: null,
  ...over,
});

describe("progress forecasting page logic", () => {
  it("tones indices at 0.98 and 0.9, SPI(t) first", () => {
    expect(indexTone(0.975)).toBe("warn");
    expect(indexTone(0.98)).toBe("ok");
    expect(indexTone(0.89)).toBe("bad");
    expect(indexTone(null)).toBeUndefined();
    expect(spiTone(period({ spiT: null, spi: 1.2 }))).toBe("ok");
    expect(spiTone(period({ spiT: 0.95, spi: 1.2 }))).toBe("warn");
  });

  it("warns when complete trails planned by more than half a point", () => {
    expect(completeTone(period({ percentComplete: 49.6, percentPlanned: 50 }))).toBe("ok");
    expect(completeTone(period({ percentComplete: 49.4, percentPlanned: 50 }))).toBe("warn");
  });

  it("writes hours with their unit, productivity of 0 as a dash, and never -0", () => {
    expect(unitOf("hours")).toBe(" h");
    expect(unitOf("cost")).toBe("");
    expect(productivityText(0)).toBe("—");
    expect(productivityText(null)).toBe("—");
    expect(productivityText(80.4)).toBe("80%");
    expect(signedText(-0.2, 0)).toBe("0");
    expect(signedText(-20, 0)).toBe("-20");
    expect(signedText(1, 1)).toBe("+1.0");
    expect(formatAmount(-0.4)).toBe("0");
    expect(formatAmount(null)).toBe("—");
  });

  it("names the unmatched activities and writes both CSV tables", () => {
    const reply: ProgressReply = {
      measure: "hours", baselineLabel: "BL", baselineStart: null, baselineFinish: null, bac: 200, current: period(), sv: -20,
      cv: null, eacCpi: null, eacPlannedRate: null, etc: null, vac: null, tcpi: null, updates: [period()],
      months: ["2024-01-01", "2024-02-01"], baselineCurve: [24, 100], forecastCurve: [15, null], matched: 3, unmatchedCurrent: 1, notes: [],
    };
    expect(curveEyebrow(reply)).toBe("% of planned hours · 3 activities matched to the baseline, 1 not in it");
    const rows = progressCsvRows(reply);
    expect(rows[0][0]).toBe("Update");
    expect(rows[1][5]).toBe(20);
    expect(rows[2]).toEqual([]);
    expect(rows[3]).toEqual(["Month", "Baseline cumulative %", "Actual + forecast cumulative %"]);
    expect(rows[5]).toEqual(["2024-02-01", 100, null]);
  });

  it("widens a one-point x range and gives all-zero values the range 0 to 1", () => {
    const s = chartScale(780, 230, [{ name: "a", color: "red", pts: [[5, 0], [5, 0]] }]);
    expect(s).not.toBeNull();
    expect(s!.x1 - s!.x0).toBe(1);
    expect(s!.y1).toBe(1);
    expect(gridValues(s!)).toEqual([0, 0.25, 0.5, 0.75, 1]);
    expect(chartScale(780, 230, [])).toBeNull();
  });
});
