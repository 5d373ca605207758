import { describe, expect, it } from "vitest";
import { chooseSelection, droppedSchedule, importNotice, launchProjectId, liveOpenNotice, matchLaunch } from "../src/app/startup";
import type { DatasetRecord, LaunchRecord } from "../src/state/types";

const ds = (id: number, kind: string, projects: [number, string][]): DatasetRecord => ({
  id,
  kind,
  name: `ds${id}`,
  sourceKind: "xer",
  fileName: `ds${id}.xer`,
  importedAt: "2026-03-05 10:00:00",
  projects: projects.map(([projectId, shortName]) => ({ projectId, shortName, name: shortName, activityCount: 1, dataDate: null })),
});

const datasets = [ds(9, "baseline", [[1, "BL"]]), ds(7, "original", []), ds(5, "original", [[11, "ALPHA"], [12, "BETA"]]), ds(3, "original", [[21, "GAMMA"]])];

const launch = (over: Partial<LaunchRecord>): LaunchRecord => ({
  launchedFromP6: true, module: null, projectIds: [], projectCodes: [], selectedProjectId: null,
  databaseName: null, aliasName: null, user: null, openFile: null, ...over,
});

describe("the start-up selection", () => {
  it("keeps a stored selection that names a loaded project", () => {
    expect(chooseSelection({ datasetId: 3, projectId: 21 }, datasets)).toEqual({ datasetId: 3, projectId: 21 });
  });

  it.each([
    ["a deleted dataset", { datasetId: 99, projectId: 21 }],
    ["a project no longer in the dataset", { datasetId: 3, projectId: 12 }],
    ["an unreadable value", "garbage"],
    ["nothing", undefined],
  ])("replaces %s by the first original dataset with a project", (_what, stored) => {
    expect(chooseSelection(stored, datasets)).toEqual({ datasetId: 5, projectId: 11 });
  });

  it("falls back to any dataset with a project, else none", () => {
    expect(chooseSelection(undefined, [datasets[0], datasets[1]])).toEqual({ datasetId: 9, projectId: 1 });
    expect(chooseSelection(undefined, [datasets[1]])).toBeNull();
    expect(chooseSelection(undefined, [])).toBeNull();
  });
});

describe("launch handling", () => {
  it("opens the selected P6 project, else the first listed, when it is a number above 0", () => {
    expect(launchProjectId(launch({ selectedProjectId: "12", projectIds: ["11"] }))).toBe(12);
    expect(launchProjectId(launch({ projectIds: ["11", "12"] }))).toBe(11);
    expect(launchProjectId(launch({ selectedProjectId: "0" }))).toBeNull();
    expect(launchProjectId(launch({ selectedProjectId: "$PROJECT_ID" }))).toBeNull();
    expect(launchProjectId(launch({}))).toBeNull();
  });

  it("matches by id (and code when codes are given), then by code alone", () => {
    expect(matchLaunch(launch({ selectedProjectId: "12" }), datasets)).toEqual({ datasetId: 5, projectId: 12 });
    expect(matchLaunch(launch({ projectIds: ["21"], projectCodes: ["gamma"] }), datasets)).toEqual({ datasetId: 3, projectId: 21 });
    // the id matches a project whose code is not wanted: the code decides
    expect(matchLaunch(launch({ projectIds: ["11"], projectCodes: ["Gamma"] }), datasets)).toEqual({ datasetId: 3, projectId: 21 });
    expect(matchLaunch(launch({ projectCodes: ["BETA"] }), datasets)).toEqual({ datasetId: 5, projectId: 12 });
    expect(matchLaunch(launch({ selectedProjectId: "404", projectCodes: ["nope"] }), datasets)).toBeNull();
  });

  it("imports the first dropped schedule file", () => {
    expect(droppedSchedule(["C:\\notes.txt", "C:\\plan.XER", "C:\\b.xml"])).toBe("C:\\plan.XER");
    expect(droppedSchedule(["C:\\folder", "C:\\notes.txt"])).toBeNull();
  });
});

describe("notices", () => {
  it("reports an import or a duplicate", () => {
    expect(importNotice({ datasetId: 1, duplicate: false, activities: 1234, relationships: 5678, parseMs: 41.6 })).toBe(
      "Imported 1,234 activities and 5,678 relationships in 42 ms.",
    );
    expect(importNotice({ datasetId: 1, duplicate: true })).toBe("This file was already imported — opened the existing dataset.");
  });

  it("reports a live open or refresh", () => {
    expect(liveOpenNotice({ datasetId: 1, projectId: 2, activities: 2500, loadMs: 812.2 }, "P6")).toBe(
      "Loaded 2,500 activities from P6 in 812 ms (read-only).",
    );
    expect(liveOpenNotice({ datasetId: 1, projectId: 2, refreshed: true, activities: 3, loadMs: 1 }, "P6 EPPM")).toBe(
      "Refreshed 3 activities from P6 EPPM in 1 ms (read-only).",
    );
  });
});
