// Shared pieces of the browser tests: Debian's Chromium through playwright-core, screenshots, servers.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const UI_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const REPO_DIR = path.resolve(UI_DIR, "..");
export const SCREENSHOT_DIR = path.join(REPO_DIR, "build", "ui-screenshots");
export const FIXTURES_DIR = path.resolve(REPO_DIR, "..", "shared", "fixtures", "p6");
export const NO_FIXTURES = `the P6 fixtures are not here (${FIXTURES_DIR})`;
export const CHROMIUM = process.env.NORVO_CHROMIUM || "/usr/bin/chromium";

let runFolder;

/**
 * A fresh folder for the files a scenario module writes, inside the run's own temporary folder (made on
 * first use), which removeWorkFolders removes with all it holds at the end of the run.
 */
export function workFolder(name) {
  if (!runFolder) {
    runFolder = mkdtempSync(path.join(tmpdir(), "norvo-e2e-"));
    // A run whose `after` never comes (its suite skipped, or failed to start) still leaves nothing behind.
    process.once("exit", removeWorkFolders);
  }
  return mkdtempSync(path.join(runFolder, `${name}-`));
}

/** Removes the run's temporary folder: the suites call it in their `after`. */
export function removeWorkFolders() {
  if (runFolder) rmSync(runFolder, { recursive: true, force: true });
  runFolder = undefined;
}

export async function launchBrowser() {
  const args = [];
  // Chromium refuses to start its sandbox as root; an ordinary user keeps it.
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args });
}

export async function screenshot(page, name) {
  mkdirSync(SCREENSHOT_DIR, { recursive: true });
  await page.screenshot({ path: path.join(SCREENSHOT_DIR, `${name}.png`) });
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

export async function waitFor(check, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      const v = await check();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
}

/** Starts `vite preview` over the built page on a free loopback port. */
export async function startPreview() {
  if (!existsSync(path.join(UI_DIR, "dist", "index.html"))) throw new Error("ui/dist is missing: run vite build first");
  const port = await freePort();
  const child = spawn(
    process.execPath,
    [path.join(UI_DIR, "node_modules", "vite", "bin", "vite.js"), "preview", "--host", "127.0.0.1", "--port", String(port), "--strictPort"],
    { cwd: UI_DIR, stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const url = `http://127.0.0.1:${port}/`;
  try {
    await waitFor(async () => (await fetch(url)).ok, `vite preview on ${url}`);
  } catch (e) {
    child.kill();
    throw new Error(`${e.message}\n${output}`);
  }
  return { url, stop: () => child.kill() };
}
