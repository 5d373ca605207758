// The schedule health and critical path explorer pages against the real program, on takt.xer.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { download, importFile, invoke, sent } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");
const CATEGORIES = ["Logic", "Constraints & float", "Durations & dates", "Critical path", "Progress & performance", "Resources"];
const DEFAULTS = {
  logicPct: 5, leadsMax: 0, lagsPct: 5, fsPct: 90, longLagDays: 22, hardConstraintsPct: 5, highFloatDays: 44, highFloatPct: 5,
  highDurationDays: 44, highDurationPct: 5, missedPct: 5, cpliMin: 0.95, beiMin: 0.95, criticalPathTestDelayDays: 30, resourcesScored: false,
};

/** Imports takt.xer through the top bar (a repeat opens the stored dataset), which selects it. */
async function selectTakt(page, open, hash) {
  await open(page, hash);
  await importFile(page, TAKT, "TAKT");
}

async function settled(check, what) {
  for (let i = 0; i < 100; i++) {
    if (check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

export const healthScenarios = {
  async "schedule health: first failed check, categories, explorer hand-off, thresholds and CSV"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await selectTakt(page, open, "#/schedule-health");
    await page.getByRole("heading", { name: "Checks" }).waitFor();
    // takt.xer has two open ends against a limit of 5%: "Missing logic" is the first failed check with activities.
    await page.locator("tr.selected[data-check='logic']").waitFor();
    await page.getByRole("heading", { name: "Missing logic" }).waitFor();
    const categories = await page.locator("tr.category-row td").allTextContents();
    assert.deepEqual(categories, CATEGORIES.filter((c) => categories.includes(c)));
    assert.ok(categories.length >= 5, categories.join(", "));
    await shot(page, "schedule-health");

    await page.getByRole("button", { name: "Show in Schedule Explorer" }).click();
    await page.waitForURL(/#\/schedule-explorer\?.*filter=/);
    await page.locator(".chip", { hasText: "Filter: Missing logic (2)" }).waitFor();
    await page.goBack();
    await page.getByRole("heading", { name: "Checks" }).waitFor();

    const runs = sent(page, "schedule_health");
    await page.getByRole("button", { name: "Thresholds", exact: true }).click();
    await page.getByLabel("Missing logic").fill("12");
    await page.getByRole("button", { name: "Reset to DCMA defaults" }).click();
    await page.getByRole("button", { name: "Preview" }).click();
    await settled(() => runs.length === 1, "the preview");
    assert.deepEqual(runs[0].thresholds, DEFAULTS);
    await page.getByRole("button", { name: "Re-run" }).waitFor();  // the preview's reply is in

    await page.getByLabel("Missing logic").fill("9");
    await page.getByRole("button", { name: "Save as default" }).click();
    await page.locator(".notice-bar", { hasText: "Thresholds saved as your defaults." }).waitFor();
    await page.reload();
    await page.getByRole("heading", { name: "Checks" }).waitFor();
    await page.getByRole("button", { name: "Thresholds", exact: true }).click();
    assert.equal(await page.getByLabel("Missing logic").inputValue(), "9");
    await page.getByRole("cell", { name: "≤ 9%" }).waitFor();

    const csv = (await download(page, () => page.getByRole("button", { name: "Export CSV" }).click())).text;
    assert.ok(csv.startsWith("\uFEFFNorvo Schedule Health Analyzer\r\n"), csv.slice(0, 60));
    const report = await invoke(page, "schedule_health", {
      ...(await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")))),
      thresholds: null,
    });
    const flagged = report.checks.reduce((n, c) => n + c.activityIds.length, 0);
    const lines = csv.split("\r\n");
    const header = lines.indexOf("Check,Activity ID,Activity name,WBS,Status,Start,Finish,Original duration (d),Total float (d),Reason");
    assert.ok(header > 0);
    assert.equal(lines.length - header - 1, flagged);

    // Back to the defaults for the scenarios that follow.
    await page.getByRole("button", { name: "Reset to DCMA defaults" }).click();
    await page.getByRole("button", { name: "Save as default" }).click();
    await page.getByRole("cell", { name: "≤ 5%" }).first().waitFor();
  },

  async "critical path explorer: longest path, paths to find, traces, target, driving links and CSV"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await selectTakt(page, open, "#/critical-path");
    const title = page.locator(".view-title-text");
    await title.filter({ hasText: "Path 1 — longest path" }).waitFor();
    await shot(page, "critical-path");

    const asked = sent(page, "critical_paths");
    const paths = page.getByLabel("Paths to find");
    for (const [typed, kept] of [["0", "1"], ["75", "50"]]) {
      await paths.fill(typed);
      await paths.press("Enter");
      assert.equal(await paths.inputValue(), kept);
    }
    await settled(() => asked.length === 2, "two recalculations");
    assert.deepEqual(asked.map((a) => a.maxPaths), [1, 50]);
    await title.filter({ hasText: "Path 1 — longest path" }).waitFor();

    // Trace from the bar of the last activity of the longest path, then come back.
    const labels = page.locator(".diagram-label");
    const code = (await labels.last().locator("text").first().textContent()).trim();
    const id = await labels.last().getAttribute("data-activity");
    await page.locator(`.diagram-bar[data-activity="${id}"]`).click();
    await page.getByRole("heading", { name: new RegExp(`^${code} — `) }).waitFor();
    await page.getByRole("button", { name: "All predecessors" }).click();
    await title.filter({ hasText: `All predecessors of ${code}` }).waitFor();
    const counts = page.locator(".diagram-counts");
    const links = async () => Number(/· (\d+) relationships/.exec(await counts.textContent())[1]);
    const all = await links();
    await page.getByLabel("Driving links only").check();
    const driving = await links();
    assert.ok(driving < all, `${driving} driving of ${all}`);
    await page.getByLabel("Driving links only").uncheck();
    await page.getByRole("button", { name: "Back" }).click();
    await title.filter({ hasText: "Path 1 — longest path" }).waitFor();

    const csv = (await download(page, () => page.getByRole("button", { name: "Export CSV" }).click())).text;
    const rows = csv.split("\r\n");
    assert.ok(rows[0].startsWith("\uFEFFNorvo Critical Path Explorer,TAKT,Target:"), rows[0]);
    const reply = await invoke(page, "critical_paths", {
      ...(await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")))),
      targetId: null,
      maxPaths: 50,
    });
    assert.equal(rows.length - 4, reply.paths.reduce((n, p) => n + p.activityIds.length, 0));

    // Make the selected activity the target.
    const before = asked.length;
    await page.getByRole("button", { name: "Use as target" }).click();
    await settled(() => asked.length === before + 1, "the recalculation to the target");
    assert.equal(typeof asked[before].targetId, "number");
    await page.locator(".stat-card .eyebrow", { hasText: /^Target$/ }).waitFor();
  },
};
