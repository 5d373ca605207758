// The schedule compression, recovery plan and calendar simulator pages against the real program, on a
// fresh import of wk2.xer of their own (resources, rates and labour costs).
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { commandReply, freshCopy, importFile, notice } from "./steps.mjs";

const WK2 = path.join(FIXTURES_DIR, "wk2.xer");
const TAKT = path.join(FIXTURES_DIR, "takt.xer");

/** Clicks the button and answers the request's config and the service's reply. */
async function run(page, command, button) {
  const { args, reply } = await commandReply(page, command, () => page.getByRole("button", { name: button, exact: true }).click());
  return { config: args.config, reply };
}

const cardValue = async (page, label) =>
  (await page.locator(".stat-card", { hasText: label }).first().locator(".stat-value").textContent()).trim();

export const planners2Scenarios = {
  async "compresses wk2 to a target finish: cards, cost curve, changes and step log, then saves the result as a scenario"(
    page,
    { open, shot, skip, program },
  ) {
    if (!program) return skip("needs the real program's planners");
    if (!existsSync(WK2)) return skip(NO_FIXTURES);
    // A copy of its own, so that it is a new dataset and becomes the selection.
    await open(page, "#/schedule-compression");
    await importFile(page, freshCopy(WK2, "wk2-compression.xer", "\n\n\n"));

    // The recovery page's first target is the engine finish less two weeks: compress to it.
    await open(page, "#/recovery-plan");
    const target = page.getByLabel("Finish by");
    await page.getByText("Strategies to consider").waitFor({ timeout: 30000 });
    assert.match(await target.inputValue(), /^\d{4}-\d{2}-\d{2}$/);
    const date = await target.inputValue();

    await open(page, "#/schedule-compression");
    await page.getByText("Set a goal and press Compress").waitFor({ timeout: 30000 });
    await page.getByLabel("Goal: finish by").check();
    await page.getByLabel("Finish by", { exact: true }).fill(date);
    await page.getByLabel("Indirect cost per day").fill("500");
    const { config, reply } = await run(page, "compression_run", "Compress");
    assert.equal(config.target, `${date}T17:00:00`);
    assert.equal(config.daysToSave, null);
    assert.equal(config.indirectCostPerDay, 500);
    assert.ok(reply.actions.length > 0, "wk2's critical path can be compressed");

    await page.getByRole("heading", { name: "Time–cost trade-off" }).waitFor();
    await page.getByRole("img", { name: "Time–cost curve" }).waitFor();
    assert.equal(await cardValue(page, "Days saved"), `${reply.daysSaved.toFixed(1)} d`);
    assert.equal(await cardValue(page, "Compressed finish") === "—", false);
    assert.equal(await page.getByTestId("compression-actions").locator("tbody tr").count(), reply.actions.length);
    await page.getByRole("tab", { name: `Step log (${reply.steps.length})` }).click();
    assert.equal(await page.getByTestId("compression-steps").locator("tbody tr").count(), reply.steps.length);
    await shot(page, "schedule-compression");

    await page.getByRole("button", { name: "Save as scenario" }).click();
    const saved = await notice(page);
    assert.equal(saved, `Saved scenario "Compressed ${Math.round(reply.daysSaved)} d" with ${reply.edits.length} change(s).`);
  },

  async "generates recovery plans for wk2, ranks them, shows a chosen plan and saves it as a scenario"(page, { open, shot, skip, program }) {
    if (!program) return skip("needs the real program's planners");
    if (!existsSync(WK2)) return skip(NO_FIXTURES);
    // wk2's copy is the selection since the scenario before imported it.
    await open(page, "#/recovery-plan");
    await page.getByText("Set a target and generate recovery plans").waitFor({ timeout: 30000 });
    // The compressed schedule saved before is a base to simulate on.
    const base = page.getByLabel("On scenario");
    await base.locator("option", { hasText: /^On scenario: Compressed \d+ d \(v1\)$/ }).waitFor({ state: "attached", timeout: 30000 });
    await base.selectOption({ index: 1 });
    const { config, reply } = await run(page, "recovery_run", "Generate plans");
    assert.match(config.target, /^\d{4}-\d{2}-\d{2}T17:00:00$/);
    assert.equal(config.budget, null);
    assert.equal(typeof config.scenarioId, "number");
    assert.ok(reply.strategies.length >= 2, "several strategies");

    const rows = page.getByTestId("recovery-plans").locator("tbody tr");
    await rows.first().waitFor();
    assert.equal(await rows.count(), reply.strategies.length);
    const ranks = await rows.locator("td:first-child").allTextContents();
    assert.deepEqual(ranks.map(Number), reply.strategies.map((_, i) => i + 1));
    const met = reply.strategies.filter((s) => s.met).length;
    assert.equal(await cardValue(page, "Plans meeting the target"), `${met} / ${reply.strategies.length}`);
    await page.getByText(`#1 ${reply.strategies[0].name}`).waitFor();

    // A click selects another plan; its panel saves it.
    const second = reply.strategies[1];
    await rows.nth(1).click();
    await page.getByText(`#2 ${second.name}`).waitFor();
    await shot(page, "recovery-plan");
    const save = page.getByRole("button", { name: "Save as scenario" });
    if (second.edits.length === 0) {
      assert.equal(await save.isDisabled(), true);
      return;
    }
    await save.click();
    assert.equal(await notice(page), `Saved scenario "Recovery: ${second.name}" with ${second.edits.length} change(s).`);
  },

  async "changes a calendar's work week and adds a holiday; one debounced run per change shows the finish change, then saves"(
    page,
    { open, shot, skip, program },
  ) {
    if (!program) return skip("needs the real program's scenario runs");
    if (!existsSync(WK2)) return skip(NO_FIXTURES);
    const runs = [];
    page.on("request", (r) => {
      const body = r.postData() ?? "";
      if (r.url().includes("/ipc/") && body.includes('"scenario_run"')) runs.push(JSON.parse(body));
    });
    await open(page, "#/calendar-simulator");
    await page.getByRole("button", { name: "Start over" }).click();
    const table = page.getByTestId("calendar-table");
    await table.locator("tbody tr").first().waitFor({ timeout: 30000 });
    await page.locator(".stat-card", { hasText: "Finish change" }).waitFor({ timeout: 30000 });
    const before = runs.length;
    const replied = (text) =>
      page.waitForResponse((r) => {
        const body = r.request().postData() ?? "";
        return r.url().includes("/ipc/") && body.includes('"scenario_run"') && body.includes(text);
      }, { timeout: 30000 });

    // A six-day week of ten-hour days finishes the same hours sooner.
    await page.getByRole("button", { name: "6 × 10" }).click();
    const weekRun = replied('"calendarWeek"');
    await page.getByRole("button", { name: "Apply work week" }).click();
    await table.getByText("changed").waitFor();
    await page.locator(".stat-card", { hasText: "Finish change" }).locator(".stat-value", { hasText: /^-/ }).waitFor({ timeout: 30000 });
    await weekRun;
    assert.equal(runs.length - before, 1, "one run after applying the week");
    const sent = (runs.at(-1).args ?? runs.at(-1)).edits;
    assert.equal(sent.length, 1);
    assert.equal(sent[0].op, "calendarWeek");
    assert.deepEqual(sent[0].week[6], [[420, 720], [750, 1050]]);
    assert.match(await table.locator("tbody tr").first().textContent(), /Mo Tu We Th Fr Sa/);

    // A holiday with no end date covers its start date alone; bad input only shows a message.
    await page.getByRole("button", { name: "Add to scenario" }).first().click();
    await page.getByText("Pick a start date.").waitFor();
    const from = page.getByLabel("From", { exact: true });
    await from.fill("2030-01-02");
    await page.getByLabel("Label (optional)").fill("New year shutdown");
    const holidayRun = replied('"calendarExceptions"');
    await page.getByRole("button", { name: "Add to scenario" }).first().click();
    await page.getByText("Changes (2)").waitFor();
    await holidayRun;
    assert.equal(runs.length - before, 2, "one more run after the holiday");
    const holiday = (runs.at(-1).args ?? runs.at(-1)).edits[1];
    assert.deepEqual([holiday.op, holiday.from, holiday.to, holiday.only, holiday.label], ["calendarExceptions", "2030-01-02", "2030-01-02", "work", "New year shutdown"]);
    await shot(page, "calendar-simulator");

    await page.getByRole("button", { name: "Save", exact: true }).click();
    assert.match(await notice(page), /^Saved "Calendar scenario \d{4}-\d{2}-\d{2}" \(version 1\)\.$/);
    await page.getByRole("button", { name: "Save as new" }).waitFor();
  },
  async "works on takt.xer too: a compression by days saved, recovery plans and a continuous work week"(page, { open, skip, program }) {
    if (!program) return skip("needs the real program's planners");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/schedule-compression");
    await importFile(page, freshCopy(TAKT, "takt-planners.xer", "\n\n\n"));
    await page.getByText("Set a goal and press Compress").waitFor({ timeout: 30000 });
    await page.getByLabel("Days to save").fill("5");
    const { config, reply } = await run(page, "compression_run", "Compress");
    assert.equal(config.daysToSave, 5);
    assert.equal(config.target, null);
    await page.getByRole("heading", { name: "Time–cost trade-off" }).waitFor();
    assert.equal(await cardValue(page, "Days saved"), `${reply.daysSaved.toFixed(1)} d`);
    assert.equal(await page.getByTestId("compression-actions").locator("tbody tr").count(), reply.actions.length);

    await open(page, "#/recovery-plan");
    await page.getByText("Strategies to consider").waitFor({ timeout: 30000 });
    const plans = await run(page, "recovery_run", "Generate plans");
    assert.ok(plans.reply.strategies.length >= 2, "several strategies");
    const rows = page.getByTestId("recovery-plans").locator("tbody tr");
    await rows.first().waitFor();
    assert.equal(await rows.count(), plans.reply.strategies.length);
    await page.getByText(`#1 ${plans.reply.strategies[0].name}`).waitFor();

    // Continuous working on the first calendar with activities can only bring the finish in or keep it.
    await open(page, "#/calendar-simulator");
    await page.getByRole("button", { name: "Start over" }).click();
    const table = page.getByTestId("calendar-table");
    await table.locator("tbody tr").first().waitFor({ timeout: 30000 });
    await page.locator(".stat-card", { hasText: "Finish change" }).waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "24 / 7" }).click();
    const { args, reply: scenario } = await commandReply(page, "scenario_run", () => page.getByRole("button", { name: "Apply work week" }).click());
    assert.equal(args.edits[0].op, "calendarWeek");
    assert.deepEqual(args.edits[0].week, Array(7).fill([[0, 1440]]));
    assert.equal(scenario.editsFailed, 0);
    assert.ok(scenario.finishDeltaDays <= 0, `continuous working moved the finish by ${scenario.finishDeltaDays} days`);
    await table.getByText("changed").waitFor();
    assert.match(await table.locator("tbody tr").first().textContent(), /Su Mo Tu We Th Fr Sa/);
  },
};
