import { describe, expect, it } from "vitest";
import * as lucide from "lucide-react";
import { MODULES, MODULE_GROUPS, PAGE_MODULE_IDS, findModule, visibleModules } from "../src/catalogue/modules";
import { FALLBACK_ICON, ICONS, resolveIcon } from "../src/catalogue/icons";
import { SPRITE_IDS, motifName, spriteGrid } from "../src/catalogue/motifs";
import { PixelGrid } from "../src/catalogue/pixelGrid";
import { functionalToolCount } from "../src/layout/Sidebar";
import { cardTitle } from "../src/shared/ToolGrid";
import { roadmapGroups } from "../src/pages/future-roadmap/roadmapModel";
import { PAGE_LOADERS } from "../src/app/pageLoaders";

describe("the module catalogue", () => {
  it("holds 35 modules with unique ids, 25 functional and 10 future", () => {
    expect(MODULES).toHaveLength(35);
    expect(new Set(MODULES.map((m) => m.id)).size).toBe(35);
    expect(MODULES.filter((m) => m.status === "functional")).toHaveLength(25);
    expect(MODULES.filter((m) => m.status === "future")).toHaveLength(10);
    for (const m of MODULES) {
      expect(MODULE_GROUPS).toContain(m.group);
      expect(m.phase).toBeGreaterThanOrEqual(1);
      expect(m.phase).toBeLessThanOrEqual(6);
      expect(m.id).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
    }
  });

  it("resolves every icon name to a real icon of the icon set, never the fallback", () => {
    const names = new Set([...MODULES.map((m) => m.icon), "Box", "FolderOpen", "Inbox"]);
    for (const name of names) {
      const icon = resolveIcon(name);
      expect(icon, name).toBe((lucide as Record<string, unknown>)[name]);
      expect(icon === FALLBACK_ICON, name).toBe(false);
    }
    for (const [name, icon] of Object.entries(ICONS)) {
      expect(icon, name).toBe((lucide as Record<string, unknown>)[name]);
      expect(icon, name).toBeTruthy();
    }
    expect(resolveIcon("NoSuchIcon")).toBe(lucide.Circle);
  });

  it("gives the menu six groups and 25 tools; Portfolio Intelligence is all future", () => {
    const groups = MODULE_GROUPS.filter((g) => visibleModules().some((m) => m.group === g));
    expect(groups).toEqual(["Workspace", "Project Simulation", "Schedule Intelligence", "Risk and Forecasting", "Turnaround", "Administration"]);
    expect(functionalToolCount()).toBe(25);
  });

  it("names only catalogue modules as pages; the page modules are the functional ones", () => {
    expect(PAGE_MODULE_IDS).toHaveLength(25);
    for (const id of PAGE_MODULE_IDS) expect(findModule(id)?.status).toBe("functional");
    expect(findModule("bogus")).toBeUndefined();
  });

  it("routes a loaded component to every module with a page, and keeps the Power BI flag on page modules", async () => {
    expect(Object.keys(PAGE_LOADERS).sort()).toEqual([...PAGE_MODULE_IDS].sort());
    for (const [id, load] of Object.entries(PAGE_LOADERS)) expect(typeof (await load()).default, id).toBe("function");
    for (const m of MODULES) if (m.powerBi) expect(PAGE_MODULE_IDS, m.id).toContain(m.id);
    expect(MODULES.filter((m) => m.powerBi)).toHaveLength(22);
  });

  it("draws every page module with its own picture and every future module with the fallback", () => {
    for (const m of MODULES) {
      const own = PAGE_MODULE_IDS.includes(m.id);
      expect(motifName(m.id), m.id).toBe(own ? m.id : "home");
      expect(spriteGrid(m.id).filledCount(), m.id).toBeGreaterThan(10);
    }
    expect(SPRITE_IDS.sort()).toEqual([...PAGE_MODULE_IDS].sort());
  });

  it("uses short card titles where they exist", () => {
    expect(cardTitle(findModule("monte-carlo")!)).toBe("Monte Carlo");
    expect(cardTitle(findModule("project-overview")!)).toBe("Project Overview");
  });

  it("groups the roadmap by phase with Reporting for phase 2", () => {
    expect(roadmapGroups().map((g) => [g.heading, g.modules.map((m) => m.id)])).toEqual([
      ["Reporting", ["reports-export"]],
      ["Phase 5", ["weather-impact", "procurement-risk", "emergent-work", "workforce-shift", "production-loss"]],
      ["Phase 6", ["portfolio-simulator", "cross-project", "shared-resources", "ai-assistant"]],
    ]);
  });
});

describe("PixelGrid", () => {
  it("ignores cells outside, rounds coordinates and draws lines end to end", () => {
    const g = new PixelGrid(4, 4);
    g.set(-1, 0, "r").set(4, 4, "r").set(1.4, 2.6, "b");
    expect(g.filledCount()).toBe(1);
    expect(g.get(1, 3)).toBe("b");
    const l = new PixelGrid(8, 8).line(0, 0, 7, 3, "w");
    expect(l.get(0, 0)).toBe("w");
    expect(l.get(7, 3)).toBe("w");
    expect(l.filledCount()).toBe(8);
    expect(new PixelGrid(3, 3).line(1, 1, 1, 1, "w").filledCount()).toBe(1);
  });

  it("draws frames, rings and rows with '.' left unchanged", () => {
    expect(new PixelGrid(5, 5).frame(0, 0, 5, 5, "g").filledCount()).toBe(16);
    const ring = new PixelGrid(9, 9).circle(4, 4, 3, "w", false);
    expect(ring.get(4, 4)).toBeNull();
    expect(ring.get(4, 1)).toBe("w");
    const r = new PixelGrid(3, 1).set(1, 0, "k").rows(0, 0, ["r.r"]);
    expect(r.cells[0]).toEqual(["r", "k", "r"]);
  });
});
