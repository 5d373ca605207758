import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { Link, MemoryRouter, useLocation, useNavigate } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { useActions } from "../src/state/AppContext";
import { handOffPath, readHandOff, withHandOff, withoutHandOff } from "../src/state/handOff";
import { useHandOff } from "../src/state/useHandOff";
import { AppRoutes } from "../src/app/routes";
import { installBridge, removeBridge } from "./mockBridge";

// The settings page stands in for any page: it counts its renders and reads the session and the actions.
const counter = vi.hoisted(() => ({ renders: 0 }));
vi.mock("../src/pages/settings/SettingsPage", async () => {
  const { useActions: actions, useSession: session } = await import("../src/state/AppContext");
  return {
    default: function CountingPage() {
      counter.renders += 1;
      session();
      actions();
      return <div>counting page</div>;
    },
  };
});

const dataset = (id: number, projectIds: number[]) => ({
  id, kind: "original", name: `Dataset ${id}`, sourceKind: "xer", fileName: `d${id}.xer`, importedAt: "2026-03-05 10:11:12",
  sourceKey: null,
  projects: projectIds.map((p) => ({ projectId: p, shortName: `P${p}`, name: `Project ${p}`, activityCount: 10, dataDate: null })),
});

function Controls() {
  const { setNotice, setPickerOpen, setSelection } = useActions();
  const handOff = useHandOff();
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <div>
      <span data-testid="where">{`${location.pathname}${location.search}`}</span>
      <span data-testid="activity">{String(handOff.selectedActivityId)}</span>
      <button onClick={() => setNotice({ kind: "info", text: "hello" })}>notice</button>
      <button onClick={() => setPickerOpen(true)}>picker</button>
      <button onClick={() => handOff.setSelectedActivityId(7)}>activity 7</button>
      <button onClick={() => setSelection({ datasetId: 1, projectId: 12 })}>switch</button>
      <button onClick={() => navigate(-1)}>back</button>
      <Link to={handOffPath("critical-path", { selectedActivityId: 42, compareRef: "baseline:3" })}>trace 42</Link>
    </div>
  );
}

function renderAt(route: string) {
  return render(
    <MemoryRouter initialEntries={[route]}>
      <AppProvider>
        <Controls />
        <AppRoutes />
      </AppProvider>
    </MemoryRouter>,
  );
}

beforeEach(() => {
  localStorage.clear();
  counter.renders = 0;
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the hand-off in the address", () => {
  it.each([
    ["", { selectedActivityId: null, explorerFilter: null, compareRef: null }],
    ["?activity=4711", { selectedActivityId: 4711, explorerFilter: null, compareRef: null }],
    ["?activity=-3&compare=", { selectedActivityId: null, explorerFilter: null, compareRef: null }],
    ["?activity=12abc&filter=%5B1%5D", { selectedActivityId: null, explorerFilter: null, compareRef: null }],
    ["?filter=%7B%22critical%22%3Atrue%7D&compare=baseline%3A3", { selectedActivityId: null, explorerFilter: { critical: true }, compareRef: "baseline:3" }],
    ["?filter=%7Bbroken", { selectedActivityId: null, explorerFilter: null, compareRef: null }],
  ])("reads %j", (search, expected) => {
    expect(readHandOff(search)).toEqual(expected);
  });

  it("writes members, keeps a page's own parameters and round-trips", () => {
    const search = withHandOff("?scenario=5", { selectedActivityId: 9, explorerFilter: { wbs: "A & B" } });
    expect(new URLSearchParams(search).get("scenario")).toBe("5");
    expect(readHandOff(search)).toEqual({ selectedActivityId: 9, explorerFilter: { wbs: "A & B" }, compareRef: null });
    expect(withHandOff(search, { selectedActivityId: null })).toBe(withHandOff("?scenario=5", { explorerFilter: { wbs: "A & B" } }));
    expect(withoutHandOff(search)).toBe("?scenario=5");
    expect(withoutHandOff("?activity=1")).toBe("");
    expect(handOffPath("schedule-explorer", { selectedActivityId: 3 })).toBe("/schedule-explorer?activity=3");
    expect(handOffPath("schedule-explorer")).toBe("/schedule-explorer");
  });

  it("follows links and the back button, and a change of project clears it", async () => {
    installBridge({ list_datasets: () => [dataset(1, [11, 12])] });
    renderAt("/settings?scenario=2");
    await screen.findByText("counting page");
    fireEvent.click(screen.getByText("activity 7"));
    expect(screen.getByTestId("where").textContent).toBe("/settings?scenario=2&activity=7");
    expect(screen.getByTestId("activity").textContent).toBe("7");

    fireEvent.click(screen.getByText("trace 42"));
    await waitFor(() => expect(screen.getByTestId("activity").textContent).toBe("42"));
    expect(screen.getByTestId("where").textContent).toBe("/critical-path?activity=42&compare=baseline%3A3");
    fireEvent.click(screen.getByText("back"));
    await waitFor(() => expect(screen.getByTestId("activity").textContent).toBe("7"));

    fireEvent.click(screen.getByText("switch"));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/settings?scenario=2"));
    expect(screen.getByTestId("activity").textContent).toBe("null");
  });
});

describe("the split context", () => {
  it("does not re-render the current page for a notice or the picker", async () => {
    installBridge({
      list_datasets: () => [dataset(1, [11])],
      p6_live_tree: () => ({ source: { path: null, exists: false, reason: "none" }, nodes: [] }),
    });
    renderAt("/settings");
    await screen.findByText("counting page");
    const before = counter.renders;
    fireEvent.click(screen.getByText("notice"));
    await screen.findByText("hello");
    fireEvent.click(screen.getByText("picker"));
    await screen.findByRole("dialog", { name: "Open Project" });
    await act(async () => {});
    expect(counter.renders).toBe(before);
    fireEvent.click(screen.getByText("switch"));
    await waitFor(() => expect(counter.renders).toBeGreaterThan(before));
  });

  it("reports a failing action as a notice and resolves to null, or to the caller's report", async () => {
    installBridge({
      list_datasets: () => [],
      source_refresh: () => { throw "the source is gone"; },
      p6_live_open: () => { throw "no database"; },
    });
    const results: unknown[] = [];
    const reported: string[] = [];
    function Act() {
      const { refreshDataset, openLiveProject } = useActions();
      return (
        <>
          <button onClick={() => void refreshDataset(3).then((r) => results.push(r))}>refresh</button>
          <button onClick={() => void openLiveProject(5, false, (m) => reported.push(m)).then((r) => results.push(r))}>live</button>
        </>
      );
    }
    render(
      <MemoryRouter>
        <AppProvider>
          <Act />
          <AppRoutes />
        </AppProvider>
      </MemoryRouter>,
    );
    await screen.findByText("No schedule loaded");
    fireEvent.click(screen.getByText("refresh"));
    await screen.findByText("the source is gone");
    fireEvent.click(screen.getByText("live"));
    await waitFor(() => expect(reported).toEqual(["no database"]));
    expect(results).toEqual([null, null]);
    expect(screen.getByText("the source is gone")).toBeTruthy();
  });
});
