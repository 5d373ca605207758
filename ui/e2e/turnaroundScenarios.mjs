// The turnaround simulator against the real program, on a fresh import of takt.xer of its own.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { commandReply, download, freshCopy, importFile, notice } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

/** Clicks "Simulate outage" and answers the request's config and the service's reply. */
async function simulate(page) {
  const { args, reply } = await commandReply(page, "turnaround_run", () => page.getByRole("button", { name: "Simulate outage" }).click());
  await page.getByRole("button", { name: "Simulate outage" }).waitFor();
  return { config: args.config, reply };
}

const cards = (page) => page.getByTestId("turnaround-cards");
const card = (page, label) => cards(page).locator(".stat-card", { hasText: label });
const cardValue = async (page, label) => (await card(page, label).locator(".stat-value").textContent()).trim();
const cardSub = async (page, label) => (await card(page, label).locator(".stat-sub").textContent()).trim();

/** "YYYY-MM-DDTHH:MM" a number of days after another such text. */
function daysLater(text, days) {
  const ms = Date.parse(`${text}:00Z`) + days * 86_400_000;
  return new Date(ms).toISOString().slice(0, 16);
}

export const turnaroundScenarios = {
  async "plans a 24x7 takt outage with emergent work: cards, finish curve, shifts, phases, milestones, notes, CSV, a resource limit, save and reopen"(
    page,
    { open, shot, skip, program },
  ) {
    if (!program) return skip("needs the real program's turnaround planner");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    // A copy of its own, so that it is a new dataset and becomes the selection.
    await open(page, "#/turnaround-simulator");
    await importFile(page, freshCopy(TAKT, "takt-turnaround.xer", "\n\n\n\n\n"));
    await open(page, "#/turnaround-simulator");
    await page.getByText("Simulate the outage", { exact: true }).waitFor({ timeout: 30000 });
    const start = await page.getByLabel("Breaker-in / start").inputValue();
    assert.match(start, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/, "the window starts at the data date");
    assert.equal(await page.getByLabel("Shift pattern").inputValue(), "24x7");

    // Both risk switches off: no simulation, and the card says so.
    await page.getByLabel("Inspections may find extra work").uncheck();
    await page.getByLabel("Duration uncertainty on all work (min / ML / max %)").uncheck();
    const plain = await simulate(page);
    assert.equal(plain.config.iterations, 0);
    assert.equal(plain.config.windowEnd, null);
    assert.equal(plain.reply.risked, null);
    await cards(page).waitFor();
    assert.equal(await cardSub(page, "P80 with emergent work"), "risk not simulated");
    assert.equal(await cardSub(page, "Outage window"), "set a breaker-out time");
    assert.equal(await page.getByText("Chance of finishing by").count(), 0);

    // Emergent work and uncertainty on, a breaker-out 30 days on and a value per hour.
    await page.getByLabel("Inspections may find extra work").check();
    await page.getByLabel("Duration uncertainty on all work (min / ML / max %)").check();
    await page.getByLabel("Breaker-out / handover").fill(daysLater(start, 30));
    await page.getByLabel("Lost production per hour of outage").fill("250");
    const { config, reply } = await simulate(page);
    assert.deepEqual(
      { iterations: config.iterations, shift: config.shift, loss: config.productionLossPerHour, end: config.windowEnd },
      { iterations: 1000, shift: "24x7", loss: 250, end: `${daysLater(start, 30)}:00` },
    );
    assert.deepEqual(config.emergent, { scope: { kind: "all" }, probabilityPct: 20, minPct: 10, mlPct: 30, maxPct: 80 });
    assert.deepEqual(config.uncertainty, [-10, 0, 20]);
    assert.ok(reply.risked, "the outage was simulated");
    await page.getByText("Chance of finishing by").waitFor();

    assert.equal(await cardValue(page, "Outage window"), "720 h");
    assert.match(await cardSub(page, "Outage window"), /^\d{2}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2} → \d{2}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}$/);
    assert.match(await cardSub(page, "Current schedule"), /^finish \d{2}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}$/);
    assert.match(await cardSub(page, "Plan with this setup"), /^2 × 12 h shifts, 7 days \(round the clock\) · [\d,]+ h (over|spare)$/);
    assert.ok(reply.planHours < reply.currentHours, "round-the-clock shifts finish sooner");
    assert.match(await cardValue(page, "P80 with emergent work"), /^[\d,]+ h$/);
    assert.match(await cardSub(page, "P80 with emergent work"), /^P50 [\d,]+ h · \d+% on time$/);
    assert.match(await cardValue(page, "Lost production"), /^[\d,]+$/);
    assert.match(await cardSub(page, "Lost production"), /^expected overrun loss [\d,]+ · P80 [\d,]+$/);

    // The curve: one line through the percentiles, date-time x labels, per cent y labels, both markers.
    const eyebrow = page.locator(".panel", { hasText: "Chance of finishing by" }).locator(".eyebrow");
    assert.match(await eyebrow.textContent(), new RegExp(`^1,000 iterations · ${reply.risked.emergentActivities} activities may find extra work`));
    assert.ok(reply.risked.emergentActivities > 0);
    const curve = page.getByTestId("finish-curve").locator("svg");
    assert.equal(await curve.locator("path").count(), 1);
    const labels = await curve.locator("text").allTextContents();
    assert.deepEqual(labels.slice(0, 5), ["0%", "25%", "50%", "75%", "100%"]);
    // The x labels, on round steps of the clock or the calendar, sit on the chart's foot line.
    const xLabels = await curve.locator(":scope > text").evaluateAll((ts) => ts.filter((t) => t.getAttribute("y") === "220").map((t) => t.textContent));
    assert.ok(xLabels.length >= 3, `${xLabels.length} x labels`);
    for (const x of xLabels) assert.match(x, /^\d{2}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}$/);
    assert.deepEqual(await curve.locator(".chart-marker text").allTextContents(), ["Breaker-out", "Plan"]);

    // Shift by shift first, then the phases and milestones; the plan as a scenario run.
    // A long shift list keeps only the rows near its view in the document.
    const shiftRows = page.getByTestId("shift-table").locator("tbody tr:not(.spacer)");
    assert.ok(reply.shifts.length > 0);
    const drawnShifts = await shiftRows.count();
    assert.ok(drawnShifts > 0 && drawnShifts <= Math.min(reply.shifts.length, 60), `${drawnShifts} of ${reply.shifts.length} shifts drawn`);
    assert.equal((await shiftRows.nth(1).locator("td").nth(1).textContent()).trim(), "12");
    await page.getByRole("tab", { name: `Areas / phases (${reply.phases.length})` }).click();
    assert.ok(reply.phases.length > 0);
    assert.equal(await page.getByTestId("phase-table").locator("tbody tr").count(), reply.phases.length);
    await page.getByRole("tab", { name: `Milestones (${reply.milestones.length})` }).click();
    assert.equal(await page.getByTestId("milestone-table").locator("tbody tr").count(), reply.milestones.length);
    await page.getByRole("tab", { name: "Schedule impact" }).click();
    await page.locator(".stat-card", { hasText: "Changes applied" }).waitFor();
    await page.getByRole("tab", { name: `Shift by shift (${reply.shifts.length})` }).click();

    // The planner's warnings, under the cards and before the note.
    await page.getByText("⚠ Activity durations stay in working hours", { exact: false }).waitFor();
    await page.getByText("Hours are elapsed hours from the window start.", { exact: false }).waitFor();
    await shot(page, "turnaround-24x7");

    const csv = await download(page, () => page.getByRole("button", { name: "CSV" }).click());
    assert.equal(csv.name, "turnaround-TAKT.csv");
    const lines = csv.text.replace(/^\uFEFF/, "").split("\r\n");
    assert.equal(lines[0], "Shift start,Activities working,Critical,Finishing,Milestones");
    assert.equal(lines[1].split(",")[0], reply.shifts[0].start);
    assert.equal(lines[reply.shifts.length + 1], "");
    assert.equal(lines[reply.shifts.length + 2], "Phase (top WBS),Start,Finish,Hours,Activities,Critical");
    assert.equal(lines.length, reply.shifts.length + reply.phases.length + 3);

    // One critical resource limited to a unit a day: the levelling says what it did.
    await page.getByLabel("Limit a resource and re-sequence").check();
    const resource = page.getByLabel("Critical resource");
    const first = await resource.locator("option").nth(1).getAttribute("value");
    await resource.selectOption(first);
    await page.getByLabel("Limit per day").fill("1");
    const levelled = await simulate(page);
    assert.deepEqual(levelled.config.criticalResource, { resourceId: Number(first), limitPerDay: 1 });
    assert.match(levelled.reply.levelling, / limited to 1 per day/);
    assert.equal((await page.getByTestId("levelling").textContent()).trim(), levelled.reply.levelling);
    assert.ok(levelled.reply.edits.length >= reply.edits.length);

    // Saved as a scenario and opened in the project simulator.
    const name = page.getByLabel("Scenario name");
    assert.equal(await name.inputValue(), "Turnaround · 2 × 12 h shifts, 7 days (round the clock)");
    await name.fill("Takt outage 24x7");
    await page.getByRole("button", { name: "Open in Project Simulator" }).click();
    assert.equal(await notice(page), `Saved scenario "Takt outage 24x7" with ${levelled.reply.edits.length} change(s).`);
    await page.waitForFunction(() => location.hash.startsWith("#/project-simulator") && !location.hash.includes("scenario="));
    await page.waitForFunction(() => document.querySelector('input[aria-label="Scenario name"]')?.value === "Takt outage 24x7");
    await page.locator(".stat-card", { hasText: "Changes applied" }).locator(".stat-value").filter({ hasText: new RegExp(`^${levelled.reply.edits.length}$`) }).waitFor({ timeout: 30000 });
  },
};
