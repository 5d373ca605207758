// Checks the page's import layers. Every top folder of src lies in one layer; from the bottom:
//   engine, styles      the commands and their records; the style sheets
//   catalogue           the table of modules: facts only, it knows no page
//   state               what widgets read: the session, the selection, the hand-off, module links
//   components          plain widgets
//   shared, updates     what several pages use; the self-update's store and banner
//   pages, layout       one folder per module's page; the frame drawn around the page
//   app                 the composition root: the state's provider, the routes and the page loaders
//                       (with main.tsx, directly in src)
// A file imports from its own folder and from the layers below its own, never from a layer above nor from
// another folder of its own layer; a page folder imports no other page folder, and only the composition
// root names a page. A folder in no layer fails, and so does any loop of imports among the files (within a
// folder too). Command argument and reply types belong in src/engine. Prints each offending import and
// exits 1 when there is one. An argument names another source folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { SOURCE, resolved, walk } from "./sources.mjs";

const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src"));
const SPECIFIER = /(?:\bfrom\s+|\bimport\s*\(\s*|\bimport\s+)(["'])([^"']+)\1/g;
// The layers, lowest first; the folders of one layer do not import each other.
const LAYERS = [["engine", "styles"], ["catalogue"], ["state"], ["components"], ["shared", "updates"], ["pages", "layout"], ["app"]];
const ROOT = "app";
const rank = new Map(LAYERS.flatMap((folders, i) => folders.map((f) => [f, i])));

/** The top folder of src a path lies in (the root's for a file directly in src), or null outside src. */
function folderOf(file) {
  const parts = path.relative(src, file).split(path.sep);
  if (parts[0] === ".." || path.isAbsolute(parts[0])) return null;
  return parts.length > 1 || !SOURCE.test(parts[0]) ? parts[0] : ROOT;
}

/** The page folder a path lies in ("" for a file directly in src/pages), or null outside src/pages. */
function pageFolder(file) {
  const parts = path.relative(src, file).split(path.sep);
  if (parts[0] !== "pages" || parts.length < 2) return null;
  return parts.length > 2 ? parts[1] : "";
}

/** What is wrong with an import from `file` of `target`, or null when it keeps to the order. */
function problem(file, target, spec) {
  const from = folderOf(file);
  const to = folderOf(target);
  if (to === null) return `imports "${spec}" from outside src`;
  if (from === to && from !== "pages") return null;
  if (!rank.has(to)) return null; // reported once, as a folder in no layer
  const page = pageFolder(target);
  if (page !== null && from === "pages") return page === pageFolder(file) ? null : `imports "${spec}" from another page folder`;
  if (to === "pages" && from !== ROOT) return `imports the page "${spec}"`;
  if (rank.get(to) > rank.get(from)) return `imports "${spec}" from ${to}, above ${from}`;
  if (rank.get(to) === rank.get(from)) return `imports "${spec}" from ${to}, beside ${from}`;
  return null;
}

/** The sets of files that import each other in a loop (strongly connected, Tarjan), each sorted. */
function loops(graph) {
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const found = [];
  let next = 0;
  const visit = (v) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) !== index.get(v)) return;
    const part = [];
    let w;
    do {
      w = stack.pop();
      onStack.delete(w);
      part.push(w);
    } while (w !== v);
    if (part.length > 1 || (graph.get(v) ?? new Set()).has(v)) found.push(part.sort());
  };
  for (const v of [...graph.keys()].sort()) if (!index.has(v)) visit(v);
  return found.sort((a, b) => a[0].localeCompare(b[0]));
}

const shown = (file) => path.relative(path.dirname(src), file);
const problems = [];
const graph = new Map();
const files = walk(src).sort();
const unplaced = new Set(files.map(folderOf).filter((f) => !rank.has(f)));
for (const folder of [...unplaced].sort()) problems.push(`${shown(path.join(src, folder))}: a folder in no layer`);
for (const file of files) {
  const text = fs.readFileSync(file, "utf8");
  const edges = new Set();
  graph.set(file, edges);
  for (const m of text.matchAll(SPECIFIER)) {
    const spec = m[2];
    if (!spec.startsWith(".")) continue;
    const target = path.resolve(path.dirname(file), spec);
    const line = text.slice(0, m.index).split("\n").length;
    const to = resolved(target);
    const wrong = problem(file, to ?? target, spec);
    if (wrong !== null) problems.push(`${shown(file)}:${line}: ${wrong}`);
    if (to !== null) edges.add(to);
  }
}
for (const part of loops(graph)) {
  problems.push(`${part.map(shown).join(", ")}: ${part.length > 1 ? "import each other in a loop" : "imports itself"}`);
}

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error(`import layers: ${problems.length} problem(s): imports across page folders, up or across the layers, or in a loop`);
  process.exit(1);
}
console.log(`import layers: ${LAYERS.map((l) => l.join(" and ")).join(", then ")}; no page imports another, only app names a page, no loop`);
