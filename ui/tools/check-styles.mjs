// Checks that every component loads the style sheets it draws with, so that a page looks the same
// whichever page was opened first. For each .tsx file under src it reads the class names written out in
// its className attributes (className="a b", and the quoted strings and the literal parts of template
// strings inside className={...}); a class that some style sheet defines must be defined in a sheet the
// file loads: one it imports, or one imported by a module it imports (statically, through any depth within
// src), or a global sheet (those main.tsx and app/ import, loaded for every page). Classes no sheet defines
// are not looked at, nor class names built at run time. Prints each file and class without its sheet and
// exits 1 when there is one. An argument names another source folder.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { resolved, walk } from "./sources.mjs";

const src = path.resolve(process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "src"));
// Static imports and re-exports, not type-only ones nor import() (a module loaded later).
const STATIC = /^\s*(?:import|export)\s+(type\s+)?(?:[^;"']*?\bfrom\s*)?(["'])([^"']+)\2/gm;
const CLASS = /^-?[_a-zA-Z][\w-]*$/;

/** The class names a sheet's selectors name (comments left out; declarations are not selectors). */
function sheetClasses(text) {
  const classes = new Set();
  const bare = text.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const m of bare.matchAll(/([^{};]*)\{/g)) {
    if (m[1].trim().startsWith("@")) continue;
    for (const c of m[1].matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) classes.add(c[1]);
  }
  return classes;
}

/**
 * The class names written in the className attributes of a component's text, each with its line. Inside
 * className={...}: every quoted string, and the literal parts of template strings, save a string compared
 * with === or !== (a value, not a class).
 */
function usedClasses(text) {
  const used = [];
  const add = (words, at) => {
    const line = text.slice(0, at).split("\n").length;
    for (const w of words.split(/\s+/)) if (CLASS.test(w)) used.push({ name: w, line });
  };
  for (const m of text.matchAll(/\bclassName\s*=\s*(?:"([^"]*)"|'([^']*)'|\{)/g)) {
    if (m[1] !== undefined || m[2] !== undefined) {
      add(m[1] ?? m[2], m.index);
      continue;
    }
    scanExpression(text, m.index + m[0].length, (literal, at) => add(literal, at));
  }
  return used;
}

/**
 * Walks a JS expression from `i` to its closing brace, calling `found(text, index)` for each string literal
 * and each literal part of a template string (nested templates too), save strings compared with ===/!==.
 * Answers the index after the closing brace.
 */
function scanExpression(text, i, found) {
  let depth = 0;
  const compared = (start, end) => /[!=]==?\s*$/.test(text.slice(Math.max(0, start - 5), start)) || /^\s*[!=]==?/.test(text.slice(end, end + 5));
  while (i < text.length) {
    const c = text[i];
    if (c === '"' || c === "'") {
      const end = text.indexOf(c, i + 1);
      if (end < 0) return text.length;
      if (!compared(i, end + 1)) found(text.slice(i + 1, end), i);
      i = end + 1;
    } else if (c === "`") {
      i = scanTemplate(text, i + 1, found);
    } else if (c === "{") {
      depth += 1;
      i += 1;
    } else if (c === "}") {
      if (depth === 0) return i + 1;
      depth -= 1;
      i += 1;
    } else i += 1;
  }
  return i;
}

/** Walks a template string from after its opening backquote; answers the index after its closing one. */
function scanTemplate(text, i, found) {
  let part = i;
  while (i < text.length) {
    if (text[i] === "\\") i += 2;
    else if (text[i] === "`") {
      found(text.slice(part, i), part);
      return i + 1;
    } else if (text.startsWith("${", i)) {
      found(text.slice(part, i), part);
      i = scanExpression(text, i + 2, found);
      part = i;
    } else i += 1;
  }
  return i;
}

/** The modules and sheets a file imports statically, resolved within src. */
function importsOf(file, text) {
  const modules = [];
  const sheets = [];
  for (const m of text.matchAll(STATIC)) {
    if (m[1] || !m[3].startsWith(".")) continue;
    const target = path.resolve(path.dirname(file), m[3]);
    if (target.endsWith(".css")) sheets.push(target);
    else {
      const to = resolved(target);
      if (to !== null) modules.push(to);
    }
  }
  return { modules, sheets };
}

const shown = (file) => path.relative(path.dirname(src), file);
const files = walk(src).sort();
const texts = new Map(files.map((f) => [f, fs.readFileSync(f, "utf8")]));
const imports = new Map(files.map((f) => [f, importsOf(f, texts.get(f))]));

// Which sheets define each class.
const definedIn = new Map();
for (const sheet of walk(src, /\.css$/).sort())
  for (const c of sheetClasses(fs.readFileSync(sheet, "utf8"))) {
    if (!definedIn.has(c)) definedIn.set(c, []);
    definedIn.get(c).push(sheet);
  }

// The global sheets: those main.tsx and the composition root import themselves.
const global = new Set(
  files.filter((f) => path.relative(src, f) === "main.tsx" || path.relative(src, f).split(path.sep)[0] === "app").flatMap((f) => imports.get(f).sheets),
);

// The sheets a file loads: its own, and those of every module it imports, through any depth.
const loads = new Map();
function loaded(file) {
  if (loads.has(file)) return loads.get(file);
  const sheets = new Set(global);
  // A loop of imports (which the import layers check refuses) ends here: a file in it may then miss a
  // sheet and be named, never pass unchecked.
  loads.set(file, sheets);
  const own = imports.get(file) ?? { modules: [], sheets: [] };
  for (const s of own.sheets) sheets.add(s);
  for (const m of own.modules) for (const s of loaded(m)) sheets.add(s);
  return sheets;
}
const problems = [];
let checked = 0;
for (const file of files.filter((f) => f.endsWith(".tsx"))) {
  const sheets = loaded(file);
  const seen = new Set();
  for (const { name, line } of usedClasses(texts.get(file))) {
    const defining = definedIn.get(name);
    if (!defining || seen.has(name)) continue;
    seen.add(name);
    checked += 1;
    if (defining.some((s) => sheets.has(s))) continue;
    problems.push(`${shown(file)}:${line}: draws with "${name}" but loads none of ${defining.map(shown).join(", ")}`);
  }
}

if (problems.length > 0) {
  for (const p of problems) console.error(p);
  console.error(`style sheets: ${problems.length} class(es) drawn without their sheet: import the sheet in the component that draws with it`);
  process.exit(1);
}
console.log(`style sheets: ${checked} uses of ${definedIn.size} defined classes, each with its sheet loaded (${global.size} global)`);
