// The project overview and progress forecasting pages against the real program, on takt.xer, a later
// update of it that the scenario writes, and wk2.xer.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES, workFolder } from "./harness.mjs";
import { editXer } from "./analysisScenarios.mjs";
import { deleteDatasets, importFile, invoke } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");
const WK2 = path.join(FIXTURES_DIR, "wk2.xer");
const LABELS = ["< 0", "0", "1–5", "6–10", "11–20", "21–44", "> 44"];

async function selection(page) {
  const datasets = await invoke(page, "list_datasets");
  return { datasetId: datasets[0].id, projectId: datasets[0].projects[0].projectId };
}

const card = (page, label) => page.locator(".stat-card", { has: page.locator(".eyebrow", { hasText: label }) }).first();
const toneOf = async (locator) => (await locator.locator(".stat-value").getAttribute("style")) ?? "";

export const overviewScenarios = {
  async "project overview: header, cards, float bars, S-curve, milestones, risks, WBS filter and notes on takt.xer"(page, { open, shot, skip, program }) {
    if (!program) return skip("the overview needs the program's project_overview");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/project-overview");
    await page.getByText("No schedule loaded").waitFor();
    await deleteDatasets(page);
    await page.reload();
    await page.getByText("No schedule loaded").waitFor();
    await importFile(page, TAKT, "TAKT");
    const reply = await invoke(page, "project_overview", await selection(page));

    await page.getByText("Total float distribution").waitFor();
    assert.match(await page.locator(".page-header").textContent(), /ID TAKT · P6 object 368 · data date 30-Nov-21 00:00/);
    // Variance: bad above half a day, ok otherwise; health: ok at 80, warn at 60, bad below.
    const variance = reply.scheduleVarianceDays.value;
    const varianceStyle = await toneOf(card(page, "Schedule variance"));
    if (variance === null) assert.match(varianceStyle, /var\(--text\)/);
    else assert.match(varianceStyle, variance > 0.5 ? /var\(--bad\)/ : /var\(--ok\)/);
    const score = reply.health.score;
    const scoreTone = score === null ? "text" : score >= 80 ? "ok" : score >= 60 ? "warn" : "bad";
    assert.match(await toneOf(card(page, "Schedule health")), new RegExp(`var\\(--${scoreTone}\\)`));
    await card(page, "Schedule health").getByText(`${reply.health.checksPassed}/${reply.health.checksApplicable} DCMA checks passed (preliminary)`).waitFor();
    assert.equal((await card(page, "Activities").locator(".stat-value").textContent()).trim(), "25");

    assert.deepEqual(await page.locator(".float-bar .bar-label").allTextContents(), LABELS);
    assert.deepEqual(
      (await page.locator(".float-bar .bar-value").allTextContents()).map((t) => Number(t.replace(/\D/g, ""))),
      reply.floatDistribution.map((b) => b.count),
    );
    await page.locator("svg[aria-label='S-curve']").waitFor();
    const dates = reply.sCurve.map((p) => p.date);
    const at = dates.findIndex((d) => d >= reply.project.dataDate.slice(0, 10));
    assert.equal(await page.locator(".data-date-marker").count(), at > 0 ? 1 : 0);
    await page.getByText("No upcoming milestones").waitFor();

    assert.equal(await page.locator(".risk-line").count(), 5);
    assert.equal((await page.locator(".risk-line b").first().textContent()).trim(), "Negative float");
    const assignments = `${reply.resourceAssignmentCount} resource assignment${reply.resourceAssignmentCount === 1 ? "" : "s"}`;
    await page.getByText(`${reply.relationshipCount} relationships · ${assignments} · cost data not present`).waitFor();

    const rows = page.locator(".wbs-table tbody tr");
    assert.equal(await rows.count(), reply.wbsBreakdown.length);
    if (reply.wbsBreakdown.length > 0) {
      const first = reply.wbsBreakdown[0];
      const filter = first.name.slice(0, 3).toUpperCase();
      await page.getByPlaceholder("Filter WBS…").fill(filter);
      const expected = reply.wbsBreakdown.filter((r) => `${r.code} ${r.name}`.toLowerCase().includes(filter.toLowerCase())).length;
      assert.equal(await rows.count(), expected);
      await page.getByPlaceholder("Filter WBS…").fill("");
    }
    const notes = page.locator("details.import-notes summary");
    if (reply.importWarnings.length >= 2) assert.equal((await notes.textContent()).trim(), `Import notes (${reply.importWarnings.length})`);
    else assert.equal(await notes.count(), 0);
    await shot(page, "project-overview");

    await page.getByRole("link", { name: "Health details" }).click();
    await page.waitForURL(/#\/schedule-health/);
  },

  async "progress forecasting: a later update of takt.xer against the earlier one, then wk2.xer's cost row"(page, { open, shot, skip, program }) {
    if (!program) return skip("the forecast needs the program's progress_forecast");
    if (!existsSync(TAKT) || !existsSync(WK2)) return skip(NO_FIXTURES);
    await open(page, "#/project-overview");
    await deleteDatasets(page);
    await page.reload();
    await page.getByText("No schedule loaded").waitFor();
    const work = workFolder("progress");
    const later = path.join(work, "takt-update.xer");
    writeFileSync(later, editXer(readFileSync(TAKT, "latin1"), { "PROJECT:368": { set: { last_recalc_date: "2021-12-15 00:00" } } }), "latin1");
    await importFile(page, TAKT, "TAKT");
    await page.getByText("Total float distribution").waitFor();
    await importFile(page, later, "TAKT");

    await page.evaluate(() => (location.hash = "#/progress-forecasting"));
    const select = page.getByLabel("Measure against baseline");
    await page.getByText("Complete vs planned").waitFor({ timeout: 20000 });
    assert.notEqual(await select.inputValue(), "");
    await page.getByText(/^The baseline has no budgeted cost/).waitFor();
    assert.match(await card(page, "SPI / SPI(t)").locator(".stat-sub").textContent(), /^schedule variance .* h$/);
    assert.equal(await card(page, "BAC").count(), 0);
    assert.equal(await page.locator(".updates-table tbody tr.current-update").count(), 1);
    assert.ok((await page.locator(".updates-table tbody tr").count()) >= 2);
    await page.locator("svg.value-chart").waitFor();
    await shot(page, "progress-takt");

    await page.evaluate(() => (location.hash = "#/project-overview"));
    await importFile(page, WK2, "TP");
    const sel = await selection(page);
    await page.evaluate((ref) => (location.hash = `#/progress-forecasting?compare=${ref}`), `ds:${sel.datasetId}:${sel.projectId}`);
    await page.getByText("Complete vs planned").waitFor({ timeout: 20000 });
    for (const label of ["BAC", "EAC (CPI)", "ETC", "VAC", "TCPI"]) await card(page, label).waitFor();
    await card(page, "BAC").getByText("baseline budget", { exact: true }).waitFor();
    await shot(page, "progress-wk2");
  },
};
