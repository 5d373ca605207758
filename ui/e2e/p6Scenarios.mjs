// The P6 connection page against the real program: a standalone database built for the run, and a
// P6 settings tree (APPDATA) of its own with one installation, so the registration preview has work.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { workFolder } from "./harness.mjs";

const work = workFolder("p6");
/** The APPDATA and LOCALAPPDATA the program is started with. */
export const p6Folders = { APPDATA: path.join(work, "Roaming"), LOCALAPPDATA: path.join(work, "Local") };
const settings = path.join(p6Folders.APPDATA, "Oracle", "Primavera P6", "P6 Professional", "23.12");
mkdirSync(settings, { recursive: true });
const CONFIG = path.join(settings, "Primavera.Config.xml");
const CONFIG_TEXT =
  "<Root>\n  <P6Professional>\n    <External_Applications>\n      <Other_Tool/>\n    </External_Applications>\n  </P6Professional>\n</Root>\n";
writeFileSync(CONFIG, CONFIG_TEXT);
const DB = path.join(work, "plan.db");

const SCRIPT = `
CREATE TABLE PROJECT (proj_id INTEGER, proj_short_name TEXT, project_flag TEXT, orig_proj_id INTEGER, last_recalc_date TEXT,
  plan_start_date TEXT, scd_end_date TEXT, strgy_priority_num INTEGER);
CREATE TABLE PROJWBS (wbs_id INTEGER, parent_wbs_id INTEGER, proj_id INTEGER, proj_node_flag TEXT, wbs_short_name TEXT, wbs_name TEXT,
  seq_num INTEGER, status_code TEXT);
CREATE TABLE TASK (task_id INTEGER, proj_id INTEGER, wbs_id INTEGER, task_code TEXT, task_name TEXT);
INSERT INTO PROJECT VALUES (1, 'ALPHA', 'Y', NULL, '2024-01-08 08:00', NULL, NULL, 5);
INSERT INTO PROJECT VALUES (2, 'BETA', 'Y', NULL, NULL, NULL, NULL, NULL);
INSERT INTO PROJWBS VALUES (10, NULL, 1, 'Y', 'ALPHA', 'Alpha plant', 1, 'WS_Open');
INSERT INTO PROJWBS VALUES (20, NULL, 2, 'Y', 'BETA', 'Beta plant', 2, NULL);
INSERT INTO TASK VALUES (100, 1, 10, 'A100', 'first');
INSERT INTO TASK VALUES (101, 1, 10, 'A101', 'second');
INSERT INTO TASK VALUES (200, 2, 20, 'B200', 'other');
`;

/** Builds the database with Python's sqlite3; false when there is no Python here. */
function buildDb() {
  try {
    execFileSync("python3", ["-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.executescript(sys.argv[2]); c.commit()", DB, SCRIPT]);
    return true;
  } catch {
    return false;
  }
}

export const p6Scenarios = {
  async "lists and loads projects of a standalone database, previews the registration and shows the diagnostics"(
    page,
    { open, shot, skip, program },
  ) {
    if (!program) return skip("the preview's stand-in bridge has no P6 database reader");
    if (!buildDb()) return skip("python3 with sqlite3 is not here to build the database");
    await open(page, "#/p6-connection");
    await page.getByText("Context received from P6").waitFor();
    assert.equal(await page.locator(".stat-card", { hasText: "Connection" }).locator(".stat-value").textContent(), "Standalone");
    assert.equal(await page.getByText("not supplied").count(), 12);

    await page.getByLabel("Standalone database path").fill(DB);
    await page.getByRole("button", { name: "List projects", exact: true }).click();
    await page.getByText("ALPHA Alpha plant").waitFor();
    assert.equal(await page.locator(".db-projects label").count(), 2);
    const load = page.getByRole("button", { name: /^Load \d+ selected$/ });
    assert.equal(await load.isDisabled(), true);
    await page.locator(".db-projects label", { hasText: "ALPHA" }).locator("input").check();
    await page.getByRole("button", { name: "Load 1 selected" }).click();
    const notice = page.locator(".notice-bar .notice-text");
    await notice.waitFor({ timeout: 20000 });
    assert.equal((await notice.textContent()).trim(), "Loaded 2 activities read-only from the P6 standalone database.");

    // The file becomes the live database: the picker shows its tree, filters it and opens a project live.
    await page.getByRole("button", { name: "Use for live loading" }).click();
    await notice.filter({ hasText: "Live P6 database set." }).waitFor({ timeout: 20000 });
    await page.getByRole("button", { name: "Open project…" }).click();
    const picker = page.getByRole("dialog", { name: "Open Project" });
    await picker.locator("tr", { hasText: "Beta plant" }).waitFor({ timeout: 20000 });
    assert.equal(await picker.locator("tbody tr").count(), 2);
    await picker.getByPlaceholder("Find EPS or project by ID or name").fill("alpha");
    await picker.locator("tr", { hasText: "Beta plant" }).waitFor({ state: "detached" });
    await picker.locator("tr", { hasText: "Alpha plant" }).click();
    await picker.getByRole("button", { name: "Open", exact: true }).click();
    await picker.waitFor({ state: "detached", timeout: 20000 });

    // The installation's row, then a dry run that changes nothing.
    const row = page.locator("tr", { hasText: "23.12" });
    await row.waitFor();
    assert.match(await row.textContent(), /P6Professional/);
    await page.getByRole("button", { name: "Preview" }).click();
    const reply = page.locator(".registration-reply");
    await reply.waitFor();
    const shown = JSON.parse(await reply.textContent());
    assert.equal(shown.results[0].report.dryRun, true);
    assert.equal(shown.results[0].report.action, "registered");
    assert.deepEqual(shown.results[0].report.preservedForeignEntries, ["P6Professional/Other_Tool"]);
    assert.equal(shown.launchPath, null);
    assert.equal(readFileSync(CONFIG, "utf8"), CONFIG_TEXT);

    await page.getByText("Connection troubleshooting").waitFor();
    assert.equal(await page.getByText("No problems detected.").count(), 1);
    await shot(page, "p6-connection");
  },
};
