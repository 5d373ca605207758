// The program's version is set once, by the build (`project(norvo VERSION …)` in the top CMakeLists.txt);
// the page's package and its lock file carry the same one so that they never read as another release.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const read = (file: string) => readFileSync(path.join(ui, file), "utf8");

describe("the page's version", () => {
  it("is the build's", () => {
    const built = /^project\(norvo\s+VERSION\s+(\S+)/m.exec(read("../CMakeLists.txt"))?.[1];
    expect(built).toMatch(/^\d+\.\d+\.\d+$/);
    const lock = JSON.parse(read("package-lock.json")) as { version: string; packages: Record<string, { version?: string }> };
    expect([JSON.parse(read("package.json")).version, lock.version, lock.packages[""].version]).toEqual([built, built, built]);
  });
});
