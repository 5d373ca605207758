import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useLocation } from "react-router-dom";
import { useApp } from "../src/state/AppContext";
import { ChartLegend, SaveAsScenario, TabBar, ValueChart, formatMoney } from "../src/components";
import { BaseScenarioSelect } from "../src/shared/scenario/BaseScenarioSelect";
import type { Edit } from "../src/engine/scenarioTypes";
import { installBridge, removeBridge } from "./mockBridge";
import { appTree, renderApp as renderTree } from "./renderApp";

const dataset = {
  id: 1, kind: "original", name: "Dataset 1", sourceKind: "xer", fileName: "d1.xer", importedAt: "2026-03-05 10:11:12",
  p6Version: "23.12", payloadBytes: 1, sourceKey: null,
  projects: [{ projectId: 11, shortName: "P11", name: "Project 11", activityCount: 10, dataDate: null }],
};

const edit = (id: string): Edit => ({ id, enabled: true, event: null, op: "duration", activity: "A100", mode: "delta", value: 2 });

function Probe() {
  const app = useApp();
  const location = useLocation();
  return (
    <div>
      <span data-testid="ready">{app.selection ? "yes" : "no"}</span>
      <span data-testid="notice">{app.notice ? `${app.notice.kind}: ${app.notice.text}` : ""}</span>
      <span data-testid="location">{location.pathname + location.search}</span>
    </div>
  );
}

const wrap = (ui: React.ReactNode) =>
  appTree(
    "/resources",
    <>
      <Probe />
      {ui}
    </>,
    false,
  );
const renderApp = (ui: React.ReactNode) => renderTree("/resources", <><Probe />{ui}</>, false);

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("ValueChart", () => {
  const lines = (c: HTMLElement) => [...c.querySelectorAll("text")].map((t) => t.textContent);

  it("draws series at a single x over a range of one unit, and all-zero values over 0 to 1", () => {
    const { container } = render(
      <ValueChart series={[{ name: "a", color: "red", pts: [[5, 0], [5, 0]] }]} xFormat={(x) => x.toFixed(1)} yFormat={(y) => y.toFixed(2)} />,
    );
    const text = lines(container);
    expect(text.slice(0, 5)).toEqual(["0.00", "0.25", "0.50", "0.75", "1.00"]);
    expect(text.slice(5)).toEqual(["5.0", "5.2", "5.4", "5.6", "5.8", "6.0"]);
    expect(container.querySelector("path")).not.toBeNull();
  });

  it("draws bars first, dashed and dotted series, and labelled markers", () => {
    const { container } = render(
      <ValueChart
        series={[{ name: "Cost", color: "blue", pts: [[0, 0], [10, 100]], dash: true, dots: true }]}
        bars={[{ color: "grey", pts: [[0, 30], [5, 60]], width: 5 }]}
        markers={[{ x: 4, label: "Budget", color: "red" }]}
      />,
    );
    const svg = container.querySelector("svg")!;
    expect(svg.firstElementChild?.tagName).toBe("g");
    const kids = [...svg.children].map((k) => k.tagName);
    expect(kids.indexOf("rect")).toBeLessThan(kids.lastIndexOf("g"));
    expect(svg.querySelectorAll("rect")).toHaveLength(2);
    expect(svg.querySelector("path")?.getAttribute("stroke-dasharray")).toBe("6 4");
    expect(svg.querySelectorAll("circle")).toHaveLength(2);
    expect(lines(container)).toContain("Budget");
    // values up to 100: the grid runs 0, 25, 50, 75, 100 and the top line reads the round value
    expect(lines(container)[4]).toBe("100");
    // a bar of 5 x units over a 10-unit range of 704 px is 352 − 1 px wide
    expect(Number(svg.querySelector("rect")!.getAttribute("width"))).toBeCloseTo(351, 5);
  });

  it("writes a marker's label on the side of its line that stays inside the drawing", () => {
    const { container } = render(
      <ValueChart series={[{ name: "a", color: "red", pts: [[0, 1], [10, 2]] }]} markers={[{ x: 0, label: "Plan", color: "grey" }, { x: 10, label: "Breaker-out", color: "red" }]} />,
    );
    const label = (text: string) => [...container.querySelectorAll(".chart-marker text")].find((t) => t.textContent === text)!;
    const line = (text: string) => Number(label(text).parentElement!.querySelector("line")!.getAttribute("x1"));
    expect(label("Plan").getAttribute("text-anchor")).toBe("start");
    expect(Number(label("Plan").getAttribute("x"))).toBeGreaterThan(line("Plan"));
    // the marker at the end of the range has its label to its left
    expect(label("Breaker-out").getAttribute("text-anchor")).toBe("end");
    expect(Number(label("Breaker-out").getAttribute("x"))).toBeLessThan(line("Breaker-out"));
  });

  it("draws nothing without any x value", () => {
    const { container } = render(<ValueChart series={[{ name: "a", color: "red", pts: [] }]} />);
    expect(container.querySelector("svg")).toBeNull();
  });

  it("has a legend entry per item", () => {
    render(<ChartLegend items={[{ color: "red", label: "Baseline" }, { color: "blue", label: "Forecast" }]} />);
    expect(screen.getByText("Baseline")).toBeTruthy();
    expect(screen.getByText("Forecast")).toBeTruthy();
  });
});

describe("TabBar", () => {
  function Tabs() {
    const [tab, setTab] = useState<"a" | "b">("a");
    return (
      <>
        <TabBar tabs={[{ id: "a", label: "First" }, { id: "b", label: "Second" }]} current={tab} onChange={setTab} />
        <span data-testid="tab">{tab}</span>
      </>
    );
  }
  it("highlights the current tab and makes a clicked tab current", () => {
    render(<Tabs />);
    expect(screen.getByText("First").getAttribute("aria-selected")).toBe("true");
    fireEvent.click(screen.getByText("Second"));
    expect(screen.getByTestId("tab").textContent).toBe("b");
    expect(screen.getByText("Second").className).toContain("active");
    expect(screen.getByText("First").getAttribute("aria-selected")).toBe("false");
  });
});

describe("formatMoney", () => {
  it.each([
    [1234.4, "EUR", "EUR 1,234"],
    [1234.6, null, "1,235"],
    [null, "EUR", "—"],
    [Number.NaN, "EUR", "—"],
  ])("%s %s gives %s", (n, c, out) => expect(formatMoney(n, c)).toBe(out));
});

describe("BaseScenarioSelect", () => {
  const row = (id: number, name: string, kind: string, sameBase: boolean) => ({
    id, name, kind, sameBase, version: 2, description: null, datasetId: 1, projectId: 11, baseName: null, updatedAt: "", lastSummary: null,
  });
  function Pick() {
    const [id, setId] = useState<number | null>(null);
    return (
      <>
        <BaseScenarioSelect value={id} onChange={setId} />
        <span data-testid="picked">{String(id)}</span>
      </>
    );
  }
  it("offers the current schedule and the saved scenarios on the current version that are not delay scenarios", async () => {
    installBridge({
      list_datasets: () => [dataset],
      scenario_list: () => [row(3, "Fast", "what-if", true), row(4, "Claim", "delay", true), row(5, "Old", "what-if", false), row(6, "Cal", "calendar", true)],
    });
    renderApp(<Pick />);
    await screen.findByText("On scenario: Fast (v2)");
    const options = [...document.querySelectorAll("option")].map((o) => o.textContent);
    expect(options).toEqual(["Current schedule", "On scenario: Fast (v2)", "On scenario: Cal (v2)"]);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "6" } });
    expect(screen.getByTestId("picked").textContent).toBe("6");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "" } });
    expect(screen.getByTestId("picked").textContent).toBe("null");
  });
});

describe("SaveAsScenario", () => {
  function Saver({ edits, base = null, name = "Recovery plan", disabled = false }: { edits: Edit[]; base?: number | null; name?: string; disabled?: boolean }) {
    return <SaveAsScenario edits={edits} baseScenarioId={base} defaultName={name} description="from a planner" disabled={disabled} />;
  }

  it("saves with the default name when the input is empty, putting the base scenario's edits first", async () => {
    const bridge = installBridge({
      list_datasets: () => [dataset],
      scenario_get: () => ({ id: 9, payload: { edits: [edit("base1")] } }),
      scenario_save: () => ({ id: 41, version: 1 }),
    });
    renderApp(<Saver edits={[edit("e1"), edit("e2")]} base={9} />);
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("yes"));
    fireEvent.change(screen.getByLabelText("Scenario name"), { target: { value: "   " } });
    fireEvent.click(screen.getByText("Save as scenario"));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toBe('success: Saved scenario "Recovery plan" with 2 change(s).'));
    const save = bridge.calls.find((c) => c.cmd === "scenario_save")!.args;
    expect(save).toEqual({
      datasetId: 1, projectId: 11, name: "Recovery plan", description: "from a planner", kind: "what-if", events: [],
      edits: [edit("base1"), edit("e1"), edit("e2")],
    });
    expect(bridge.calls.find((c) => c.cmd === "scenario_get")!.args).toEqual({ id: 9 });
    expect(screen.getByTestId("location").textContent).toBe("/resources");
  });

  it("opens the saved scenario in the project simulator, with the trimmed name", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset], scenario_save: () => ({ id: 41, version: 1 }) });
    renderApp(<Saver edits={[edit("e1")]} />);
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("yes"));
    fireEvent.change(screen.getByLabelText("Scenario name"), { target: { value: "  Mine  " } });
    fireEvent.click(screen.getByText("Open in Project Simulator"));
    await waitFor(() => expect(screen.getByTestId("location").textContent).toBe("/project-simulator?scenario=41"));
    expect(screen.getByTestId("notice").textContent).toBe('success: Saved scenario "Mine" with 1 change(s).');
    expect(bridge.calls.some((c) => c.cmd === "scenario_get")).toBe(false);
  });

  it("reports a failure as an error notice and stays where it is", async () => {
    installBridge({ list_datasets: () => [dataset], scenario_save: () => { throw new Error("store is busy"); } });
    renderApp(<Saver edits={[edit("e1")]} />);
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("yes"));
    fireEvent.click(screen.getByText("Open in Project Simulator"));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toBe("error: store is busy"));
    expect(screen.getByTestId("location").textContent).toBe("/resources");
  });

  it("is disabled without edits or when told, and refills the name when the default changes", async () => {
    installBridge({ list_datasets: () => [dataset] });
    const { rerender } = renderApp(<Saver edits={[]} />);
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("yes"));
    expect((screen.getByText("Save as scenario") as HTMLButtonElement).disabled).toBe(true);
    rerender(wrap(<Saver edits={[edit("e1")]} disabled />));
    expect((screen.getByText("Open in Project Simulator") as HTMLButtonElement).disabled).toBe(true);
    rerender(wrap(<Saver edits={[edit("e1")]} name="Plan B" />));
    await waitFor(() => expect((screen.getByLabelText("Scenario name") as HTMLInputElement).value).toBe("Plan B"));
    expect((screen.getByText("Save as scenario") as HTMLButtonElement).disabled).toBe(false);
  });
});
