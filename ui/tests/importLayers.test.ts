import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const SCRIPT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../tools/check-imports.mjs");
let root = "";

function tree(files: Record<string, string>): string {
  root = mkdtempSync(path.join(tmpdir(), "layers-"));
  for (const [name, text] of Object.entries(files)) {
    const file = path.join(root, "src", name);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, text);
  }
  return path.join(root, "src");
}

function check(src: string) {
  const run = spawnSync(process.execPath, [SCRIPT, src], { encoding: "utf8" });
  return { status: run.status, lines: run.stderr.split("\n").filter((l) => l.startsWith("src/")) };
}

afterEach(() => rmSync(root, { recursive: true, force: true }));

describe("the import layers check", () => {
  const allowed = {
    "pages/a/A.tsx": 'import { m } from "./aModel";\nimport { s } from "../../shared/s";\nimport type { R } from "../../engine/rTypes";\n',
    "pages/a/aModel.ts": "export const m = 1;\n",
    "pages/b/B.tsx": 'import "../../shared/s.css";\n',
    "shared/s.ts": 'import { c } from "../components/c";\nexport const s = c;\n',
    "components/c.ts": 'import type { R } from "../engine/rTypes";\nexport const c: R = 1;\n',
    "engine/rTypes.ts": 'import type { Q } from "./qTypes";\nexport type R = Q;\n',
    "engine/qTypes.ts": "export type Q = number;\n",
    "app/routes.tsx": 'import A from "../pages/a/A";\nconst lazy = () => import("../pages/b/B");\nimport { L } from "../layout/L";\n',
    "main.tsx": 'import { R } from "./app/routes";\nimport "./styles/app.css";\n',
    "catalogue/modules.ts": "export const MODULES = [];\n",
    "state/AppContext.tsx": 'import { MODULES } from "../catalogue/modules";\nimport type { R } from "../engine/rTypes";\n',
    "components/Link.tsx": 'import { useApp } from "../state/AppContext";\nimport "../styles/app.css";\n',
    "updates/store.ts": 'import { c } from "../components/c";\n',
    "layout/L.tsx": 'import { s } from "../shared/s";\nimport { u } from "../updates/store";\nimport { useApp } from "../state/AppContext";\n',
    "pages/settings/S.tsx": 'import { u } from "../../updates/store";\nimport { M } from "../../catalogue/modules";\n',
  };

  it("passes pages that use their own files, shared, engine and components, each layer on those below, and the app that routes to them", () => {
    expect(check(tree(allowed))).toEqual({ status: 0, lines: [] });
  });

  it("names every import across page folders or up into a page, in any import form", () => {
    const src = tree({
      ...allowed,
      "pages/a/A.tsx": allowed["pages/a/A.tsx"] + 'import { b } from "../b/bModel";\n',
      "pages/b/bModel.ts": 'export type { T } from "../a/aModel";\n',
      "pages/c/C.tsx": 'import "../../pages/a/a.css";\n',
      "pages/Top.tsx": 'import { m } from "./a/aModel";\n',
      "shared/s.ts": 'import type { X } from "../pages/a/aModel";\n',
      "engine/rTypes.ts": 'import type { Y } from "../pages/b/B";\n',
      "components/c.ts": 'const p = () => import("../pages/a/A");\n',
    });
    const { status, lines } = check(src);
    expect(status).toBe(1);
    expect(lines.sort()).toEqual([
      'src/components/c.ts:1: imports the page "../pages/a/A"',
      'src/engine/rTypes.ts:1: imports the page "../pages/b/B"',
      'src/pages/Top.tsx:1: imports "./a/aModel" from another page folder',
      'src/pages/a/A.tsx:4: imports "../b/bModel" from another page folder',
      'src/pages/b/bModel.ts:1: imports "../a/aModel" from another page folder',
      'src/pages/c/C.tsx:1: imports "../../pages/a/a.css" from another page folder',
      'src/shared/s.ts:1: imports the page "../pages/a/aModel"',
    ]);
  });

  it("names every import up the layers below the pages, and the loop it closes", () => {
    const src = tree({
      ...allowed,
      "components/c.ts": 'import { s } from "../shared/s";\nimport { BarChart } from "lucide-react";\n',
      "engine/rTypes.ts": 'import type { C } from "../components";\nimport type { D } from "../state/types";\n',
      "engine/qTypes.ts": 'import type { S } from "../shared/scenario/sTypes";\n',
    });
    const { status, lines } = check(src);
    expect(status).toBe(1);
    expect(lines.sort()).toEqual([
      "src/components/c.ts, src/shared/s.ts: import each other in a loop",
      'src/components/c.ts:1: imports "../shared/s" from shared, above components',
      'src/engine/qTypes.ts:1: imports "../shared/scenario/sTypes" from shared, above engine',
      'src/engine/rTypes.ts:1: imports "../components" from components, above engine',
      'src/engine/rTypes.ts:2: imports "../state/types" from state, above engine',
    ]);
  });

  it("names every import up into the composition root, the state, the catalogue and the frame, or across one layer", () => {
    const src = tree({
      ...allowed,
      "catalogue/modules.ts": 'export const page = () => import("../pages/a/A");\nimport { useApp } from "../state/AppContext";\n',
      "state/AppContext.tsx": 'import { formatNumber } from "../components/format";\n',
      "components/Link.tsx": 'import { AppRoutes } from "../app/routes";\n',
      "updates/store.ts": 'import { s } from "../shared/s";\n',
      "layout/L.tsx": 'import { P } from "../pages/settings/S";\n',
      "pages/settings/S.tsx": 'import { L } from "../../layout/L";\nimport { AppProvider } from "../../app/AppProvider";\n',
      "styles/theme.ts": 'import { c } from "../components/c";\n',
    });
    const { status, lines } = check(src);
    expect(status).toBe(1);
    expect(lines.sort()).toEqual([
      'src/catalogue/modules.ts:1: imports the page "../pages/a/A"',
      'src/catalogue/modules.ts:2: imports "../state/AppContext" from state, above catalogue',
      'src/components/Link.tsx:1: imports "../app/routes" from app, above components',
      "src/layout/L.tsx, src/pages/settings/S.tsx: import each other in a loop",
      'src/layout/L.tsx:1: imports the page "../pages/settings/S"',
      'src/pages/settings/S.tsx:1: imports "../../layout/L" from layout, beside pages',
      'src/pages/settings/S.tsx:2: imports "../../app/AppProvider" from app, above pages',
      'src/state/AppContext.tsx:1: imports "../components/format" from components, above state',
      'src/styles/theme.ts:1: imports "../components/c" from components, above styles',
      'src/updates/store.ts:1: imports "../shared/s" from shared, beside updates',
    ]);
  });

  it("names a top folder in no layer, an import from outside the source folder and every loop of imports", () => {
    const src = tree({
      ...allowed,
      "widgets/W.tsx": "export const W = 1;\n",
      "components/c.ts": 'import { d } from "./d";\nimport { x } from "../../elsewhere/x";\nexport const c = 1;\n',
      "components/d.ts": 'import { c } from "./c";\nexport const d = c;\n',
      "pages/a/aModel.ts": 'import { m } from "./aModel";\nexport const m = 1;\n',
    });
    const { status, lines } = check(src);
    expect(status).toBe(1);
    expect(lines.sort()).toEqual([
      "src/components/c.ts, src/components/d.ts: import each other in a loop",
      'src/components/c.ts:2: imports "../../elsewhere/x" from outside src',
      "src/pages/a/aModel.ts: imports itself",
      "src/widgets: a folder in no layer",
    ]);
  });
});
