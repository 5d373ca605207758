import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { useActions, useApp } from "../src/state/AppContext";
import { AppRoutes } from "../src/app/routes";
import { scenarioContextCache } from "../src/shared/scenario/scenarioHooks";
import { installBridge, removeBridge } from "./mockBridge";

const dataset = (id: number) => ({
  id, kind: "original", name: `Dataset ${id}`, sourceKind: "xer", fileName: `d${id}.xer`, importedAt: "2026-03-05 10:11:12",
  p6Version: null, payloadBytes: 1000, sourceKey: null,
  projects: [{ projectId: 10, shortName: `P${id}`, name: `Project ${id}`, activityCount: 3, dataDate: null }],
});

const context = (a: Record<string, unknown>) => ({
  dataDate: a.datasetId === 2 ? "2024-05-01T06:00:00" : "2024-03-04T07:30:00", baseFinish: null, p6Finish: null, activities: [],
  relationships: [], calendars: [], wbs: [], codeTypes: [], resources: [{ id: 7, code: "CR1", name: "Crane", activities: 2 }],
  costs: { currency: null, remaining: null, labourRemaining: null },
});

const result = {
  baseFinish: "2024-03-20T17:00:00", scenarioFinish: "2024-03-08T02:06:00", finishDeltaDays: -12.6, p6Finish: null, engineMatchesP6: true,
  criticalCount: 1, baseCriticalCount: 1, milestones: [], outcomes: [], changes: [], activitiesMoved: 0, elapsedMs: 1,
};

const reply = (config: Record<string, unknown>) => ({
  windowStart: `${config.windowStart}`, windowEnd: config.windowEnd ?? null, windowHours: config.windowEnd ? 96 : null,
  currentFinish: "2024-03-20T17:00:00", currentHours: 393.5, planFinish: "2024-03-08T02:06:00", planHours: 90.6,
  overrunHours: config.windowEnd ? -5.4 : null, downtimeCost: 0, overrunCost: 0, shiftLabel: "2 × 12 h shifts, 7 days (round the clock)",
  levelling: config.criticalResource ? "CR1 Crane limited to 1 per day: 2 activities moved" : null,
  risked: config.iterations
    ? {
        iterations: config.iterations, p10: "2024-03-06T10:00:00", p50: "2024-03-07T10:00:00", p80: "2024-03-08T10:00:00", p90: "2024-03-09T10:00:00",
        p50Hours: 74, p80Hours: 98.6, onTimePct: null, expectedOverrunHours: 0, expectedLoss: 0, p80Loss: 0, emergentActivities: 2, converged: false,
        percentiles: Array.from({ length: 101 }, (_, i) => `2024-03-0${5 + Math.floor(i / 34)}T10:00:00`),
      }
    : null,
  shifts: [
    { start: "2024-03-04T07:30:00", working: 2, critical: 1, finishing: 0, milestones: ["M1 Start"] },
    { start: "2024-03-04T19:30:00", working: 1, critical: 0, finishing: 1, milestones: [] },
  ],
  phases: [{ wbs: "Area 1", start: "2024-03-04T07:30:00", finish: "2024-03-08T02:06:00", hours: 90.6, activities: 3, critical: 1 }],
  milestones: [{ code: "M1", name: "Start", date: "2024-03-04T07:30:00", hoursFromStart: 0, p80: null }],
  edits: [{ id: "e1", enabled: true, event: null, op: "calendarWeek", calendarId: 1, week: [], hoursPerDay: 12 }],
  result, warnings: ["Shift table limited to the first 240 shifts (120 days)"], elapsedMs: 40, runId: 3,
});

let actions: ReturnType<typeof useActions> | null = null;
function Probe() {
  actions = useActions();
  const app = useApp();
  return <span data-testid="notice">{app.notice ? `${app.notice.kind}: ${app.notice.text}` : ""}</span>;
}

function renderPage() {
  return render(
    <MemoryRouter initialEntries={["/turnaround-simulator"]}>
      <AppProvider>
        <Probe />
        <AppRoutes />
      </AppProvider>
    </MemoryRouter>,
  );
}

const runs = (bridge: ReturnType<typeof installBridge>) => bridge.calls.filter((c) => c.cmd === "turnaround_run").map((c) => c.args.config as Record<string, unknown>);
const cardSub = (label: string) => within(screen.getByTestId("turnaround-cards")).getByText(label).closest(".stat-card")!.querySelector(".stat-sub")!.textContent;
// The form is ready once the project's data date has become the window's start: typing before that
// would be undone when the page starts the window from the newly loaded project.
const formReady = async () => {
  await screen.findByText("Simulate the outage");
  await waitFor(() => expect((screen.getByLabelText("Breaker-in / start") as HTMLInputElement).value).not.toBe(""));
};
const simulate = async () => {
  const button = await screen.findByRole("button", { name: "Simulate outage" });
  await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
  fireEvent.click(button);
};

beforeEach(() => {
  localStorage.clear();
  scenarioContextCache.clear();
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the turnaround simulator page", () => {
  it("simulates with the defaults and shows the cards, the finish curve, the tabs and the warnings", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset(1)], scenario_context: context, turnaround_run: (a) => reply(a.config as Record<string, unknown>) });
    renderPage();
    await formReady();
    fireEvent.change(screen.getByLabelText("Breaker-out / handover"), { target: { value: "2024-03-08T07:30" } });
    await simulate();
    await screen.findByText("Chance of finishing by");
    expect(runs(bridge)).toEqual([
      {
        windowStart: "2024-03-04T07:30:00", windowEnd: "2024-03-08T07:30:00", shift: "24x7", scenarioId: null, productionLossPerHour: 0,
        iterations: 1000, emergent: { scope: { kind: "all" }, probabilityPct: 20, minPct: 10, mlPct: 30, maxPct: 80 }, uncertainty: [-10, 0, 20],
        criticalResource: null,
      },
    ]);
    expect(cardSub("Plan with this setup")).toBe("2 × 12 h shifts, 7 days (round the clock) · 5 h spare");
    expect(cardSub("P80 with emergent work")).toBe("P50 74 h");
    expect(screen.getByText("1,000 iterations · 2 activities may find extra work · not converged — run more iterations")).toBeTruthy();
    const curve = screen.getByTestId("finish-curve");
    expect(within(curve).getByText("Breaker-out")).toBeTruthy();
    expect(within(curve).getByText("Plan")).toBeTruthy();
    expect(screen.getByText("⚠ Shift table limited to the first 240 shifts (120 days)")).toBeTruthy();
    // The shift table first, then the phases and the milestones.
    const shiftRows = within(screen.getByTestId("shift-table")).getAllByRole("row");
    expect(shiftRows[1].textContent).toContain("M1 Start");
    expect(shiftRows[2].textContent).toContain("12");
    fireEvent.click(screen.getByRole("tab", { name: "Areas / phases (1)" }));
    expect(within(screen.getByTestId("phase-table")).getByText("Area 1")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Milestones (1)" }));
    expect(within(screen.getByTestId("milestone-table")).getByText("M1")).toBeTruthy();
    expect((screen.getByLabelText("Scenario name") as HTMLInputElement).value).toBe("Turnaround · 2 × 12 h shifts, 7 days (round the clock)");
  });

  it("sends iterations 0 with both risk switches off and says the risk was not simulated", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset(1)], scenario_context: context, turnaround_run: (a) => reply(a.config as Record<string, unknown>) });
    renderPage();
    await formReady();
    fireEvent.click(screen.getByLabelText("Inspections may find extra work"));
    fireEvent.click(screen.getByLabelText("Duration uncertainty on all work (min / ML / max %)"));
    await simulate();
    await screen.findByText("P80 with emergent work");
    expect(runs(bridge)[0]).toMatchObject({ iterations: 0, emergent: null, uncertainty: null, windowEnd: null });
    expect(cardSub("P80 with emergent work")).toBe("risk not simulated");
    expect(cardSub("Outage window")).toBe("set a breaker-out time");
    expect(screen.queryByText("Chance of finishing by")).toBeNull();
  });

  it("refuses a critical resource limit of 0 without sending, and keeps the reply after a failed request", async () => {
    let fail = false;
    const bridge = installBridge({
      list_datasets: () => [dataset(1)],
      scenario_context: context,
      scenario_save: () => ({ id: 5, version: 1 }),
      turnaround_run: (a) => {
        if (fail) throw "invalid turnaround settings: invalid type: null, expected f64";
        return reply(a.config as Record<string, unknown>);
      },
    });
    renderPage();
    await formReady();
    await simulate();
    await screen.findByText("Chance of finishing by");
    fireEvent.click(screen.getByLabelText("Limit a resource and re-sequence"));
    fireEvent.change(screen.getByLabelText("Critical resource"), { target: { value: "7" } });
    fireEvent.change(screen.getByLabelText("Limit per day"), { target: { value: "0" } });
    await simulate();
    expect((await screen.findByRole("alert")).textContent).toBe("Critical resource: choose a resource and a limit per day.");
    expect(runs(bridge)).toHaveLength(1);

    fireEvent.change(screen.getByLabelText("Limit per day"), { target: { value: "1" } });
    fail = true;
    await simulate();
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("invalid turnaround settings: invalid type: null, expected f64"));
    expect(runs(bridge)[1].criticalResource).toEqual({ resourceId: 7, limitPerDay: 1 });
    expect(screen.getByText("Chance of finishing by")).toBeTruthy();
    expect(screen.queryByTestId("levelling")).toBeNull();

    // Once it answers, the levelling shows in its own panel and the saved scenario names it.
    fail = false;
    await simulate();
    expect((await screen.findByTestId("levelling")).textContent).toBe("CR1 Crane limited to 1 per day: 2 activities moved");
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Save as scenario" }));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toBe('success: Saved scenario "Turnaround · 2 × 12 h shifts, 7 days (round the clock)" with 1 change(s).'));
    expect(bridge.calls.find((c) => c.cmd === "scenario_save")?.args).toMatchObject({
      datasetId: 1, projectId: 10, kind: "what-if", description: "Turnaround plan: 2 × 12 h shifts, 7 days (round the clock); CR1 Crane limited to 1 per day: 2 activities moved",
    });
  });

  it("plans on a chosen base scenario and saves the plan on top of that scenario's edits", async () => {
    const row = { id: 4, name: "Late crane", description: null, kind: "what-if", datasetId: 1, projectId: 10, baseName: null, sameBase: true, version: 2, updatedAt: "", lastSummary: null };
    const own = { id: "b1", enabled: true, event: null, op: "duration", activity: "A1", mode: "delta", value: 3 };
    const bridge = installBridge({
      list_datasets: () => [dataset(1)],
      scenario_context: context,
      scenario_list: () => [row, { ...row, id: 6, name: "Old import", sameBase: false }, { ...row, id: 8, name: "Claim", kind: "delay" }],
      scenario_get: () => ({ id: 4, payload: { edits: [own] } }),
      scenario_save: () => ({ id: 9, version: 1 }),
      turnaround_run: (a) => reply(a.config as Record<string, unknown>),
    });
    renderPage();
    await formReady();
    const base = screen.getByLabelText(/On scenario/) as HTMLSelectElement;
    await waitFor(() => expect([...base.options].map((o) => o.textContent)).toEqual(["Current schedule", "On scenario: Late crane (v2)"]));
    fireEvent.change(base, { target: { value: "4" } });
    await simulate();
    await screen.findByText("Chance of finishing by");
    expect(runs(bridge)[0].scenarioId).toBe(4);
    // Choosing another base afterwards does not change what the shown plan was made on.
    fireEvent.change(base, { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Save as scenario" }));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toContain("with 1 change(s)."));
    const saved = bridge.calls.find((c) => c.cmd === "scenario_save")!.args;
    expect((saved.edits as { id: string }[]).map((e) => e.id)).toEqual(["b1", "e1"]);
  });

  it("plans on the current schedule again after moving to a project whose list lacks the chosen base scenario", async () => {
    const row = { id: 4, name: "Late crane", description: null, kind: "what-if", datasetId: 1, projectId: 10, baseName: null, sameBase: true, version: 2, updatedAt: "", lastSummary: null };
    const bridge = installBridge({
      list_datasets: () => [dataset(1), dataset(2)],
      scenario_context: context,
      // the scenario belongs to dataset 1; on dataset 2 it is listed as made on another version
      scenario_list: (a) => [{ ...row, sameBase: a.datasetId === 1 }],
      turnaround_run: (a) => reply(a.config as Record<string, unknown>),
    });
    renderPage();
    await screen.findByText("Simulate the outage");
    act(() => actions!.setSelection({ datasetId: 1, projectId: 10 }));
    const base = () => screen.getByLabelText(/On scenario/) as HTMLSelectElement;
    await waitFor(() => expect(base().options).toHaveLength(2));
    fireEvent.change(base(), { target: { value: "4" } });
    act(() => actions!.setSelection({ datasetId: 2, projectId: 10 }));
    await waitFor(() => expect((screen.getByLabelText("Breaker-in / start") as HTMLInputElement).value).toBe("2024-05-01T06:00"));
    await waitFor(() => expect(base().options).toHaveLength(1));
    expect(base().value).toBe("");
    await simulate();
    await screen.findByText("Chance of finishing by");
    expect(runs(bridge).map((c) => c.scenarioId)).toEqual([null]);
  });

  it("shows a busy shift's first three milestones on its line and lists them all on asking", async () => {
    const busy = ["M1 Start", "M2 Boiler open", "M3 Drum inspected", "M4 Drum closed", "M5 Hand-back"];
    installBridge({
      list_datasets: () => [dataset(1)],
      scenario_context: context,
      turnaround_run: (a) => {
        const r = reply(a.config as Record<string, unknown>);
        return { ...r, shifts: [{ ...r.shifts[0], milestones: busy }, r.shifts[1]] };
      },
    });
    renderPage();
    await formReady();
    await simulate();
    const table = await screen.findByTestId("shift-table");
    const first = within(table).getAllByRole("row")[1];
    expect(first.querySelector(".ta-milestone-list")!.textContent).toBe("M1 Start, M2 Boiler open, M3 Drum inspected");
    expect(first.querySelector(".ta-milestone-list")!.getAttribute("title")).toBe(busy.join(", "));
    expect(within(table).getAllByRole("button")).toHaveLength(1);
    expect(screen.queryByTestId("shift-milestones")).toBeNull();
    fireEvent.click(within(first).getByRole("button", { name: "2 more" }));
    const listed = screen.getByTestId("shift-milestones");
    expect(within(listed).getAllByRole("listitem").map((li) => li.textContent)).toEqual(busy);
    expect(listed.textContent).toContain("Milestones finishing in the shift from 04-Mar-24 07:30 (5)");
    fireEvent.click(within(listed).getByRole("button", { name: "Close" }));
    expect(screen.queryByTestId("shift-milestones")).toBeNull();
  });

  it("starts the window again from the new data date and clears the reply when another project is chosen", async () => {
    installBridge({ list_datasets: () => [dataset(1), dataset(2)], scenario_context: context, turnaround_run: (a) => reply(a.config as Record<string, unknown>) });
    renderPage();
    await screen.findByText("Simulate the outage");
    act(() => actions!.setSelection({ datasetId: 1, projectId: 10 }));
    await waitFor(() => expect((screen.getByLabelText("Breaker-in / start") as HTMLInputElement).value).toBe("2024-03-04T07:30"));
    fireEvent.change(screen.getByLabelText("Breaker-out / handover"), { target: { value: "2024-03-08T07:30" } });
    fireEvent.change(screen.getByLabelText("Shift pattern"), { target: { value: "10x6" } });
    await simulate();
    await screen.findByText("Chance of finishing by");
    act(() => actions!.setSelection({ datasetId: 2, projectId: 10 }));
    await waitFor(() => expect((screen.getByLabelText("Breaker-in / start") as HTMLInputElement).value).toBe("2024-05-01T06:00"));
    expect((screen.getByLabelText("Breaker-out / handover") as HTMLInputElement).value).toBe("");
    expect((screen.getByLabelText("Shift pattern") as HTMLSelectElement).value).toBe("10x6");
    expect(screen.getByText("Simulate the outage")).toBeTruthy();
  });
});
