import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { useApp } from "../src/state/AppContext";
import { scenarioContextCache } from "../src/shared/scenario/scenarioHooks";
import { WEEK_PRESETS } from "../src/pages/calendar-simulator/calendarModel";
import { installBridge, removeBridge } from "./mockBridge";
import { renderApp } from "./renderApp";

const dataset = {
  id: 1, kind: "original", name: "Dataset 1", sourceKind: "xer", fileName: "d1.xer", importedAt: "2026-03-05 10:11:12",
  p6Version: null, payloadBytes: 1, sourceKey: null,
  projects: [{ projectId: 10, shortName: "P10", name: "Project 10", activityCount: 2, dataDate: null }],
};
const context = {
  dataDate: "2026-03-02T08:00:00", baseFinish: "2026-06-30T17:00:00", p6Finish: "2026-06-30T17:00:00",
  activities: [{ id: 1, code: "A1", name: "Dig", status: "TK_NotStart", remainingDays: 10, totalFloatDays: 0, critical: true }],
  relationships: [], wbs: [], codeTypes: [], resources: [],
  calendars: [
    { id: 1, name: "Standard", hoursPerDay: 8, activities: 2, week: WEEK_PRESETS[0].week(), upcomingExceptions: [] },
    { id: 2, name: "Spare", hoursPerDay: 8, activities: 0, week: WEEK_PRESETS[0].week(), upcomingExceptions: [] },
  ],
  costs: { currency: "USD", remaining: 1000, labourRemaining: 0 },
};
const result = {
  outcomes: [], engineMatchesP6: true, p6Finish: "2026-06-30T17:00:00", baseFinish: "2026-06-30T17:00:00", scenarioFinish: "2026-06-30T17:00:00",
  dataDate: "2026-03-02T08:00:00", finishDeltaDays: 0, baseCritical: 1, scenarioCritical: 1, editsApplied: 0, editsFailed: 0, elapsedMs: 1,
  milestones: [], diagnostics: [], comparison: { activities: [], changes: [], summary: { enteredCritical: 0, leftCritical: 0 } },
};
const compression = {
  baseFinish: "2026-06-30T17:00:00", target: "2026-06-20T17:00:00", achievedFinish: "2026-06-30T17:00:00", met: false, daysSaved: 0,
  directCost: 0, netCost: 0, indirectSaving: 0, costData: false, stopReason: "Nothing on the critical path can be shortened", warnings: ["1 protected activity"],
  evaluations: 1, elapsedMs: 2, edits: [], result, actions: [], steps: [], curve: [{ daysSaved: 0, directCost: 0, netCost: 0, indirectSaving: 0 }],
};
const plan = (rank: number, withinBudget: boolean | null) => ({
  id: `p${rank}`, rank, name: `Plan ${rank}`, description: `Plan ${rank} in words`, finish: "2026-06-18T17:00:00", daysRecovered: 12, met: true,
  cost: 100 * rank, costKnown: rank === 1, withinBudget, changes: 1, logicChanges: 0, notes: [`note ${rank}`], milestones: [],
  edits: [{ id: `e${rank}`, enabled: true, event: null, op: "duration", activity: "A1", mode: "delta", value: -2 }],
});

beforeEach(() => {
  localStorage.clear();
  scenarioContextCache.clear();
});
afterEach(() => {
  cleanup();
  removeBridge();
});
const configs = (bridge: ReturnType<typeof installBridge>, cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args.config as Record<string, unknown>);

describe("the schedule compression page", () => {
  it("sends the default goal, shows a run without steps, and refuses a request that allows nothing", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset], scenario_context: () => context, compression_run: () => compression });
    renderApp("/schedule-compression", null);
    await screen.findByText("Set a goal and press Compress");
    expect(screen.getByText("Remaining labour cost in this project: none (crash cost uses the per-day value)")).toBeTruthy();
    const compress = screen.getByRole("button", { name: "Compress" });
    await waitFor(() => expect((compress as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(compress);
    await screen.findByText("No compression steps were taken.");
    expect(configs(bridge, "compression_run")[0]).toMatchObject({ daysToSave: 10, target: null, maxCrashPct: 25, scenarioId: null, protectedScope: null });
    const net = screen.getByText("Net of indirect savings").closest(".stat-card")!;
    expect(net.querySelector(".stat-value")!.textContent).toBe("—");
    expect(net.querySelector(".stat-sub")!.textContent).toBe("set an indirect cost per day");
    expect(screen.getByText("⚠ 1 protected activity")).toBeTruthy();
    expect(screen.getByText(/^Stopped: Nothing on the critical path can be shortened\./)).toBeTruthy();
    // Nothing to save: both buttons of the save control are off.
    expect((screen.getByRole("button", { name: "Save as scenario" }) as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByLabelText("Allow crashing", { exact: false }));
    fireEvent.click(screen.getByLabelText("Allow fast-tracking", { exact: false }));
    fireEvent.click(compress);
    await screen.findByText("Allow crashing, fast-tracking or both.");
    expect(configs(bridge, "compression_run")).toHaveLength(1);
    // The earlier reply stays.
    expect(screen.getByText("No compression steps were taken.")).toBeTruthy();
  });
  it("drops a reply that arrives after the project changed", async () => {
    const pending: (() => void)[] = [];
    installBridge({
      list_datasets: () => [{ ...dataset, projects: [...dataset.projects, { ...dataset.projects[0], projectId: 11, shortName: "P11", name: "Project 11" }] }],
      scenario_context: () => context,
      compression_run: () => new Promise((resolve) => pending.push(() => resolve(compression))),
    });
    function Switch() {
      const app = useApp();
      return <button onClick={() => app.setSelection({ datasetId: 1, projectId: 11 })}>switch project</button>;
    }
    renderApp("/schedule-compression", <Switch />);
    const compress = await screen.findByRole("button", { name: "Compress" });
    await waitFor(() => expect((compress as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(compress);
    await screen.findByRole("button", { name: "Optimising…" });
    fireEvent.click(screen.getByText("switch project"));
    await waitFor(() => expect((screen.getByRole("button", { name: "Compress" }) as HTMLButtonElement).disabled).toBe(false));
    await act(async () => pending[0]());
    // The first project's answer is not shown as the second's.
    expect(screen.getByText("Set a goal and press Compress")).toBeTruthy();
    expect(screen.queryByText("No compression steps were taken.")).toBeNull();
  });
});

describe("the recovery plan page", () => {
  it("starts two weeks before the engine finish, ranks the plans and shows the one clicked", async () => {
    const bridge = installBridge({
      list_datasets: () => [dataset], scenario_context: () => context,
      recovery_run: () => ({ baseFinish: "2026-06-30T17:00:00", p6Finish: "2026-06-30T17:00:00", engineMatchesP6: true, target: "2026-06-16T17:00:00", daysNeeded: 14, elapsedMs: 1234, strategies: [plan(1, null), plan(2, false)] }),
    });
    renderApp("/recovery-plan", null);
    await screen.findByText("Set a target and generate recovery plans");
    await waitFor(() => expect((screen.getByLabelText("Finish by") as HTMLInputElement).value).toBe("2026-06-16"));
    fireEvent.click(screen.getByRole("button", { name: "Generate plans" }));
    await screen.findByText("Ranked recovery plans");
    expect(configs(bridge, "recovery_run")[0]).toMatchObject({ target: "2026-06-16T17:00:00", budget: null, productivityGainPct: 0, sixDay: true, tenHour: true });
    expect(screen.getByText("1.2 s")).toBeTruthy();
    const rows = within(screen.getByTestId("recovery-plans")).getAllByRole("row").slice(1);
    expect(rows.map((r) => r.querySelectorAll("td")[6].textContent)).toEqual(["—", "over"]);
    expect(rows[1].textContent).toContain("not estimated");
    expect(screen.getByText("#1 Plan 1")).toBeTruthy();
    expect((screen.getByLabelText("Scenario name") as HTMLInputElement).value).toBe("Recovery: Plan 1");
    fireEvent.click(rows[1]);
    await screen.findByText("#2 Plan 2");
    expect((screen.getByLabelText("Scenario name") as HTMLInputElement).value).toBe("Recovery: Plan 2");
    expect(screen.getByText("• note 2")).toBeTruthy();
  });
});

describe("the resource optimisation page", () => {
  const profile = {
    id: 5, code: "LAB", name: "Labour", kind: "RT_Labor", activities: 2, remainingUnits: 80, p6LimitPerDay: 8, limitPerDay: 8, peakPerDay: 16,
    peakDate: "2026-03-02", overloadedDays: 3, excessUnits: 24, demand: [40], capacity: [40],
  };
  const loading = { dataDate: "2026-03-02T08:00:00", finish: "2026-06-30T17:00:00", periods: ["2026-03-02"], resources: [profile] };

  it("drops a levelling that comes back after the project changed", async () => {
    const pending: (() => void)[] = [];
    installBridge({
      list_datasets: () => [{ ...dataset, projects: [...dataset.projects, { ...dataset.projects[0], projectId: 11, shortName: "P11", name: "Project 11" }] }],
      scenario_context: () => context,
      resource_loading: () => loading,
      resource_level: () =>
        new Promise((resolve) =>
          pending.push(() => resolve({ before: loading, after: loading, delays: [], unresolved: [], unresolvedCount: 0, iterations: 1, edits: [], result, elapsedMs: 1, warnings: [] })),
        ),
    });
    function Switch() {
      const app = useApp();
      return <button onClick={() => app.setSelection({ datasetId: 1, projectId: 11 })}>switch project</button>;
    }
    renderApp("/resource-optimization", <Switch />);
    const level = await screen.findByRole("button", { name: "Level resources" });
    await waitFor(() => expect((level as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(level);
    await screen.findByRole("button", { name: "Levelling…" });
    fireEvent.click(screen.getByText("switch project"));
    await screen.findByRole("button", { name: "Level resources" });
    await act(async () => pending[0]());
    // The first project's levelling is not offered for saving under the second.
    expect(screen.queryByRole("button", { name: "Save as scenario" })).toBeNull();
  });

  it("counts every unresolved resource-day on its card, not only the 50 listed", async () => {
    const unresolved = Array.from({ length: 50 }, (_, i) => `LAB over-allocated on day ${i + 1} — no activity can move`);
    installBridge({
      list_datasets: () => [dataset],
      scenario_context: () => context,
      resource_loading: () => loading,
      resource_level: () => ({ before: loading, after: loading, delays: [], unresolved, unresolvedCount: 1060, iterations: 3, edits: [], result, elapsedMs: 1, warnings: [] }),
    });
    renderApp("/resource-optimization", null);
    const level = await screen.findByRole("button", { name: "Level resources" });
    await waitFor(() => expect((level as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(level);
    const card = (await screen.findByText("Unresolved conflicts")).closest(".stat-card") as HTMLElement;
    expect(card.querySelector(".stat-value")?.textContent).toBe((1060).toLocaleString());
    expect(card.querySelector(".stat-sub")?.textContent).toBe(unresolved[0]);
  });
});

describe("the calendar simulator page", () => {
  it("replaces an earlier week of a calendar, lists a created copy as new and runs the changes", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset], scenario_context: () => context, scenario_run: () => result });
    renderApp("/calendar-simulator", null);
    const table = await screen.findByTestId("calendar-table");
    // Only calendars with activities are listed.
    expect(within(table).getAllByRole("row")).toHaveLength(2);
    fireEvent.click(await screen.findByRole("button", { name: "4 × 10" }));
    fireEvent.click(screen.getByRole("button", { name: "Apply work week" }));
    fireEvent.click(screen.getByRole("button", { name: "6 × 10" }));
    fireEvent.click(screen.getByRole("button", { name: "Apply work week" }));
    await screen.findByText("Changes (1)");
    expect(within(table).getByText("changed")).toBeTruthy();
    expect(within(table).getByText("Mo Tu We Th Fr Sa")).toBeTruthy();

    fireEvent.change(screen.getByLabelText("New calendar name"), { target: { value: " Night shift " } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await screen.findByText("Changes (2)");
    expect(within(table).getByText("new")).toBeTruthy();
    expect(screen.getByText("Work week — Night shift")).toBeTruthy();
    await waitFor(() => {
      const runs = bridge.calls.filter((c) => c.cmd === "scenario_run");
      const edits = runs[runs.length - 1]?.args.edits as { op: string; newCalendarId?: number; name?: string }[];
      expect(edits?.map((e) => e.op)).toEqual(["calendarWeek", "createCalendar"]);
      expect(edits[1]).toMatchObject({ newCalendarId: -1001, name: "Night shift" });
    });
    fireEvent.click(screen.getAllByRole("button", { name: "Add to scenario" })[1]);
    await screen.findByText("Choose a calendar.");
  });

  it("shows neither the last project's result nor its late reply after the project changed", async () => {
    const pending: ((reply: typeof result) => void)[] = [];
    const bridge = installBridge({
      list_datasets: () => [{ ...dataset, projects: [...dataset.projects, { ...dataset.projects[0], projectId: 11, shortName: "P11", name: "Project 11" }] }],
      scenario_context: () => context,
      scenario_run: () => new Promise((resolve) => pending.push(resolve)),
    });
    function Switch() {
      const app = useApp();
      return <button onClick={() => app.setSelection({ datasetId: 1, projectId: 11 })}>switch project</button>;
    }
    renderApp("/calendar-simulator", <Switch />);
    await waitFor(() => expect(pending).toHaveLength(1));
    await act(async () => pending[0]({ ...result, elapsedMs: 1111 }));
    await screen.findByText("recalculated in 1,111 ms");
    // A second run for the first project is still out when the project changes.
    fireEvent.click(await screen.findByRole("button", { name: "4 × 10" }));
    fireEvent.click(screen.getByRole("button", { name: "Apply work week" }));
    await waitFor(() => expect(pending).toHaveLength(2));
    fireEvent.click(screen.getByText("switch project"));
    expect(screen.queryByText("recalculated in 1,111 ms")).toBeNull();
    await act(async () => pending[1]({ ...result, elapsedMs: 2222 }));
    expect(screen.queryByText("recalculated in 2,222 ms")).toBeNull();
    // The new project's own run is the one shown.
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "scenario_run" && (c.args.projectId as number) === 11)).toHaveLength(1));
    await act(async () => pending[pending.length - 1]({ ...result, elapsedMs: 3333 }));
    await screen.findByText("recalculated in 3,333 ms");
  });
});
