import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router-dom";
import { ScenarioBar } from "../src/shared/scenario/ScenarioBar";
import { scenarioBarButtons, scenarioChoiceLabel } from "../src/shared/scenario/scenarioBarModel";
import type { ScenarioBarActions } from "../src/shared/scenario/scenarioBarModel";
import { emptyScenario } from "../src/engine/scenarioTypes";
import type { SavedScenarioRow, WorkingScenario } from "../src/engine/scenarioTypes";

afterEach(cleanup);

const act = (disabled: boolean) => ({ disabled, onClick: () => {} });
const row = (id: number, sameBase: boolean): SavedScenarioRow => ({
  id, name: `Plan ${id}`, description: null, kind: "what-if", datasetId: 1, projectId: 10, baseName: null, sameBase, version: 3, updatedAt: "", lastSummary: null,
});
/** A button as "label[title]*" (primary) "-" (disabled). */
const shown = (actions: ScenarioBarActions, scenarioId: number | null) =>
  scenarioBarButtons(actions, scenarioId).map((b) => `${b.label}${b.title ? `[${b.title}]` : ""}${b.primary ? "*" : ""}${b.disabled ? "-" : ""}`);

describe("the scenario bar's buttons", () => {
  const RECORD = "Record run[Record this run in Simulation History]";
  // The three pages' bars: the project simulator, the calendar simulator and the delay analysis.
  const simulator = (edits: number, result: boolean): ScenarioBarActions => ({
    save: { disabled: edits === 0, onSave: () => {}, unsavedLabel: "Save scenario", asNewTitle: "Save as a new scenario" },
    record: act(!result),
    csv: act(!result),
  });
  const calendar = (dirty: boolean, result: boolean): ScenarioBarActions => ({ save: { disabled: !dirty, onSave: () => {} }, csv: act(!result) });
  const delay = (running: boolean, changes: boolean, reply: boolean): ScenarioBarActions => ({
    run: { label: running ? "Analysing…" : "Run analysis", ...act(running || !changes) },
    save: { disabled: !changes, onSave: () => {} },
    record: act(!reply || running),
    csv: act(!reply),
  });
  it.each([
    ["simulator, nothing yet", simulator(0, false), null, ["Save scenario*-", `${RECORD}-`, "CSV-"]],
    ["simulator, unsaved changes", simulator(2, true), null, ["Save scenario*", RECORD, "CSV"]],
    ["simulator, a saved scenario", simulator(2, true), 4, ["Save*", "Save as new[Save as a new scenario]", RECORD, "CSV"]],
    ["calendar, clean", calendar(false, true), null, ["Save*-", "CSV"]],
    ["calendar, a saved scenario changed", calendar(true, false), 4, ["Save*", "Save as new", "CSV-"]],
    ["delay, nothing yet", delay(false, false, false), null, ["Run analysis*-", "Save-", `${RECORD}-`, "CSV-"]],
    ["delay, running a saved analysis", delay(true, true, true), 4, ["Analysing…*-", "Save", "Save as new", `${RECORD}-`, "CSV"]],
    ["delay, analysed", delay(false, true, true), null, ["Run analysis*", "Save", RECORD, "CSV"]],
  ])("%s", (_, actions, scenarioId, expected) => {
    expect(shown(actions, scenarioId)).toEqual(expected);
  });

  it("saves in place or as new", () => {
    const onSave = vi.fn();
    const [save, asNew] = scenarioBarButtons({ save: { disabled: false, onSave }, csv: act(false) }, 4);
    save.onClick();
    asNew.onClick();
    expect(onSave.mock.calls).toEqual([[false], [true]]);
  });

  it("notes another version's scenario only where the page asks", () => {
    expect([row(1, true), row(2, false)].map((r) => scenarioChoiceLabel(r, true))).toEqual(["Plan 1 (v3)", "Plan 2 (v3) · other version"]);
    expect(scenarioChoiceLabel(row(2, false), false)).toBe("Plan 2 (v3)");
  });
});

describe("the scenario bar", () => {
  function Bar({ working, setWorking, onPick, onStartOver }: { working: WorkingScenario; setWorking: (u: (w: WorkingScenario) => WorkingScenario) => void; onPick: () => void; onStartOver: () => void }) {
    const location = useLocation();
    return (
      <>
        <ScenarioBar
          module="delay-impact"
          working={working}
          setWorking={setWorking}
          list={[row(3, true)]}
          texts={{ picker: "Saved analysis", unsaved: "Unsaved analysis", name: "Analysis name" }}
          save={{ disabled: false, onSave: () => {} }}
          csv={act(false)}
          onPick={onPick}
          onStartOver={onStartOver}
        />
        <span data-testid="at">{`${location.pathname}${location.search}`}</span>
      </>
    );
  }

  it("opens a saved scenario through the address, and empties the working one on the unsaved choice and on starting over", () => {
    const working: WorkingScenario = { ...emptyScenario, name: "Plan" };
    const updates: WorkingScenario[] = [];
    const setWorking = (u: (w: WorkingScenario) => WorkingScenario) => updates.push(u(working));
    const onPick = vi.fn();
    const onStartOver = vi.fn();
    render(
      <MemoryRouter initialEntries={["/delay-impact"]}>
        <Bar working={working} setWorking={setWorking} onPick={onPick} onStartOver={onStartOver} />
      </MemoryRouter>,
    );
    fireEvent.change(screen.getByLabelText("Saved analysis"), { target: { value: "3" } });
    expect(onPick).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId("at").textContent).toBe("/delay-impact?scenario=3");
    expect(updates).toEqual([]);

    fireEvent.change(screen.getByLabelText("Analysis name"), { target: { value: "Claims" } });
    expect(updates.pop()).toEqual({ ...working, name: "Claims", dirty: true });

    fireEvent.change(screen.getByLabelText("Saved analysis"), { target: { value: "" } });
    expect(onPick).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByRole("button", { name: "Start over" }));
    expect(updates).toEqual([emptyScenario, emptyScenario]);
    expect(onStartOver).toHaveBeenCalledTimes(1);
  });
});
