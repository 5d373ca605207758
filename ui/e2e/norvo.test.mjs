// The page as the program serves it: `norvo` without a window, with its own data and runtime folders.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { REPO_DIR, launchBrowser, removeWorkFolders, screenshot, waitFor } from "./harness.mjs";
import { scenarios } from "./scenarios.mjs";
import { analysisScenarios } from "./analysisScenarios.mjs";
import { healthScenarios } from "./healthScenarios.mjs";
import { planningScenarios } from "./planningScenarios.mjs";
import { mcScenarios } from "./mcScenarios.mjs";
import { plannersScenarios } from "./plannersScenarios.mjs";
import { overviewScenarios } from "./overviewScenarios.mjs";
import { p6Folders, p6Scenarios } from "./p6Scenarios.mjs";
import { liveScenarios } from "./liveScenarios.mjs";
import { powerBiScenarios } from "./powerBiScenarios.mjs";
import { turnaroundScenarios } from "./turnaroundScenarios.mjs";
import { planners2Scenarios } from "./planners2Scenarios.mjs";
import { scaleScenarios } from "./scaleScenarios.mjs";
import { timescaleScenarios } from "./timescaleScenarios.mjs";
import { smallWindowScenarios } from "./smallWindowScenarios.mjs";
import { trustScenarios } from "./trustScenarios.mjs";
import { fitScenarios } from "./fitScenarios.mjs";
import { layoutBScenarios } from "./layoutBScenarios.mjs";
import { layoutCScenarios } from "./layoutCScenarios.mjs";
import { uiAFitScenarios } from "./uiAFitScenarios.mjs";

const NORVO = process.env.NORVO_BIN || path.join(REPO_DIR, "build", "app", "norvo");
const missing = existsSync(NORVO) ? false : `the program is not built yet (${NORVO} does not exist)`;
if (missing) console.log(`# skipping the tests against norvo: ${missing}`);

describe("the page served by norvo", { skip: missing }, () => {
  let child;
  let output = "";
  let home;
  let instance;
  let browser;
  let context;

  before(async () => {
    home = mkdtempSync(path.join(tmpdir(), "norvo-ui-e2e-"));
    const data = path.join(home, "data");
    const runtime = path.join(home, "run");
    mkdirSync(data, { recursive: true });
    mkdirSync(runtime, { recursive: true, mode: 0o700 });
    child = spawn(NORVO, [], {
      env: { ...process.env, ...p6Folders, NORVO_UI: "none", XDG_DATA_HOME: data, XDG_RUNTIME_DIR: runtime, NORVO_DISABLE_UPDATES: "1" },
      stdio: ["ignore", "pipe", "pipe"],
    });
    child.stdout.on("data", (d) => (output += d));
    child.stderr.on("data", (d) => (output += d));
    const file = path.join(runtime, "com.brantel.norvo", "instance.json");
    try {
      instance = await waitFor(() => {
        if (child.exitCode !== null) throw new Error(`norvo exited with ${child.exitCode}`);
        if (!existsSync(file)) return null;
        const v = JSON.parse(readFileSync(file, "utf8"));
        return v.port && v.token ? v : null;
      }, "norvo's instance.json");
    } catch (e) {
      throw new Error(`${e.message}\n${output}`);
    }
    browser = await launchBrowser();
    context = await browser.newContext({ viewport: { width: 1500, height: 950 } });
    // Sign the browser in once: the address with the start's secret sets the session cookie.
    const page = await context.newPage();
    const signIn = typeof instance.url === "string" && instance.url.includes("k=")
      ? instance.url
      : `http://127.0.0.1:${instance.port}/?k=${encodeURIComponent(instance.token)}`;
    await page.goto(signIn);
    await page.close();
  });

  after(async () => {
    await browser?.close();
    if (child && child.exitCode === null) {
      child.kill("SIGTERM");
      await new Promise((r) => {
        const t = setTimeout(() => {
          child.kill("SIGKILL");
          r();
        }, 5000);
        child.once("exit", () => {
          clearTimeout(t);
          r();
        });
      });
    }
    if (home) rmSync(home, { recursive: true, force: true });
    removeWorkFolders();
  });

  // One command of the service, as a script calls it.
  const call = async (cmd, args = {}) => {
    const r = await fetch(`http://127.0.0.1:${instance.port}/ipc/norvo_call`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${instance.token}` },
      body: JSON.stringify({ cmd, args }),
    });
    const reply = await r.json();
    if (!reply.ok) throw new Error(`${cmd}: ${reply.error}`);
    return reply.data;
  };
  // Each group of scenarios starts from an empty store: saved scenarios first (they hold their base
  // dataset), then the datasets.
  const emptyStore = async () => {
    const datasets = await call("list_datasets");
    for (const d of datasets)
      for (const p of d.projects ?? [])
        for (const sc of await call("scenario_list", { datasetId: d.id, projectId: p.projectId }))
          await call("scenario_delete", { id: sc.id });
    for (const d of datasets) await call("delete_dataset", { datasetId: d.id });
  };

  const env = {
    open: async (page, hash) => {
      await page.goto(`http://127.0.0.1:${instance.port}/${hash}`);
    },
    shot: (page, name) => screenshot(page, `norvo-${name}`),
    program: true,
  };

  // One line per group of scenarios; they run in this order against the one program.
  const groups = [
    scenarios,
    analysisScenarios,
    healthScenarios,
    planningScenarios,
    mcScenarios,
    plannersScenarios,
    overviewScenarios,
    p6Scenarios,
    liveScenarios,
    powerBiScenarios,
    turnaroundScenarios,
    planners2Scenarios,
    scaleScenarios,
    timescaleScenarios,
    smallWindowScenarios,
    trustScenarios,
    fitScenarios,
    layoutBScenarios,
    layoutCScenarios,
    uiAFitScenarios,
  ];
  // These groups start from an empty store; the others run on what the groups before them left.
  const firstOfGroup = new Set([analysisScenarios, overviewScenarios, powerBiScenarios].map((g) => Object.keys(g)[0]));
  for (const [name, run] of Object.entries(Object.assign({}, ...groups))) {
    it(name, async (t) => {
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(e.message));
      try {
        if (firstOfGroup.has(name)) await emptyStore();
        await run(page, { ...env, skip: (reason) => t.skip(reason) });
        if (errors.length) throw new Error(`errors on the page: ${errors.join("; ")}`);
      } catch (e) {
        await screenshot(page, `norvo-failed-${name.replace(/[^a-z0-9]+/gi, "-")}`).catch(() => {});
        throw e;
      } finally {
        await page.close();
      }
    });
  }
});
