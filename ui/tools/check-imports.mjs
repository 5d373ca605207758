// Checks the page's import layers: a page folder (src/pages/<module id>/) imports no other page folder,
// and nothing under src/engine, src/components or src/shared imports a page. What several pages use
// belongs in src/shared (or below it); command argument and reply types belong in src/engine.
// Prints each offending import and exits 1 when there is one. An argument names another source folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src"));
const pages = path.join(src, "pages");
const SOURCE = /\.(ts|tsx|js|jsx|mjs)$/;
const SPECIFIER = /(?:\bfrom\s+|\bimport\s*\(\s*|\bimport\s+)(["'])([^"']+)\1/g;
const BELOW_PAGES = ["engine", "components", "shared"].map((d) => path.join(src, d));

function walk(dir, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else if (SOURCE.test(e.name)) out.push(p);
  }
  return out;
}

const inside = (file, dir) => file === dir || file.startsWith(dir + path.sep);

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
  const below = BELOW_PAGES.some((d) => inside(file, d));
  for (const m of text.matchAll(SPECIFIER)) {
    const spec = m[2];
    if (!spec.startsWith(".")) continue;
    const target = path.resolve(path.dirname(file), spec);
    const to = pageFolder(target);
    if (to === null) continue;
    const line = text.slice(0, m.index).split("\n").length;
    const where = `${path.relative(path.dirname(src), file)}:${line}`;
    if (below) problems.push(`${where}: imports the page "${spec}"`);
    else if (from !== null && from !== to) problems.push(`${where}: imports "${spec}" from another page folder`);
  }
}

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error(`import layers: ${problems.length} import(s) across page folders or up into a page`);
  process.exit(1);
}
console.log("import layers: no page imports another page; engine, components and shared import no page");
