import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { useActions } from "../src/state/AppContext";
import { AppRoutes } from "../src/app/routes";
import { comparisonCache } from "../src/shared/versions/versions";
import { installBridge, removeBridge } from "./mockBridge";

const dataset = (id: number) => ({
  id, kind: "original", name: `Dataset ${id}`, sourceKind: "xer", fileName: `d${id}.xer`, importedAt: "2026-03-05 10:11:12",
  p6Version: null, payloadBytes: 1000, sourceKey: null,
  projects: [{ projectId: 10, shortName: `P${id}`, name: `Project ${id}`, activityCount: 1, dataDate: null }],
});

// Dataset 1 and 2 are two updates of one project; dataset 3 has nothing to compare with.
const versions = (a: Record<string, unknown>) => {
  const d = a.datasetId as number;
  const others = d === 3 ? [] : [{ ref: `ds:${3 - d}:10`, label: `Update ${3 - d}`, sameProject: true }];
  return { current: { ref: `ds:${d}:10`, label: `Update ${d}` }, baselines: [], p6Baselines: [], scenarios: [], others };
};

const side = (label: string) => ({ label, projectId: 10, shortName: "P", dataDate: null, finish: null, activities: 0 });
const compare = (a: Record<string, unknown>) => ({
  a: side(String(a.a)), b: side(String(a.b)), dataDateB: null, activities: [], changes: [],
  summary: {
    matched: 0, added: 0, deleted: 0, matchedByGuid: 0, finishLater: 0, finishEarlier: 0, durationChanged: 0, enteredCritical: 0,
    leftCritical: 0, relationshipsAdded: 0, relationshipsDeleted: 0, relationshipsModified: 0, projectFinishVarDays: null,
    milestonesSlipped: 0, aCost: 0, bCost: 0, aUnits: 0, bUnits: 0, changesByCategory: {},
  },
});

let actions: ReturnType<typeof useActions> | null = null;
function Probe() {
  actions = useActions();
  const location = useLocation();
  return <span data-testid="search">{location.search}</span>;
}

function renderAt(route: string) {
  return render(
    <MemoryRouter initialEntries={[route]}>
      <AppProvider>
        <Probe />
        <AppRoutes />
      </AppProvider>
    </MemoryRouter>,
  );
}

const value = (label: string) => (screen.getByLabelText(label) as HTMLSelectElement).value;

beforeEach(() => {
  localStorage.clear();
  comparisonCache.clear();
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the schedule comparison page", () => {
  it("takes B from the address once, defaults A, and resets both when the project changes", async () => {
    const bridge = installBridge({ list_datasets: () => [dataset(1), dataset(2), dataset(3)], versions, compare_versions: compare });
    renderAt("/schedule-comparison?b=ds:1:10");
    await waitFor(() => expect(value("with (B)")).toBe("ds:1:10"));
    await waitFor(() => expect(screen.getByTestId("search").textContent).not.toContain("b="));
    // A is the other update of the project, with no click.
    await waitFor(() => expect(value("Compare (A)")).toBe("ds:2:10"));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "compare_versions")).toHaveLength(1));

    // Swapping sends one new comparison; swapping back is answered from the cache.
    fireEvent.click(screen.getByLabelText("Swap A and B"));
    await waitFor(() => expect(value("Compare (A)")).toBe("ds:1:10"));
    fireEvent.click(screen.getByLabelText("Swap A and B"));
    await waitFor(() => expect(value("Compare (A)")).toBe("ds:2:10"));
    expect(bridge.calls.filter((c) => c.cmd === "compare_versions").map((c) => c.args)).toEqual([
      { a: "ds:2:10", b: "ds:1:10" },
      { a: "ds:1:10", b: "ds:2:10" },
    ]);

    // Another project: B is the new list's current version (not kept), A its default.
    act(() => actions!.setSelection({ datasetId: 2, projectId: 10 }));
    await waitFor(() => expect(value("with (B)")).toBe("ds:2:10"));
    await waitFor(() => expect(value("Compare (A)")).toBe("ds:1:10"));

    // A project with nothing else shows the empty panel and compares nothing.
    act(() => actions!.setSelection({ datasetId: 3, projectId: 10 }));
    await screen.findByText("Nothing to compare yet.");
    await waitFor(() => expect(value("with (B)")).toBe("ds:3:10"));
    expect(bridge.calls.filter((c) => c.cmd === "compare_versions" && JSON.stringify(c.args).includes("ds:3:10"))).toEqual([]);
  });
});
