import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const SCRIPT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../tools/check-styles.mjs");
let root = "";

function check(files: Record<string, string>) {
  root = mkdtempSync(path.join(tmpdir(), "styles-"));
  for (const [name, text] of Object.entries(files)) {
    const file = path.join(root, "src", name);
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, text);
  }
  const run = spawnSync(process.execPath, [SCRIPT, path.join(root, "src")], { encoding: "utf8" });
  return { status: run.status, lines: run.stderr.split("\n").filter((l) => l.startsWith("src/")).sort() };
}

afterEach(() => rmSync(root, { recursive: true, force: true }));

describe("the style sheets check", () => {
  const tree = {
    "main.tsx": 'import { App } from "./app/App";\nimport "./styles/app.css";\n',
    "app/App.tsx": 'import "../styles/theme.css";\nconst Page = () => import("../pages/a/A");\n',
    "styles/app.css": "/* .not-a-class { } */\n.btn, .panel > .head { color: red; }\n@media (max-width: 10.5em) { .btn { width: 1px; } }\n",
    "styles/theme.css": ':root { --x: url("a.png"); }\n.dark .muted { color: grey; }\n',
    "components/Legend.tsx": 'import "./legend.css";\nexport const Legend = () => <div className="legend btn" />;\n',
    "components/legend.css": ".legend { display: flex; }\n",
    "components/index.ts": 'export { Legend } from "./Legend";\nimport type { T } from "../shared/kit/types";\n',
    "shared/kit/Gantt.tsx": 'import { Legend } from "../../components";\nimport "./kit.css";\nexport const G = () => <div className="gantt legend muted" />;\n',
    "shared/kit/Row.tsx": 'import { G } from "./Gantt";\nexport const R = (p: { on: boolean }) => <div className={`gantt-row${p.on ? " on" : ""} head`} />;\n',
    "shared/kit/kit.css": ".gantt, .gantt-row { display: block; }\n.gantt-row.on { color: red; }\n",
    "shared/kit/types.ts": "export type T = number;\n",
    "pages/a/A.tsx": 'import { R } from "../../shared/kit/Row";\nimport "./a.css";\nexport default () => <p className={x === "missing" ? "a-own" : undefined} />;\n',
    "pages/a/a.css": ".a-own { margin: 0; }\n.missing { color: red; }\n",
  };

  it("passes components that load their sheets themselves, through the modules they import, or as global sheets", () => {
    expect(check(tree)).toEqual({ status: 0, lines: [] });
  });

  it("names each file and class whose sheet the file does not load, in every className form", () => {
    const { status, lines } = check({
      ...tree,
      // Its sheet is loaded only by the page that draws it.
      "shared/kit/Gantt.tsx": 'import { Legend } from "../../components";\nexport const G = () => <div className="gantt legend muted" />;\n',
      "pages/a/A.tsx": 'import { R } from "../../shared/kit/Row";\nimport "../../shared/kit/kit.css";\nexport default () => <p className="a-own" />;\n',
      // A type-only import and a later import() load no sheet.
      "pages/b/B.tsx": 'import type { G } from "../../shared/kit/Gantt";\nconst l = () => import("../../components/Legend");\nexport default () => <p className={\'legend\'} />;\n',
      "pages/b/C.tsx": "export const C = ({ k }: { k: boolean }) => (\n  <p className={`${k ? `x ${\"gantt-row\"}` : 'a-own'}`} />\n);\n",
    });
    expect(status).toBe(1);
    expect(lines).toEqual([
      'src/pages/a/A.tsx:3: draws with "a-own" but loads none of src/pages/a/a.css',
      'src/pages/b/B.tsx:3: draws with "legend" but loads none of src/components/legend.css',
      'src/pages/b/C.tsx:2: draws with "a-own" but loads none of src/pages/a/a.css',
      'src/pages/b/C.tsx:2: draws with "gantt-row" but loads none of src/shared/kit/kit.css',
      'src/shared/kit/Gantt.tsx:2: draws with "gantt" but loads none of src/shared/kit/kit.css',
      'src/shared/kit/Row.tsx:2: draws with "gantt-row" but loads none of src/shared/kit/kit.css',
      'src/shared/kit/Row.tsx:2: draws with "on" but loads none of src/shared/kit/kit.css',
    ]);
  });
});
