// What the page's source checks share: the source files under a folder and the file an import names.
import fs from "node:fs";

export const SOURCE = /\.(ts|tsx|js|jsx|mjs)$/;
const RESOLVE = ["", ".ts", ".tsx", ".js", ".jsx", ".mjs", "/index.ts", "/index.tsx", "/index.js"];

/** The files under `dir` whose names match `pattern` (source files by default), depth first. */
export function walk(dir, pattern = SOURCE, out = []) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = `${dir}/${e.name}`;
    if (e.isDirectory()) walk(p, pattern, out);
    else if (pattern.test(e.name)) out.push(p);
  }
  return out;
}

/** The source file an import names, or null when it names none (a style sheet, a missing file). */
export function resolved(target) {
  for (const suffix of RESOLVE) {
    const candidate = target + suffix;
    if (SOURCE.test(candidate) && fs.existsSync(candidate) && fs.statSync(candidate).isFile()) return candidate;
  }
  return null;
}
