import { afterEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, useLocation, useNavigate } from "react-router-dom";
import { moduleLink } from "../src/state/handOff";
import { useHandOff } from "../src/state/useHandOff";
import { ToolGrid } from "../src/shared/ToolGrid";
import { renderApp } from "./renderApp";
import { installBridge, removeBridge } from "./mockBridge";

// An address with all three hand-off members and two parameters of the page itself.
const FILTER = encodeURIComponent(JSON.stringify({ critical: true }));
const FROM = `?scenario=5&activity=4711&filter=${FILTER}&compare=ds%3A1%3A10&b=sc%3A2`;
const CARRIED = `activity=4711&filter=${FILTER}&compare=ds%3A1%3A10`;

function Where() {
  const location = useLocation();
  return <span data-testid="where">{`${location.pathname}${location.search}`}</span>;
}

afterEach(() => {
  cleanup();
  removeBridge();
});

describe("module links", () => {
  it.each([
    ["nothing carried from an address without a hand-off", "?scenario=5", {}, "/critical-path"],
    ["the hand-off alone, in its own order", FROM, {}, `/critical-path?${CARRIED}`],
    ["a member set, the others carried", FROM, { handOff: { selectedActivityId: 9 } }, `/critical-path?activity=9&filter=${FILTER}&compare=ds%3A1%3A10`],
    ["a member removed", FROM, { handOff: { explorerFilter: null, compareRef: null } }, "/critical-path?activity=4711"],
    ["the page's own parameters after the hand-off", "?activity=3", { params: { run: 12 } }, "/critical-path?activity=3&run=12"],
    ["an own parameter encoded", "", { handOff: { compareRef: "eng:1:10" }, params: { b: "sc:2" } }, "/critical-path?compare=eng%3A1%3A10&b=sc%3A2"],
  ])("%s", (_name, from, parts, expected) => {
    expect(moduleLink("critical-path", { from, ...parts })).toBe(expected);
  });

  it("a tool card carries the hand-off and leaves the page's own parameters behind", () => {
    render(
      <MemoryRouter initialEntries={[`/project-overview${FROM}`]}>
        <ToolGrid exclude={["project-overview"]} />
        <Where />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole("button", { name: /Critical Path/ }));
    expect(screen.getByTestId("where").textContent).toBe(`/critical-path?${CARRIED}`);
  });

  it("the placeholder page's chips carry the hand-off", async () => {
    installBridge({});
    renderApp(`/weather-impact${FROM}`, null);
    await waitFor(() => expect(screen.getByText("Also in Phase 5")).toBeTruthy());
    const chips = [...document.querySelectorAll(".chips a.chip")].map((a) => a.getAttribute("href") ?? "");
    expect(chips.length).toBeGreaterThan(0);
    expect(chips.map((href) => href.slice(href.indexOf("?") + 1))).toEqual(chips.map(() => CARRIED));
  });
});

function Setters() {
  const hand = useHandOff();
  const navigate = useNavigate();
  return (
    <div>
      <Where />
      <button
        onClick={() => {
          hand.setSelectedActivityId(7);
          hand.setCompareRef("baseline:3");
        }}
      >
        both
      </button>
      <button
        onClick={() => {
          navigate("/critical-path?activity=42");
          hand.setCompareRef("baseline:3");
        }}
      >
        go then set
      </button>
    </div>
  );
}

describe("hand-off setters", () => {
  const renderSetters = () =>
    render(
      <MemoryRouter initialEntries={["/schedule-explorer?scenario=5"]}>
        <Setters />
      </MemoryRouter>,
    );

  it("keep both changes of two setters called in a row", () => {
    renderSetters();
    fireEvent.click(screen.getByText("both"));
    expect(screen.getByTestId("where").textContent).toBe("/schedule-explorer?scenario=5&activity=7&compare=baseline%3A3");
  });

  it("change the address just navigated to, not the page left", () => {
    renderSetters();
    fireEvent.click(screen.getByText("go then set"));
    expect(screen.getByTestId("where").textContent).toBe("/critical-path?activity=42&compare=baseline%3A3");
  });
});

describe("opening a saved scenario from the address", () => {
  it("drops only the scenario parameter and keeps the hand-off", async () => {
    const dataset = {
      id: 1, kind: "original", name: "Dataset 1", sourceKind: "xer", fileName: "d1.xer", importedAt: "2026-03-05 10:11:12", sourceKey: null,
      projects: [{ projectId: 11, shortName: "P11", name: "Project 11", activityCount: 10, dataDate: null }],
    };
    installBridge({
      list_datasets: () => [dataset],
      scenario_get: () => ({ id: 3, name: "Saved", description: "", payload: { edits: [], events: [] } }),
    });
    renderApp("/project-simulator?scenario=3&activity=7&compare=ds%3A1%3A10", <Where />);
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/project-simulator?activity=7&compare=ds%3A1%3A10"));
  });
});
