// The risk pages rendered against a stand-in bridge: the register's editor, schedule risk's run choice and
// details, and cost risk's hints.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useLocation } from "react-router-dom";
import { useActions } from "../src/state/AppContext";
import { SimulationDetailTabs } from "../src/shared/simulation/SimulationDetailTabs";
import type { McResult } from "../src/shared/simulation/mcModel";
import { installBridge, removeBridge } from "./mockBridge";
import { renderApp } from "./renderApp";

let importStamp = 0;
const dataset = () => ({
  id: 1, kind: "original", name: "Dataset 1", sourceKind: "xer", fileName: "d1.xer",
  // a fresh import time for each test, so the page asks for the project's context again
  importedAt: `2026-03-05 10:11:${String(importStamp++ % 60).padStart(2, "0")}`,
  p6Version: "23.12", payloadBytes: 1, sourceKey: null,
  projects: [{ projectId: 11, shortName: "P11", name: "Project 11", activityCount: 10, dataDate: null }],
});

const activity = (code: string, name: string, status: string, kind = "Task") => ({
  id: code.length, code, name, status, kind, remainingDays: 5, totalFloatDays: 0, critical: false,
});

const context = (costs = { currency: "EUR", remaining: 5000, labourRemaining: 2000 }) => ({
  dataDate: "2026-03-01T08:00:00", baseFinish: null, p6Finish: null, relationships: [], calendars: [], wbs: [], codeTypes: [], resources: [],
  activities: [
    activity("A1020", "Erect steel", "Not Started"),
    activity("A1030", "Pour slab", "Completed"),
    activity("M100", "Handover", "Not Started", "FinishMilestone"),
  ],
  costs,
});

let actions: ReturnType<typeof useActions> | null = null;
function Where() {
  const l = useLocation();
  actions = useActions();
  return <span data-testid="where">{l.pathname + l.search}</span>;
}

const renderAt = (route: string) => renderApp(route, <Where />);

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  removeBridge();
});

const pct = (start: string) => Array.from({ length: 101 }, () => start);
const mcResult = (over: Partial<McResult> = {}): McResult =>
  ({
    iterations: 1000, seed: 7, threads: 4, elapsedMs: 1200, cancelled: false, dataDate: "2026-03-01T08:00:00",
    deterministicFinish: "2026-04-01T17:00:00", deterministicConfidencePct: 40, p6Finish: null, target: null, targetConfidencePct: null,
    finish: { meanDays: 30, stdevDays: 2, percentiles: pct("2026-04-03T17:00:00"), mean: "2026-04-03T17:00:00", min: "", max: "" },
    histogram: [], milestones: [], activities: [], risks: [], convergence: [], converged: true, uncertainActivities: 0, networkActivities: 3,
    warnings: [], cost: null, ...over,
  }) as McResult;

describe("the risk register's editor", () => {
  it("checks a linked activity against the project, suggests open non-milestone work and saves blank after-response fields as none", async () => {
    const bridge = installBridge({
      list_datasets: () => [dataset()],
      scenario_context: () => context(),
      risk_list: () => [],
      risk_save: (a) => ({ ...(a.risk as object), id: 1, code: "R001" }),
    });
    renderAt("/risk-register");
    // The button shows before the project is chosen, disabled until it is.
    const newRisk = (await screen.findByRole("button", { name: "New risk" })) as HTMLButtonElement;
    await waitFor(() => expect(newRisk.disabled).toBe(false));
    fireEvent.click(newRisk);
    fireEvent.change(screen.getByPlaceholderText("e.g. Late delivery of switchgear"), { target: { value: "Late steel" } });
    await waitFor(() => expect(document.querySelectorAll("#risk-activities option")).toHaveLength(1));
    expect((document.querySelector("#risk-activities option") as HTMLOptionElement).value).toBe("A1020");

    const input = screen.getByLabelText("Activity ID");
    fireEvent.change(input, { target: { value: "Z999" } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    screen.getByText('Activity "Z999" is not in this project');
    fireEvent.change(input, { target: { value: "a1020" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(screen.queryByText('Activity "Z999" is not in this project')).toBeNull();
    screen.getByText(/a1020 Erect steel/);

    // the after-response inputs start blank; a typed probability is kept, blank impacts keep the values above
    const maxes = screen.getAllByLabelText("Max (days)") as HTMLInputElement[];
    expect(maxes[1].value).toBe("");
    fireEvent.change(screen.getAllByLabelText("Most likely (days)")[0], { target: { value: "6" } });
    fireEvent.change(maxes[0], { target: { value: "9" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === "risk_save")).toBe(true));
    const saved = bridge.calls.find((c) => c.cmd === "risk_save")!.args.risk as Record<string, unknown>;
    expect(saved.activities).toEqual(["a1020"]);
    expect(saved.schedule).toEqual({ min: 0, ml: 6, max: 9 });
    expect(saved.post).toEqual({});
  });
});

describe("the risk register of a project left behind", () => {
  it("drops a slow list answer for the previous project, closes its editor and shows the chosen project's risks", async () => {
    const risk = (code: string, title: string) => ({
      id: code.length, code, title, kind: "threat", status: "Open", category: "Other", probability: 30, schedule: { min: 0, ml: 1, max: 2 },
      activities: ["A1020"], dist: "triangular", quantify: true, response: { strategy: "Mitigate" }, post: {},
    });
    let slow: ((v: unknown) => void) | null = null;
    installBridge({
      list_datasets: () => [31, 32, 33].map((id) => ({ ...dataset(), id })),
      scenario_context: () => context(),
      risk_list: (a) =>
        a.datasetId === 33 ? new Promise((resolve) => (slow = resolve)) : [risk(a.datasetId === 31 ? "R1" : "R002", `Risk of ${a.datasetId}`)],
    });
    renderAt("/risk-register");
    act(() => actions!.setSelection({ datasetId: 31, projectId: 11 }));
    await screen.findByText("Risk of 31");
    // an editor opened on a project closes when another one is chosen
    fireEvent.click(screen.getByRole("button", { name: "New risk" }));
    screen.getByPlaceholderText("e.g. Late delivery of switchgear");
    act(() => actions!.setSelection({ datasetId: 33, projectId: 11 }));
    await waitFor(() => expect(slow).not.toBeNull());
    act(() => actions!.setSelection({ datasetId: 32, projectId: 11 }));
    await screen.findByText("Risk of 32");
    await act(async () => slow!([risk("R3", "Risk of 33")]));
    expect(screen.queryByText("Risk of 33")).toBeNull();
    screen.getByText("Risk of 32");
    expect(screen.queryByPlaceholderText("e.g. Late delivery of switchgear")).toBeNull();
  });
});

describe("the schedule risk page", () => {
  const runs = [12, 11, 10, 9, 8].map((id) => ({ id, createdAt: `2026-03-0${id % 9} 10:00:00.000`, iterations: 1000, summary: { label: `Run ${id}`, p80: "2026-04-03" } }));

  it("ticks the linked run alone, drops the query, shows its details and limits the ticks to four", async () => {
    installBridge({
      list_datasets: () => [dataset()],
      mc_runs: () => runs,
      mc_run_result: (a) => ({ result: mcResult({ seed: a.runId as number }) }),
    });
    renderAt("/schedule-risk?run=11");
    await screen.findByRole("heading", { name: "Details of run #11" });
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/schedule-risk"));
    const boxes = () => screen.getAllByRole("checkbox") as HTMLInputElement[];
    expect(boxes().map((b) => b.checked)).toEqual([false, true, false, false, false]);
    expect((screen.getByRole("button", { name: "CSV" }) as HTMLButtonElement).disabled).toBe(false);
    // the details of the reference run, with the empty texts of a result without milestones
    screen.getByText("No open milestones in this project.");
    screen.getByText("Top risk driver");
    screen.getByText("no risk events in this run");

    // "When" is the stored time's first 16 characters.
    const list = screen.getByTestId("sr-runs");
    expect(within(list).getAllByRole("row").slice(1).map((r) => r.querySelectorAll("td")[2].textContent)).toEqual(runs.map((r) => r.createdAt.slice(0, 16)));

    for (const i of [0, 2, 3]) fireEvent.click(boxes()[i]);
    expect(boxes()[4].disabled).toBe(true);
    fireEvent.click(boxes()[0]);
    expect(boxes()[4].disabled).toBe(false);
  });
});

describe("the schedule risk page of a project left behind", () => {
  it("drops a slow run list for the previous project and asks for each ticked run's result once", async () => {
    let slow: ((v: unknown) => void) | null = null;
    const later = [{ id: 40, createdAt: "2026-03-04 10:00:00.000", iterations: 1000, summary: { label: "Other project's run" } }];
    const ours = [7, 6].map((id) => ({ id, createdAt: "2026-03-05 10:00:00.000", iterations: 1000, summary: { label: `Run ${id}` } }));
    const bridge = installBridge({
      list_datasets: () => [{ ...dataset(), id: 41 }, { ...dataset(), id: 42 }],
      mc_runs: (a) => (a.datasetId === 41 ? new Promise((resolve) => (slow = resolve)) : ours),
      mc_run_result: (a) => new Promise((resolve) => setTimeout(() => resolve({ result: mcResult({ seed: a.runId as number }) }), 20)),
    });
    renderAt("/schedule-risk");
    act(() => actions!.setSelection({ datasetId: 41, projectId: 11 }));
    await waitFor(() => expect(slow).not.toBeNull());
    act(() => actions!.setSelection({ datasetId: 42, projectId: 11 }));
    await screen.findByText("Run 7");
    await act(async () => slow!(later));
    expect(screen.queryByText("Other project's run")).toBeNull();
    // tick the second run while the first one's result is still on its way
    fireEvent.click(screen.getByLabelText("Compare run 6"));
    await screen.findByText(/P80 change, #6 vs #7/);
    const asked = bridge.calls.filter((c) => c.cmd === "mc_run_result").map((c) => c.args.runId);
    expect(asked).toEqual([7, 6]);
  });
});

describe("the simulation details", () => {
  it("shows the empty text of every tab for a result without milestones, risks, uncertain activities or warnings", () => {
    render(<SimulationDetailTabs result={mcResult({ converged: false })} />);
    const tab = (name: RegExp) => fireEvent.click(screen.getByRole("tab", { name }));
    screen.getByText("No open milestones in this project.");
    tab(/Sensitivity/);
    screen.getByText("No uncertain activities — add uncertainty rules or estimates.");
    tab(/Risk ranking/);
    screen.getByText("No risk events were included. Add quantified risks in the Risk Register.");
    tab(/Convergence ⚠/);
    screen.getByText("Not converged yet: increase the iteration count.");
    tab(/Notes \(0\)/);
    screen.getByText("No warnings.");
  });
});

describe("the cost risk page", () => {
  const flatCost = {
    deterministic: 5000, confidencePct: 100, mean: 5000, stdev: 0, percentiles: Array(101).fill(5000), histogram: [{ from: 5000, to: 5001, count: 10, cumulativePct: 100 }],
    budget: null, budgetConfidencePct: null, jointDate: "2026-04-03T17:00:00", jointBudget: 5000, jointConfidencePct: 80, scatter: [], costData: true,
    deterministicBreakdown: { labour: 0, nonlabour: 5000, indirect: 0, riskEvents: 0, escalation: 0 },
    meanBreakdown: { labour: 0, nonlabour: 5000, indirect: 0, riskEvents: 0, escalation: 0 },
  };

  it("starts a project without labour cost from an all rule, warns about a labour rule, and offers a rule when the cost did not vary", async () => {
    const bridge = installBridge({
      list_datasets: () => [dataset()],
      scenario_context: () => context({ currency: "EUR", remaining: 5000, labourRemaining: 0 }),
      mc_config_get: () => null,
      mc_config_set: () => ({ ok: true }),
      mc_start: () => ({ jobId: 3 }),
      mc_status: () => ({ state: "done", progress: { done: 1000, total: 1000, elapsedMs: 10, label: "" }, runId: 4, result: mcResult({ cost: flatCost }) }),
    });
    renderAt("/cost-risk");
    await screen.findByText("Remaining cost in P6: labour 0 · materials, equipment and expenses 5,000");
    const category = () => (screen.getAllByLabelText("Category") as HTMLSelectElement[]).map((s) => s.value);
    await waitFor(() => expect(category()).toEqual(["all"]));
    fireEvent.change(screen.getAllByLabelText("Category")[0], { target: { value: "labour" } });
    screen.getByText("⚠ This project has no labour cost, so this rule changes nothing.");
    // the conversion happens once: a labour rule chosen by hand stays
    expect(category()).toEqual(["labour"]);

    fireEvent.click(screen.getByRole("button", { name: "Run cost & schedule simulation" }));
    const warning = await screen.findByTestId("cr-no-variation");
    expect(warning.textContent).toContain("The cost did not vary in any iteration.");
    expect(warning.textContent).toContain("all materials, equipment and expenses (no labour cost is loaded in P6)");
    fireEvent.click(within(warning).getByRole("button", { name: "Add a −5% / 0 / +15% rule" }));
    expect(category()).toEqual(["labour", "nonlabour"]);
    expect((screen.getAllByLabelText("Max %") as HTMLInputElement[]).map((i) => i.value)).toContain("15");
    expect(bridge.calls.find((c) => c.cmd === "mc_start")!.args.config).toMatchObject({ name: "Cost risk" });
    expect((screen.getByRole("button", { name: "CSV" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("a simulation that ends after another project was chosen", () => {
  // Datasets of their own (results are remembered per dataset and project while the program runs), and a
  // job whose status the test answers by hand.
  const twoDatasets = () => [{ ...dataset(), id: 21, name: "Dataset 21" }, { ...dataset(), id: 22, name: "Dataset 22" }];
  const done = (over: Partial<McResult>) => ({ state: "done", progress: { done: 1000, total: 1000, elapsedMs: 10, label: "" }, runId: 4, result: mcResult(over) });
  const flat = { deterministic: 5000, confidencePct: 100, mean: 5000, stdev: 0, percentiles: Array(101).fill(5000), histogram: [], budget: null,
    jointDate: "2026-04-03T17:00:00", jointBudget: 5000, jointConfidencePct: 80, scatter: [], costData: true,
    deterministicBreakdown: { labour: 0, nonlabour: 5000, indirect: 0, riskEvents: 0, escalation: 0 },
    meanBreakdown: { labour: 0, nonlabour: 5000, indirect: 0, riskEvents: 0, escalation: 0 } };

  it.each([
    ["/monte-carlo", "Run simulation", "Set up and run a simulation", () => done({}), "Finish date distribution"],
    ["/cost-risk", "Run cost & schedule simulation", "Run the integrated cost and schedule simulation", () => done({ cost: flat }), "Deterministic remaining cost"],
  ])("on %s is kept for its own project and not shown on the project chosen since", async (route, run, empty, reply, shownText) => {
    let answer: ((v: unknown) => void) | null = null;
    installBridge({
      list_datasets: twoDatasets,
      scenario_context: () => context(),
      risk_list: () => [],
      mc_config_get: () => null,
      mc_config_set: () => ({ ok: true }),
      mc_start: () => ({ jobId: 3 }),
      mc_status: () => new Promise((resolve) => (answer = resolve)),
    });
    renderAt(route);
    act(() => actions!.setSelection({ datasetId: 21, projectId: 11 }));
    await screen.findByText(empty);
    const button = await screen.findByRole("button", { name: run });
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(button);
    await waitFor(() => expect(answer).not.toBeNull());
    act(() => actions!.setSelection({ datasetId: 22, projectId: 11 }));
    await act(async () => answer!(reply()));
    await screen.findByText(empty);
    expect(screen.queryByText(shownText)).toBeNull();
    // back on the project it was run for, its result shows
    act(() => actions!.setSelection({ datasetId: 21, projectId: 11 }));
    await screen.findByText(shownText);
    if (route === "/monte-carlo") {
      // the card labels are set in capitals; the sigma of "Mean ± σ" keeps its case so that it does not read as a sum
      const sigma = screen.getByText("σ", { selector: ".eyebrow span" });
      expect(sigma.closest(".eyebrow")!.textContent).toBe("Mean ± σ");
      expect(sigma.style.textTransform).toBe("none");
    }
  });
});
