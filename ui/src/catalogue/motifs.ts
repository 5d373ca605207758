// The pixel pictures of the modules, one motif per module with a page, "home" for all others.
import { PixelGrid } from "./pixelGrid";

type Motif = (g: PixelGrid) => void;

const MOTIFS: Record<string, Motif> = {
  "project-overview": (g) => {
    g.frame(1, 1, 14, 14, "g");
    g.rect(3, 9, 2, 4, "b").rect(6, 6, 2, 7, "n").rect(9, 4, 2, 9, "r").rect(12, 7, 1, 6, "y");
  },
  "schedule-explorer": (g) => {
    g.rect(1, 2, 6, 2, "b").rect(5, 7, 6, 2, "n").rect(9, 12, 6, 2, "r");
    g.line(6, 4, 6, 6, "w").line(10, 9, 10, 11, "w");
  },
  "scenario-manager": (g) => {
    g.line(2, 13, 7, 8, "w").line(7, 8, 13, 2, "w").line(7, 8, 13, 13, "w");
    g.circle(2, 13, 1.2, "b").circle(7, 8, 1.2, "y").circle(13, 2, 1.2, "r").circle(13, 13, 1.2, "n");
  },
  "project-simulator": (g) => {
    for (let y = 2; y <= 13; y++) g.rect(4, y, Math.max(1, Math.round((6 - Math.abs(y - 7.5)) * 1.7)), 1, "r");
    g.set(5, 4, "w").set(5, 5, "w");
  },
  "monte-carlo": (g) => {
    g.rect(2, 2, 12, 12, "w").frame(2, 2, 12, 12, "g");
    for (const [x, y] of [[4, 4], [10, 4], [7, 7], [4, 10], [10, 10]]) g.rect(x, y, 2, 2, "r");
  },
  "delay-impact": (g) => {
    g.rect(3, 1, 10, 1, "g").rect(3, 14, 10, 1, "g");
    for (let i = 0; i < 6; i++) {
      g.rect(4 + i, 2 + i, 8 - 2 * i, 1, "w");
      g.rect(4 + i, 13 - i, 8 - 2 * i, 1, "w");
    }
    g.rect(6, 4, 4, 1, "y").rect(7, 5, 2, 1, "y").rect(8, 7, 1, 3, "y").rect(5, 12, 6, 1, "y").rect(6, 11, 4, 1, "y");
  },
  "schedule-compression": (g) => {
    g.rect(6, 3, 4, 10, "r").rect(6, 3, 1, 10, "d");
    g.line(0, 8, 4, 8, "w").set(3, 7, "w").set(3, 9, "w").set(2, 6, "w").set(2, 10, "w");
    g.line(11, 8, 15, 8, "w").set(12, 7, "w").set(12, 9, "w").set(13, 6, "w").set(13, 10, "w");
  },
  "resource-optimization": (g) => {
    g.circle(4.5, 4, 1.6, "b").rect(2, 7, 6, 7, "b");
    g.circle(11.5, 4, 1.6, "n").rect(9, 7, 6, 7, "n");
  },
  "calendar-simulator": (g) => {
    g.rect(2, 3, 12, 11, "w").rect(2, 3, 12, 3, "r");
    g.rect(5, 1, 1, 3, "g").rect(10, 1, 1, 3, "g");
    for (let y = 7; y <= 12; y += 2) for (let x = 4; x <= 12; x += 2) g.set(x, y, "g");
    g.set(8, 9, "r");
  },
  "productivity-simulator": (g) => {
    g.circle(8, 10, 6, "w", false);
    for (let y = 11; y < 16; y++) for (let x = 0; x < 16; x++) g.cells[y][x] = null;
    g.rect(2, 11, 12, 1, "g");
    g.line(8, 10, 12, 5, "r").set(8, 10, "w").set(3, 9, "n").set(13, 9, "r");
  },
  "schedule-health": (g) => {
    g.rows(1, 3, [
      "..rrr...rrr...",
      ".rrrrr.rrrrr..",
      "rrwwrrrrrrrrr.",
      "rrwrrrrrrrrrr.",
      "rrrrrrrrrrrrr.",
      ".rrrrrrrrrrr..",
      "..rrrrrrrrr...",
      "...rrrrrrr....",
      "....rrrrr.....",
      ".....rrr......",
      "......r.......",
    ]);
  },
  "critical-path": (g) => {
    g.line(2, 12, 6, 5, "r").line(6, 5, 10, 10, "r").line(10, 10, 14, 3, "r");
    for (const [x, y] of [[2, 12], [6, 5], [10, 10], [14, 3]]) g.circle(x, y, 1.1, "w");
  },
  "schedule-comparison": (g) => {
    g.line(8, 1, 8, 14, "g");
    g.rect(1, 3, 5, 2, "b").rect(1, 7, 4, 2, "b").rect(1, 11, 6, 2, "b");
    g.rect(9, 3, 6, 2, "y").rect(9, 7, 5, 2, "y").rect(9, 11, 3, 2, "y");
  },
  "change-detective": (g) => {
    g.circle(6, 6, 4, "w", false).circle(6, 6, 2.2, "b");
    g.line(9, 9, 14, 14, "y").line(10, 9, 14, 13, "y");
  },
  "baseline-manager": (g) => {
    g.rect(3, 1, 1, 14, "g").rect(2, 14, 4, 1, "g");
    g.rect(4, 2, 9, 6, "n");
    for (let i = 0; i < 3; i++) g.rect(6 + 2 * i, 2 + (i % 2), 1, 1, "w");
  },
  "risk-register": (g) => {
    g.rows(2, 1, [
      "rrrrrrrrrrrr",
      "rrrrrrrrrrrr",
      "rrrrrwwrrrrr",
      "rrrrrwwrrrrr",
      "rrrrrwwrrrrr",
      "rrrrrwwrrrrr",
      "rrrrrwwrrrrr",
      ".rrrrrrrrrr.",
      ".rrrrwwrrrr.",
      "..rrrwwrrr..",
      "...rrrrrr...",
      "....rrrr....",
      ".....rr.....",
    ]);
  },
  "schedule-risk": (g) => {
    for (let x = 1; x <= 14; x++) {
      const y = Math.round(13 - 9 * Math.exp(-((x - 7.5) ** 2) / 8));
      g.line(x, y, x, 13, "b");
      g.set(x, y, "w");
    }
    g.line(11, 2, 11, 14, "r").rect(0, 14, 16, 1, "g");
  },
  "cost-risk": (g) => {
    g.circle(8, 8, 6.2, "y").circle(8, 8, 6.2, "d", false);
    g.rows(6, 3, ["..k.", ".kkk", "k.k.", ".kk.", "..kk", "kkk.", "..k."]);
  },
  "progress-forecasting": (g) => {
    g.line(1, 1, 1, 14, "g").line(1, 14, 14, 14, "g");
    g.line(2, 12, 5, 9, "n").line(5, 9, 8, 10, "n").line(8, 10, 13, 3, "n");
    g.rect(11, 2, 3, 1, "n").rect(13, 2, 1, 3, "n");
  },
  "recovery-plan": (g) => {
    g.circle(7.5, 7.5, 6, "w").circle(7.5, 7.5, 2.6, "k");
    for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (g.get(x, y) === "k") g.cells[y][x] = null;
    for (let y = 0; y < 16; y++) {
      for (let x = 0; x < 16; x++) {
        const dx = Math.abs(x - 7.5);
        const dy = Math.abs(y - 7.5);
        if (g.get(x, y) === "w" && (dx < 1.6 || dy < 1.6)) g.set(x, y, "r");
      }
    }
  },
  "turnaround-simulator": (g) => {
    g.rect(1, 9, 14, 6, "g");
    for (let i = 0; i < 3; i++) g.line(1 + 4 * i, 9, 4 + 4 * i, 6, "g").line(4 + 4 * i, 6, 4 + 4 * i, 9, "g");
    g.rect(12, 2, 2, 7, "g").circle(13, 1, 1, "w");
    g.rect(3, 11, 2, 2, "y").rect(7, 11, 2, 2, "y").rect(11, 11, 2, 2, "y");
  },
  "simulation-history": (g) => {
    g.circle(8, 8, 6, "w", false).line(8, 8, 8, 4, "w").line(8, 8, 11, 9, "r").set(8, 8, "y");
    g.set(8, 2, "b").set(14, 8, "b").set(8, 14, "b").set(2, 8, "b");
  },
  "p6-connection": (g) => {
    g.rect(6, 1, 1, 4, "w").rect(10, 1, 1, 4, "w");
    g.rect(4, 5, 9, 5, "g").rect(5, 10, 7, 1, "g").rect(7, 11, 3, 1, "g");
    g.line(8, 12, 8, 15, "n").set(6, 7, "n");
  },
  settings: (g) => {
    g.circle(8, 8, 4.5, "g");
    for (const [x, y] of [[7, 1], [7, 13], [1, 7], [13, 7], [3, 3], [11, 3], [3, 11], [11, 11]]) g.rect(x, y, 2, 2, "g");
    g.circle(8, 8, 1.6, "w");
  },
  "future-roadmap": (g) => {
    g.rows(4, 0, [
      "...ww...",
      "..wwww..",
      "..wbbw..",
      "..wbbw..",
      "..wwww..",
      "..wwww..",
      ".rwwwwr.",
      "rrwwwwrr",
      "rr.ww.rr",
      "r......r",
      "...yy...",
      "..yrry..",
      "...rr...",
      "...y....",
    ]);
  },
  home: (g) => {
    g.line(1, 8, 8, 1, "r").line(8, 1, 15, 8, "r").line(2, 8, 8, 2, "r").line(8, 2, 14, 8, "r");
    g.rect(3, 8, 10, 7, "w").rect(7, 11, 2, 4, "d").rect(4, 10, 2, 2, "b").rect(10, 10, 2, 2, "b");
  },
};

export const SPRITE_IDS = Object.keys(MOTIFS).filter((k) => k !== "home");

/** The motif name a module id draws with: its own, else the fallback "home". */
export function motifName(id: string): string {
  return Object.prototype.hasOwnProperty.call(MOTIFS, id) ? id : "home";
}

const cache = new Map<string, PixelGrid>();

export function spriteGrid(id: string): PixelGrid {
  const name = motifName(id);
  let g = cache.get(name);
  if (!g) {
    g = new PixelGrid(16, 16);
    MOTIFS[name](g);
    cache.set(name, g);
  }
  return g;
}

let logo: PixelGrid | null = null;

/** The program's logo: a red "N" on a ring of nodes, 26 x 26 cells. */
export function logoGrid(): PixelGrid {
  if (!logo) {
    const g = new PixelGrid(26, 26);
    g.circle(12.5, 12.5, 11, "d", false);
    g.rect(6, 6, 3, 14, "r").rect(17, 6, 3, 14, "r");
    g.line(8, 6, 18, 19, "r").line(9, 6, 19, 19, "r").line(7, 7, 17, 20, "r");
    g.set(12.5, 1.5, "w").set(23.5, 12.5, "w").set(12.5, 23.5, "w").set(1.5, 12.5, "w");
    logo = g;
  }
  return logo;
}
