import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { useApp, useSelection } from "../src/state/AppContext";
import { AppRoutes } from "../src/app/routes";
import { useProjectCommand } from "../src/components/useProjectCommand";
import { installBridge, removeBridge } from "./mockBridge";

const dataset = (id: number, projectIds: number[]) => ({
  id, kind: "original", name: `Dataset ${id}`, sourceKind: "xer", fileName: `d${id}.xer`, importedAt: "2026-03-05 10:11:12",
  p6Version: id === 1 ? "23.12" : null, payloadBytes: 1_234_567, sourceKey: null,
  projects: projectIds.map((p) => ({ projectId: p, shortName: `P${p}`, name: `Project ${p}`, activityCount: 10, dataDate: null })),
});

function Probe() {
  const app = useApp();
  const { project } = useSelection();
  return (
    <div>
      <span data-testid="project">{project?.shortName ?? "none"}</span>
      <span data-testid="notice">{app.notice ? `${app.notice.kind}: ${app.notice.text}` : ""}</span>
    </div>
  );
}

function renderAt(route: string, extra?: ReactElement) {
  return render(
    <MemoryRouter initialEntries={[route]}>
      <AppProvider>
        <Probe />
        {extra}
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

describe("the settings page", () => {
  const stored = {
    formats: { dateFormat: "dd-MMM-yy", currency: "EUR" },
    schedule: { durationUnit: "days", nearCriticalDays: 10, criticalDefinition: "p6" },
    simulation: { defaultIterations: 1000, defaultDistribution: "triangular", defaultSeed: 42, maxThreads: 0 },
    security: { allowAiAssistant: false },
  };

  it("sends only the values the user changed, so settings written meanwhile survive", async () => {
    const bridge = installBridge({
      settings_get: () => stored,
      settings_set: (a) => ({ ...stored, ...(a.settings as object), updates: { lastCheck: "2026-03-05T10:00:00Z" } }),
    });
    renderAt("/settings");
    const seed = (await screen.findByDisplayValue("42")) as HTMLInputElement;
    fireEvent.change(seed, { target: { value: "" } });
    fireEvent.change(screen.getByDisplayValue("EUR"), { target: { value: "USD" } });
    // typing a value and changing it back leaves it out
    const iterations = screen.getByDisplayValue("1000");
    fireEvent.change(iterations, { target: { value: "5000" } });
    fireEvent.change(iterations, { target: { value: "1000" } });
    fireEvent.click(screen.getByText("Save settings"));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toBe("success: Settings saved."));
    expect(bridge.calls.filter((c) => c.cmd === "settings_set").map((c) => c.args)).toEqual([
      { settings: { simulation: { defaultSeed: null }, formats: { currency: "USD" } } },
    ]);
  });

  it("shows a failed save and a refused removal as error notices, and keeps the list", async () => {
    const bridge = installBridge({
      settings_get: () => stored,
      settings_set: () => { throw "database is locked"; },
      list_datasets: () => [dataset(1, [11]), dataset(2, [21])],
      delete_dataset: () => { throw "this schedule is the base of 2 saved scenario(s); delete them in Scenario Manager first"; },
    });
    renderAt("/settings");
    fireEvent.click(await screen.findByText("Save settings"));
    await waitFor(() => expect(screen.getByTestId("notice").textContent).toBe("error: database is locked"));
    await screen.findByText("Dataset 2");
    fireEvent.click(screen.getAllByText("Remove")[0]);
    await waitFor(() =>
      expect(screen.getByTestId("notice").textContent).toBe(
        "error: this schedule is the base of 2 saved scenario(s); delete them in Scenario Manager first",
      ),
    );
    expect(screen.getByText("Dataset 1")).toBeTruthy();
    expect(bridge.calls.filter((c) => c.cmd === "list_datasets")).toHaveLength(1);
  });

  it("moves the selection to the first remaining project after removing the selected dataset", async () => {
    let list = [dataset(1, [11]), dataset(2, [21])];
    installBridge({
      list_datasets: () => list,
      delete_dataset: (a) => {
        list = list.filter((d) => d.id !== a.datasetId);
        return { deleted: a.datasetId };
      },
    });
    renderAt("/settings");
    await waitFor(() => expect(screen.getByTestId("project").textContent).toBe("P11"));
    expect(screen.getAllByText("1.2 MB")).toHaveLength(2);
    expect(screen.getByText("xer (P6 23.12)")).toBeTruthy();
    fireEvent.click(screen.getAllByText("Remove")[0]);
    await waitFor(() => expect(screen.getByTestId("project").textContent).toBe("P21"));
    fireEvent.click(screen.getAllByText("Remove")[0]);
    await waitFor(() => expect(screen.getByTestId("project").textContent).toBe("none"));
  });

  it("changes the theme at once and stores it on this computer only", async () => {
    const bridge = installBridge({ settings_get: () => ({ appearance: { theme: "p6-light" } }) });
    renderAt("/settings");
    fireEvent.change(await screen.findByLabelText("Theme"), { target: { value: "p6-dark" } });
    expect(document.documentElement.getAttribute("data-theme")).toBe("p6-dark");
    expect(JSON.parse(localStorage.getItem("norvo.theme")!)).toBe("p6-dark");
    expect(bridge.calls.some((c) => c.cmd === "settings_set")).toBe(false);
  });
});

describe("useProjectCommand", () => {
  function Overview() {
    const data = useProjectCommand("project_overview", { extra: 1 }).data as { for: number } | null;
    const app = useApp();
    return (
      <div>
        <span data-testid="reply">{data ? `for ${data.for}` : "none"}</span>
        <button onClick={() => app.setSelection({ datasetId: 1, projectId: 12 })}>switch</button>
      </div>
    );
  }

  it("shows only the reply for the newest selection", async () => {
    const pending: ((v: unknown) => void)[] = [];
    const bridge = installBridge({
      list_datasets: () => [dataset(1, [11, 12])],
      project_overview: (a) => new Promise((resolve) => pending.push(() => resolve({ for: a.projectId }))),
    });
    renderAt("/settings", <Overview />);
    await waitFor(() => expect(pending).toHaveLength(1));
    fireEvent.click(screen.getByText("switch"));
    await waitFor(() => expect(pending).toHaveLength(2));
    await act(async () => pending[1](null));
    await waitFor(() => expect(screen.getByTestId("reply").textContent).toBe("for 12"));
    await act(async () => pending[0](null));
    expect(screen.getByTestId("reply").textContent).toBe("for 12");
    expect(bridge.calls.filter((c) => c.cmd === "project_overview").map((c) => c.args)).toEqual([
      { datasetId: 1, projectId: 11, extra: 1 },
      { datasetId: 1, projectId: 12, extra: 1 },
    ]);
  });
});
