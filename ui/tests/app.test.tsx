import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { useApp, useSelection } from "../src/state/AppContext";
import { AppRoutes } from "../src/app/routes";
import { callEngine } from "../src/engine/bridge";
import { emptyLaunch, installBridge, removeBridge } from "./mockBridge";

const dataset = (id: number, kind: string, projectIds: number[]) => ({
  id, kind, name: `Dataset ${id}`, sourceKind: "xer", fileName: `d${id}.xer`, sha256: "", importedAt: "2026-03-05 10:11:12",
  p6Version: null, parentDatasetId: null, payloadBytes: 1_234_567, sourceKey: null,
  projects: projectIds.map((p) => ({ projectId: p, shortName: `P${p}`, name: `Project ${p}`, activityCount: 10, dataDate: "2026-03-01T08:00:00" })),
});

function Probe() {
  const app = useApp();
  const location = useLocation();
  const { project } = useSelection();
  return (
    <div>
      <span data-testid="path">{location.pathname}</span>
      <span data-testid="ready">{String(app.ready)}</span>
      <span data-testid="project">{project?.shortName ?? "none"}</span>
      <span data-testid="error">{app.engineError ?? ""}</span>
      <span data-testid="notice">{app.notice?.text ?? ""}</span>
      <button onClick={() => app.setSelection({ datasetId: 2, projectId: 21 })}>pick</button>
    </div>
  );
}

function renderApp(route = "/project-overview", probe = true) {
  return render(
    <MemoryRouter initialEntries={[route]}>
      <AppProvider>
        {probe && <Probe />}
        <AppRoutes />
      </AppProvider>
    </MemoryRouter>,
  );
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("start-up", () => {
  it("restores the stored selection when its project is still loaded, and stores a new choice", async () => {
    localStorage.setItem("norvo.selection", JSON.stringify({ datasetId: 2, projectId: 22 }));
    installBridge({ list_datasets: () => [dataset(1, "original", [11]), dataset(2, "original", [21, 22])] });
    renderApp();
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("true"));
    expect(screen.getByTestId("project").textContent).toBe("P22");
    fireEvent.click(screen.getByText("pick"));
    expect(JSON.parse(localStorage.getItem("norvo.selection")!)).toEqual({ datasetId: 2, projectId: 21 });
  });

  it("replaces a stored selection of a deleted dataset without storing the choice", async () => {
    localStorage.setItem("norvo.selection", JSON.stringify({ datasetId: 99, projectId: 1 }));
    installBridge({ list_datasets: () => [dataset(3, "baseline", [31]), dataset(1, "original", [11])] });
    renderApp();
    await waitFor(() => expect(screen.getByTestId("project").textContent).toBe("P11"));
    expect(JSON.parse(localStorage.getItem("norvo.selection")!)).toEqual({ datasetId: 99, projectId: 1 });
  });

  it("takes the settings' theme only when none is stored", async () => {
    installBridge({ settings_get: () => ({ appearance: { theme: "p6-dark" } }) });
    renderApp();
    await waitFor(() => expect(document.documentElement.getAttribute("data-theme")).toBe("p6-dark"));
    expect(localStorage.getItem("norvo.theme")).toBeNull();
    cleanup();
    localStorage.setItem("norvo.theme", JSON.stringify("p6-light"));
    renderApp();
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("true"));
    expect(document.documentElement.getAttribute("data-theme")).toBe("p6-light");
  });

  it("shows the start-up failure on every route", async () => {
    installBridge({ settings_get: () => { throw "opening the store: disk full"; } });
    renderApp("/settings");
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("opening the store: disk full"));
  });

  it("imports a launch file, then shows the launch module", async () => {
    const list = [dataset(1, "original", [11])];
    const bridge = installBridge({
      list_datasets: () => list,
      launch_context: () => ({ ...emptyLaunch, openFile: "C:\\p.xer", module: "future-roadmap" }),
      import_xer_path: () => {
        list.push(dataset(5, "original", [51]));
        return { datasetId: 5, duplicate: false, activities: 1200, relationships: 1500, parseMs: 3.4 };
      },
    });
    renderApp("/project-overview");
    await waitFor(() => expect(screen.getByText(/These are possible future modules/)).toBeTruthy());
    expect(screen.getByTestId("project").textContent).toBe("P51");
    expect(screen.getByTestId("notice").textContent).toBe("Imported 1,200 activities and 1,500 relationships in 3 ms.");
    expect(bridge.calls.find((c) => c.cmd === "import_xer_path")?.args).toEqual({ path: "C:\\p.xer" });
  });

  it("falls back to the loaded project when P6 cannot be read, and handles dropped files", async () => {
    const bridge = installBridge({
      list_datasets: () => [dataset(1, "original", [11, 12])],
      launch_context: () => ({ ...emptyLaunch, launchedFromP6: true, selectedProjectId: "12" }),
      p6_live_open: () => { throw "no database"; },
      import_xer_path: () => ({ datasetId: 1, duplicate: true }),
    });
    renderApp();
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("true"));
    expect(screen.getByTestId("project").textContent).toBe("P12");
    expect(screen.getByTestId("notice").textContent).toBe(
      "Could not read project 12 from the P6 database (no database). Choose a project or import an XER.",
    );
    expect(bridge.calls.find((c) => c.cmd === "p6_live_open")?.args).toEqual({ projectId: 12, refresh: true });
    act(() => bridge.emit("norvo://file-drop", { paths: ["/tmp/a.txt"] }));
    expect(screen.getByTestId("notice").textContent).toBe("Drop a Primavera .xer or P6 .xml file to import it.");
    act(() => bridge.emit("norvo://file-drop", { paths: ["/tmp/a.txt", "/tmp/b.XER"] }));
    await waitFor(() =>
      expect(screen.getByTestId("notice").textContent).toBe("This file was already imported — opened the existing dataset."),
    );
    expect(bridge.calls.filter((c) => c.cmd === "import_xer_path").map((c) => c.args)).toEqual([{ path: "/tmp/b.XER" }]);
  });
});

describe("a later start from P6", () => {
  it("handles each launch event with a fresh dataset list: live open, module route, match, picker", async () => {
    let list = [dataset(1, "original", [11])];
    let liveReply: Record<string, unknown> = { datasetId: 2, projectId: 21, cached: true, activities: 5, loadMs: 7 };
    const bridge = installBridge({
      list_datasets: () => list,
      p6_live_open: () => liveReply,
      p6_live_tree: () => ({ source: { path: null, exists: false, reason: "no P6 here" }, nodes: [] }),
    });
    renderApp();
    await waitFor(() => expect(screen.getByTestId("ready").textContent).toBe("true"));
    const listCalls = () => bridge.calls.filter((c) => c.cmd === "list_datasets").length;

    // An unchanged project that is already loaded: selected, no notice; the module is shown.
    list = [dataset(1, "original", [11]), dataset(2, "original", [21])];
    const before = listCalls();
    act(() => bridge.emit("norvo://launch", { ...emptyLaunch, launchedFromP6: true, projectIds: ["21"], selectedProjectId: "21", module: "settings" }));
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/settings"));
    expect(screen.getByTestId("project").textContent).toBe("P21");
    expect(screen.getByTestId("notice").textContent).toBe("");
    expect(listCalls()).toBeGreaterThan(before);
    expect(bridge.calls.filter((c) => c.cmd === "p6_live_open").map((c) => c.args)).toEqual([{ projectId: 21, refresh: true }]);

    // Re-read from P6.
    liveReply = { datasetId: 2, projectId: 21, refreshed: true, activities: 1234, loadMs: 56.6 };
    act(() => bridge.emit("norvo://launch", { ...emptyLaunch, launchedFromP6: true, projectIds: ["21"], selectedProjectId: "21" }));
    await waitFor(() =>
      expect(screen.getByTestId("notice").textContent).toBe("Refreshed 1,234 activities from P6 in 57 ms (read-only)."),
    );

    // No project id to open: matched by code among the loaded projects.
    act(() => bridge.emit("norvo://launch", { ...emptyLaunch, aliasName: "PMDB", launchedFromP6: true, projectCodes: ["p11"] }));
    await waitFor(() => expect(screen.getByTestId("project").textContent).toBe("P11"));

    // Nothing matches: the project picker opens.
    act(() => bridge.emit("norvo://launch", { ...emptyLaunch, launchedFromP6: true, projectCodes: ["NONE"] }));
    await waitFor(() => expect(screen.getByRole("dialog", { name: "Open Project" })).toBeTruthy());
    expect(screen.getByTestId("project").textContent).toBe("P11");
  });
});

describe("the project picker", () => {
  const node = (wbsId: number, parentWbsId: number | null, kind: "eps" | "project", projectId: number, code: string) => ({
    wbsId, parentWbsId, kind, projectId, code, name: `${code} name`, seq: wbsId, activities: 10,
    dataDate: "2026-03-05T08:00:00", start: null, finish: null, status: kind === "project" ? "WS_Open" : null,
    strategicPriority: null,
  });

  it("marks the projects P6 named at start, whose ids come as texts", async () => {
    installBridge({
      p6_live_tree: () => ({
        source: { path: "C:\\P6\\PPMDBSQLite.db", alias: "PPM", exists: true },
        nodes: [node(1, null, "eps", 100, "ENT"), node(2, 1, "project", 12, "A-12"), node(3, 1, "project", 13, "A-13"),
          node(4, 1, "project", 14, "A-14")],
        loaded: { "13": { datasetId: 4, loadedAt: "2026-03-05 10:11:12" } },
        openInP6: ["12", "13"],
        selectedInP6: "12",
        elapsedMs: 3.2,
      }),
    });
    renderApp("/project-overview", false);
    fireEvent.click(await screen.findByRole("button", { name: /Open project…/ }));
    const dialog = await screen.findByRole("dialog", { name: "Open Project" });
    const row = async (code: string) => (await within(dialog).findByText(code)).closest("tr")!.textContent;
    expect(await row("A-12")).toContain("Selected in P6");
    expect(await row("A-12")).not.toContain("Open in P6");
    expect(await row("A-13")).toContain("Open in P6");
    expect(await row("A-13")).toContain("Active · in Norvo");
    expect(await row("A-14")).not.toMatch(/in P6|in Norvo/);
    expect(within(dialog).getByText("PPM · C:\\P6\\PPMDBSQLite.db · read-only")).toBeTruthy();
  });
});

describe("routing", () => {
  it.each([
    ["/bogus", "/project-overview", "Project Overview"],
    ["/", "/project-overview", "Project Overview"],
    ["/a/b", "/project-overview", "Project Overview"],
    ["/weather-impact", "/weather-impact", "Weather Impact Simulator"],
    ["/settings", "/settings", "Application Settings"],
  ])("%s lands on %s", async (route, path, heading) => {
    installBridge({});
    renderApp(route);
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toContain(heading));
    expect(screen.getByTestId("path").textContent).toBe(path);
  });

  it("shows the placeholder of a future module with the fallback picture's context", async () => {
    installBridge({ list_datasets: () => [dataset(1, "original", [11])] });
    renderApp("/weather-impact");
    await waitFor(() => expect(screen.getByText("This module is in development")).toBeTruthy());
    expect(screen.getByText("Roadmap · Phase 5")).toBeTruthy();
    expect(screen.getByText("Project P11 (10 activities)")).toBeTruthy();
    expect(screen.getByText("Also in Phase 5")).toBeTruthy();
  });

  it("shows the empty state on the overview without a project", async () => {
    installBridge({});
    renderApp("/project-overview", false);
    await waitFor(() => expect(screen.getByText("No schedule loaded")).toBeTruthy());
    expect(screen.queryByText("Power BI")).toBeNull();
  });

  it("shows the Power BI control on a page project's header once a project is selected", async () => {
    installBridge({ list_datasets: () => [dataset(1, "original", [11])] });
    renderApp("/project-overview", false);
    await waitFor(() => expect(screen.getByText("Power BI")).toBeTruthy());
  });
});

describe("callEngine", () => {
  it("passes the service's error text unchanged", async () => {
    installBridge({ versions: () => { throw "loading dataset 4: not found: no such row"; } });
    await expect(callEngine("versions", { datasetId: 4, projectId: 1 })).rejects.toMatchObject({
      name: "EngineError",
      message: "loading dataset 4: not found: no such row",
    });
  });

  it("names the development bridge when it cannot be reached", async () => {
    removeBridge();
    const realFetch = globalThis.fetch;
    globalThis.fetch = () => Promise.reject(new TypeError("Failed to fetch"));
    try {
      await expect(callEngine("list_datasets")).rejects.toThrow(/^Cannot reach the Norvo engine\. .*127\.0\.0\.1:7878/);
    } finally {
      globalThis.fetch = realFetch;
    }
  });
});
