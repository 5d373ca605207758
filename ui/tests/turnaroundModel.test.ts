import { describe, expect, it } from "vitest";
import {
  buildConfig,
  csvFileName,
  curveEyebrow,
  curveMarkers,
  curveXLabel,
  defaultSettings,
  finishCurve,
  hoursText,
  kpiCards,
  scenarioDescription,
  scenarioName,
  shiftMilestones,
  shiftTable,
  turnaroundCsvRows,
  turnaroundTabs,
  windowDateTime,
} from "../src/pages/turnaround-simulator/turnaroundModel";
import type { TurnaroundReply, TurnaroundRisk, TurnaroundSettings } from "../src/pages/turnaround-simulator/turnaroundModel";
import type { ScenarioContext, ScenarioResult } from "../src/engine/scenarioTypes";

const context = { dataDate: "2024-03-04T07:30:00" } as ScenarioContext;
const settings = (over: (s: TurnaroundSettings) => void = () => {}): TurnaroundSettings => {
  const s = defaultSettings(context);
  over(s);
  return s;
};

const risk = (over: Partial<TurnaroundRisk> = {}): TurnaroundRisk => ({
  iterations: 1000, p10: "2024-03-06T10:00:00", p50: "2024-03-07T10:00:00", p80: "2024-03-08T10:00:00", p90: "2024-03-09T10:00:00",
  p50Hours: 74.4, p80Hours: 98.6, onTimePct: 62.4, expectedOverrunHours: 3, expectedLoss: 4500.4, p80Loss: 9000,
  percentiles: Array.from({ length: 101 }, (_, i) => `2024-03-05T${String(Math.floor(i / 5)).padStart(2, "0")}:${String((i % 5) * 10).padStart(2, "0")}:00`),
  emergentActivities: 12, converged: true, ...over,
});

const reply = (over: Partial<TurnaroundReply> = {}): TurnaroundReply => ({
  windowStart: "2024-03-04T07:30:00", windowEnd: "2024-03-08T07:30:00", windowHours: 96, currentFinish: "2024-03-20T17:00:00",
  currentHours: 393.5, planFinish: "2024-03-08T02:06:00", planHours: 90.6, overrunHours: -5.4, downtimeCost: 0, overrunCost: 0,
  shiftLabel: "2 × 12 h shifts, 7 days (round the clock)", levelling: null, risked: risk(),
  shifts: [
    { start: "2024-03-04T07:30:00", working: 3, critical: 1, finishing: 0, milestones: [] },
    { start: "2024-03-04T19:30:00", working: 6, critical: 0, finishing: 2, milestones: ["M1 Start", "M2 Mid"] },
  ],
  phases: [{ wbs: "Area 1", start: "2024-03-04T07:30:00", finish: null, hours: 40.25, activities: 5, critical: 2 }],
  milestones: [{ code: "M1", name: "Start", date: "2024-03-04T07:30:00", hoursFromStart: 0, p80: null }],
  edits: [], result: {} as ScenarioResult, warnings: [], elapsedMs: 12, runId: 4, ...over,
});

const card = (r: TurnaroundReply, label: string) => kpiCards(r).find((c) => c.label === label)!;

describe("turnaround page: what it sends", () => {
  it("sends the defaults: the window from the data date, 24x7, emergent work and uncertainty with 1000 iterations", () => {
    expect(buildConfig(settings())).toEqual({
      config: {
        windowStart: "2024-03-04T07:30:00", windowEnd: null, shift: "24x7", scenarioId: null, productionLossPerHour: 0, iterations: 1000,
        emergent: { scope: { kind: "all" }, probabilityPct: 20, minPct: 10, mlPct: 30, maxPct: 80 },
        uncertainty: [-10, 0, 20], criticalResource: null,
      },
    });
    expect(defaultSettings({ dataDate: null } as ScenarioContext).windowStart).toBe("");
  });

  it("sends iterations 0 and neither risk part when both risk switches are off", () => {
    const out = buildConfig(settings((s) => { s.emergent.on = false; s.uncertainty.on = false; s.iterations = 5000; }));
    expect(out).toMatchObject({ config: { iterations: 0, emergent: null, uncertainty: null } });
    const one = buildConfig(settings((s) => { s.emergent.on = false; s.iterations = 500; }));
    expect(one).toMatchObject({ config: { iterations: 500, emergent: null, uncertainty: [-10, 0, 20] } });
  });

  it.each([
    ["", null],
    ["2024-03-04T07:30", "2024-03-04T07:30:00"],
    ["2024-03-04T07:30:15", "2024-03-04T07:30:15"],
    ["2024-03-04", "2024-03-04"],
    ["soon", "soon"],
  ])("sends the window text %j as %j", (text, sent) => {
    expect(windowDateTime(text)).toBe(sent);
  });

  it("reads the lost production as a number, 0 when empty or not a number", () => {
    for (const [text, n] of [["", 0], ["abc", 0], [" 1500.5 ", 1500.5], ["-3", -3]] as const)
      expect(buildConfig(settings((s) => { s.productionLossPerHour = text; }))).toMatchObject({ config: { productionLossPerHour: n } });
  });

  it.each([
    ["no resource", null, "8"],
    ["an empty limit", 7, ""],
    ["a limit of 0", 7, "0"],
    ["a negative limit", 7, "-2"],
    ["a limit that is not a number", 7, "lots"],
  ])("refuses a critical resource with %s", (_, resourceId, limit) => {
    const out = buildConfig(settings((s) => { s.critical = { on: true, resourceId, limitPerDay: limit }; }));
    expect(out).toEqual({ problem: "Critical resource: choose a resource and a limit per day." });
  });

  it("sends a critical resource with its limit, and none when the tick is off", () => {
    expect(buildConfig(settings((s) => { s.critical = { on: true, resourceId: 7, limitPerDay: "2.5" }; }))).toMatchObject({
      config: { criticalResource: { resourceId: 7, limitPerDay: 2.5 } },
    });
    expect(buildConfig(settings((s) => { s.critical = { on: false, resourceId: 7, limitPerDay: "0" }; }))).toMatchObject({
      config: { criticalResource: null },
    });
  });

  it("checks the emergent scope first, then the critical resource, then the typed numbers", () => {
    const both = settings((s) => {
      s.emergent.scope = { kind: "wbs", wbsId: null };
      s.critical = { on: true, resourceId: null, limitPerDay: "" };
    });
    expect(buildConfig(both)).toEqual({ problem: "Emergent work: Pick a WBS element" });
    both.emergent.scope = { kind: "wbs", wbsId: 3 };
    expect(buildConfig(both)).toEqual({ problem: "Critical resource: choose a resource and a limit per day." });
    expect(buildConfig(settings((s) => { s.emergent.maxPct = ""; }))).toEqual({ problem: "Emergent work: enter a number for the chance and for each size." });
    expect(buildConfig(settings((s) => { s.uncertainty.pct[1] = "x"; }))).toEqual({ problem: "Duration uncertainty: enter a number for min, ML and max." });
    // Switched off, an unfinished scope or blank number does not stop the request.
    expect(buildConfig(settings((s) => { s.emergent = { ...s.emergent, on: false, scope: { kind: "wbs" }, maxPct: "" }; }))).toHaveProperty("config");
  });
});

describe("turnaround page: the cards", () => {
  it("reads an overrun of −5.4 hours as 5 hours spare, good; an overrun above 0 as hours over, bad", () => {
    expect(card(reply(), "Plan with this setup")).toEqual({
      label: "Plan with this setup", value: "91 h", sub: "2 × 12 h shifts, 7 days (round the clock) · 5 h spare", tone: "ok",
    });
    expect(card(reply({ overrunHours: 3.6 }), "Plan with this setup")).toMatchObject({ sub: expect.stringMatching(/ · 4 h over$/), tone: "bad" });
    expect(card(reply({ overrunHours: 0 }), "Plan with this setup")).toMatchObject({ sub: expect.stringMatching(/ · 0 h spare$/), tone: "ok" });
  });

  it("asks for a breaker-out time when the window has no end", () => {
    const open = reply({ windowEnd: null, windowHours: null, overrunHours: null, risked: risk({ onTimePct: null }) });
    expect(card(open, "Outage window")).toEqual({ label: "Outage window", value: "—", sub: "set a breaker-out time" });
    expect(card(open, "Plan with this setup")).toMatchObject({ sub: "2 × 12 h shifts, 7 days (round the clock)", tone: undefined });
    expect(card(open, "P80 with emergent work")).toMatchObject({ value: "99 h", sub: "P50 74 h", tone: undefined });
    expect(card(reply(), "Outage window").sub).toBe("04-Mar-24 07:30 → 08-Mar-24 07:30");
    expect(card(reply(), "Current schedule")).toEqual({ label: "Current schedule", value: "394 h", sub: "finish 20-Mar-24 17:00" });
  });

  it.each([
    [45, "bad"],
    [49.9, "bad"],
    [50, "warn"],
    [79.9, "warn"],
    [80, "ok"],
    [100, "ok"],
  ])("tones an on-time chance of %d%% as %s", (pct, tone) => {
    expect(card(reply({ risked: risk({ onTimePct: pct }) }), "P80 with emergent work").tone).toBe(tone);
  });

  it("says the risk was not simulated, or that the simulation failed with its cause", () => {
    expect(card(reply({ risked: risk() }), "P80 with emergent work").sub).toBe("P50 74 h · 62% on time");
    expect(card(reply({ risked: null }), "P80 with emergent work")).toEqual({
      label: "P80 with emergent work", value: "—", sub: "risk not simulated", tone: undefined,
    });
    const failed = reply({ risked: null, warnings: ["Shift table limited", "Risk simulation failed: the network has a loop"] });
    expect(card(failed, "P80 with emergent work")).toMatchObject({ sub: "Risk simulation failed: the network has a loop", tone: "bad" });
  });

  it("prices the lost production with the simulated loss, or the plan's overrun cost without a simulation", () => {
    expect(card(reply(), "Lost production")).toEqual({ label: "Lost production", value: "—", sub: "enter a value per hour" });
    expect(card(reply({ downtimeCost: 12000.4 }), "Lost production")).toMatchObject({ value: "12,000", sub: "expected overrun loss 4,500 · P80 9,000" });
    expect(card(reply({ downtimeCost: 12000, overrunCost: 700, risked: null }), "Lost production").sub).toBe("expected overrun loss 700 · P80 —");
  });
});

describe("turnaround page: curve, tables and CSV", () => {
  it("draws the percentiles against their percent with the breaker-out and plan markers", () => {
    const curve = finishCurve(risk());
    expect(curve.name).toBe("Finish");
    expect(curve.pts).toHaveLength(101);
    expect(curve.pts[0]).toEqual([Date.UTC(2024, 2, 5, 0, 0), 0]);
    expect(curve.pts[100]).toEqual([Date.UTC(2024, 2, 5, 20, 0), 100]);
    expect(curveMarkers(reply()).map((m) => [m.label, m.x, m.color])).toEqual([
      ["Breaker-out", Date.UTC(2024, 2, 8, 7, 30), "var(--bad)"],
      ["Plan", Date.UTC(2024, 2, 8, 2, 6), "var(--muted)"],
    ]);
    expect(curveMarkers(reply({ windowEnd: null, planFinish: null }))).toEqual([]);
    expect(curveXLabel(Date.UTC(2024, 2, 8, 2, 6))).toBe("08-Mar-24 02:06");
  });

  it("names iterations and emergent activities above the curve, and asks for more when not converged", () => {
    expect(curveEyebrow(risk())).toBe("1,000 iterations · 12 activities may find extra work");
    expect(curveEyebrow(risk({ converged: false, iterations: 100 }))).toBe("100 iterations · 12 activities may find extra work · not converged — run more iterations");
  });

  it("numbers the shifts in 12-hour steps and scales the working bar to the busiest shift", () => {
    expect(shiftTable(reply().shifts).map((r) => [r.hour, r.share])).toEqual([[0, 0.5], [12, 1]]);
    expect(shiftTable([{ start: "x", working: 0, critical: 0, finishing: 0, milestones: [] }])[0].share).toBe(0);
    expect(turnaroundTabs(reply()).map((t) => t.label)).toEqual(["Shift by shift (2)", "Areas / phases (1)", "Milestones (1)", "Schedule impact"]);
    expect(hoursText(undefined)).toBe("—");
  });

  it("shows a shift's first three milestones and counts the others", () => {
    const names = ["M1 Start", "M2 Mid", "M3 Hand-over", "M4 Test", "M5 End"];
    expect(shiftMilestones([])).toEqual({ text: "", more: 0 });
    expect(shiftMilestones(names.slice(0, 3))).toEqual({ text: "M1 Start, M2 Mid, M3 Hand-over", more: 0 });
    expect(shiftMilestones(names)).toEqual({ text: "M1 Start, M2 Mid, M3 Hand-over", more: 2 });
  });

  it("names the scenario after the shift pattern and adds the levelling to its description", () => {
    expect(scenarioName(reply())).toBe("Turnaround · 2 × 12 h shifts, 7 days (round the clock)");
    expect(scenarioDescription(reply())).toBe("Turnaround plan: 2 × 12 h shifts, 7 days (round the clock)");
    expect(scenarioDescription(reply({ levelling: "CRANE limited to 1 per day: 3 activities moved" }))).toBe(
      "Turnaround plan: 2 × 12 h shifts, 7 days (round the clock); CRANE limited to 1 per day: 3 activities moved",
    );
  });

  it("writes the shifts, an empty row and the phases, values as received", () => {
    expect(csvFileName("TAKT")).toBe("turnaround-TAKT.csv");
    expect(turnaroundCsvRows(reply())).toEqual([
      ["Shift start", "Activities working", "Critical", "Finishing", "Milestones"],
      ["2024-03-04T07:30:00", 3, 1, 0, ""],
      ["2024-03-04T19:30:00", 6, 0, 2, "M1 Start | M2 Mid"],
      [],
      ["Phase (top WBS)", "Start", "Finish", "Hours", "Activities", "Critical"],
      ["Area 1", "2024-03-04T07:30:00", null, 40.25, 5, 2],
    ]);
  });
});
