// Checks the page's import layers. From the bottom: src/engine (the commands and their records) imports
// nothing outside itself; src/components (plain widgets) imports no shared piece and no page; src/shared
// (what several pages use) imports no page; and a page folder (src/pages/<module id>/) imports no other
// page folder. Each layer builds on those below it, never on one above. Command argument and reply types
// belong in src/engine. Prints each offending import and exits 1 when there is one. An argument names
// another source folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src"));
const pages = path.join(src, "pages");
const SOURCE = /\.(ts|tsx|js|jsx|mjs)$/;
const SPECIFIER = /(?:\bfrom\s+|\bimport\s*\(\s*|\bimport\s+)(["'])([^"']+)\1/g;
const engine = path.join(src, "engine");
// The layers, lowest first; a file imports from its own layer and those below it.
const LAYERS = ["engine", "components", "shared", "pages"].map((name) => ({ name, dir: path.join(src, name) }));

function walk(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (SOURCE.test(e.name)) out.push(p);
  }
  return out;
}

const inside = (file, dir) => file === dir || file.startsWith(dir + path.sep);

/** The index in LAYERS of the layer a path lies in, or -1 outside them. */
const layerOf = (file) => LAYERS.findIndex((l) => inside(file, l.dir));

/** The page folder a path lies in ("" for a file directly in src/pages), or null outside src/pages. */
function pageFolder(file) {
  if (!inside(file, pages)) return null;
  const parts = path.relative(pages, file).split(path.sep);
  return parts.length > 1 ? parts[0] : "";
}

const problems = [];
for (const file of walk(src)) {
  const text = fs.readFileSync(file, "utf8");
  const from = pageFolder(file);
  const layer = layerOf(file);
  for (const m of text.matchAll(SPECIFIER)) {
    const spec = m[2];
    if (!spec.startsWith(".")) continue;
    const target = path.resolve(path.dirname(file), spec);
    const to = pageFolder(target);
    const targetLayer = layerOf(target);
    const line = text.slice(0, m.index).split("\n").length;
    const where = `${path.relative(path.dirname(src), file)}:${line}`;
    if (to !== null && layer >= 0 && layer < targetLayer) problems.push(`${where}: imports the page "${spec}"`);
    else if (to !== null && from !== null && from !== to) problems.push(`${where}: imports "${spec}" from another page folder`);
    else if (layer >= 0 && layer < targetLayer) problems.push(`${where}: imports "${spec}" from ${LAYERS[targetLayer].name}, above ${LAYERS[layer].name}`);
    else if (inside(file, engine) && !inside(target, engine)) problems.push(`${where}: imports "${spec}" from outside the engine`);
  }
}

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error(`import layers: ${problems.length} import(s) across page folders or up the layers`);
  process.exit(1);
}
console.log("import layers: engine, components, shared and pages import only their own layer and those below; no page imports another");
