import { describe, expect, it } from "vitest";
import { powerBiNotice } from "../src/components/PowerBiButton";
import { statusText, treeRows } from "../src/layout/pickerTree";
import type { TreeNode } from "../src/layout/pickerTree";
import { draftText, editsToPatch, numberEntry, withEdit } from "../src/pages/settings/settingsDraft";
import { appInfoLine, datasetSize, lastCheckText } from "../src/pages/settings/settingsTexts";
import { scenarioOptionLabel, scenarioRoute } from "../src/layout/TopBar";

const node = (wbsId: number, parentWbsId: number | null, kind: "eps" | "project", code: string, seq = 0, activities = 0): TreeNode => ({
  wbsId, parentWbsId, kind, seq, code, name: `${code} name`, activities, projectId: kind === "project" ? wbsId * 10 : null,
  dataDate: null, start: null, finish: null, status: "WS_Open", strategicPriority: 500,
});

describe("the picker tree", () => {
  const nodes = [
    node(3, 1, "project", "ZED", 0, 5),
    node(1, null, "eps", "ROOT"),
    node(2, 1, "eps", "SUB", 2),
    node(4, 2, "project", "ALPHA", 1, 7),
    node(5, 2, "project", "BETA", 0, 3),
    node(6, 77, "project", "ORPHAN", 0, 1),
  ];

  it("orders EPS before projects, then by seq and code, and sums activities per EPS", () => {
    const rows = treeRows(nodes, new Set(), "");
    expect(rows.map((r) => [r.node.code, r.level, r.activities])).toEqual([
      ["ROOT", 0, 15],
      ["SUB", 1, 10],
      ["BETA", 2, 3],
      ["ALPHA", 2, 7],
      ["ZED", 1, 5],
      ["ORPHAN", 0, 1],
    ]);
  });

  it("hides a collapsed EPS's subtree, but a search ignores collapsing", () => {
    expect(treeRows(nodes, new Set([2]), "").map((r) => r.node.code)).toEqual(["ROOT", "SUB", "ZED", "ORPHAN"]);
    expect(treeRows(nodes, new Set([1, 2]), "  alpha ").map((r) => r.node.code)).toEqual(["ROOT", "SUB", "ALPHA"]);
    expect(treeRows(nodes, new Set(), "sub name").map((r) => r.node.code)).toEqual(["ROOT", "SUB"]);
  });

  it("names P6 statuses", () => {
    expect(["WS_Open", "WS_Planned", "WS_Whatif", "WS_Requested", "WS_Inactive", "WS_Other"].map(statusText)).toEqual([
      "Active", "Planned", "What-if", "Requested", "Inactive", "WS_Other",
    ]);
  });
});

describe("the Power BI notice", () => {
  it("tells about a new page project that opens", () => {
    expect(powerBiNotice({ created: true, pages: ["Overview", "Health"], sync: { rows: { activities: 1234 } }, opened: true }, false)).toEqual({
      kind: "success",
      text: "Created the Power BI project: Overview, Health. Data updated (1,234 activities). Power BI is opening — press Refresh to load the latest data.",
    });
  });

  it("tells about the all-projects master and a failed re-read", () => {
    expect(
      powerBiNotice(
        { created: false, pages: ["A"], allProjects: { projects: 3 }, defaultProject: "P1 — One", sourceRefresh: { ok: false, error: "locked" }, openError: "opening the project" },
        true,
      ),
    ).toEqual({
      kind: "info",
      text: "Opened the all-projects master (3 projects, opening on P1 — One; your report edits are kept): A. Data updated (0 activities). (Could not re-read from P6: locked) Could not open Power BI automatically (opening the project).",
    });
  });
});

describe("the settings edits", () => {
  it("builds a nested patch of the changed paths only", () => {
    let edits = withEdit({ a: { b: 1 } }, {}, "a.b", 2);
    edits = withEdit({ a: { b: 1 }, c: { d: 5 } }, edits, "c.d", null);
    expect(withEdit({ a: { b: 1 } }, {}, "x.y", null)).toEqual({});
    expect(editsToPatch(edits)).toEqual({ a: { b: 2 }, c: { d: null } });
    expect(withEdit({ a: { b: 1 } }, edits, "a.b", 1)).toEqual({ "c.d": null });
  });

  it("reads number fields: empty is null", () => {
    expect(numberEntry("")).toBeNull();
    expect(numberEntry(" 12.5 ")).toBe(12.5);
  });

  it("shows an edit over the stored value, and nothing for a missing or null one", () => {
    const stored = { simulation: { defaultSeed: 42, maxThreads: null } };
    expect(draftText(stored, {}, "simulation.defaultSeed")).toBe("42");
    expect(draftText(stored, { "simulation.defaultSeed": null }, "simulation.defaultSeed")).toBe("");
    expect(draftText(stored, {}, "simulation.maxThreads")).toBe("");
    expect(draftText(null, {}, "formats.currency")).toBe("");
  });
});

describe("the settings texts", () => {
  it("sizes datasets in MB, names the program once it answered and reads the last update check", () => {
    expect([datasetSize(2_345_678), datasetSize(null)]).toEqual(["2.3 MB", "0.0 MB"]);
    expect(appInfoLine(null)).toBe("");
    expect(appInfoLine({ version: "0.2.0", engineVersion: "norvo-cpm 0.1.0", dataDir: "/data" })).toBe(
      "Norvo Project Simulator 0.2.0 by Brantel · engine norvo-cpm 0.1.0 · data in /data",
    );
    expect([lastCheckText(null), lastCheckText(""), lastCheckText("not a time")]).toEqual(["never", "never", "not a time"]);
  });
});

describe("the scenario select", () => {
  it("routes each kind to its page and labels it", () => {
    expect(scenarioRoute({ id: 4, kind: "delay" })).toBe("/delay-impact?scenario=4");
    expect(scenarioRoute({ id: 5, kind: "calendar" })).toBe("/calendar-simulator?scenario=5");
    expect(scenarioRoute({ id: 6, kind: "whatif" })).toBe("/project-simulator?scenario=6");
    expect(scenarioOptionLabel({ id: 4, kind: "delay", name: "Late steel", version: 3 })).toBe("Delay · Late steel (v3)");
  });
});
