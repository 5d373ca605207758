// The Monte Carlo page against the real program on takt.xer: a seeded run, its result, the same P80 again
// from the same seed, and a long run stopped early.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { importFile } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

async function openTakt(page, open) {
  await open(page, "#/monte-carlo");
  await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
  await importFile(page, TAKT, "TAKT");
}

async function runSeeded(page, iterations, seed) {
  await page.getByTestId("mc-iterations").selectOption(String(iterations));
  await page.getByTestId("mc-seed").fill(String(seed));
  await page.getByRole("button", { name: "Run simulation" }).click();
}

export const mcScenarios = {
  async "adds, edits and deletes a risk of takt.xer and rates it on the matrix"(page, { open, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge keeps no risk register");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await openTakt(page, open);
    await open(page, "#/risk-register");
    await page.getByRole("button", { name: "New risk" }).click();
    await page.getByPlaceholder("e.g. Late delivery of switchgear").fill("Late crane");
    await page.getByLabel("Probability %").first().fill("60");
    await page.getByLabel("Most likely (days)").first().fill("12");
    await page.getByLabel("Max (days)").first().fill("20");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByText('Link the risk to at least one activity so it can be simulated, or untick "Use in Monte Carlo".').waitFor();
    // An Activity ID the project lacks is refused; a known one links in any case and shows its name.
    await page.getByLabel("Activity ID").fill("NOPE-1");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByText('Activity "NOPE-1" is not in this project').waitFor();
    await page.getByLabel("Activity ID").fill("a1020");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.locator(".chip", { hasText: "a1020" }).waitFor();
    await page.getByRole("button", { name: "Unlink a1020" }).click();
    await page.getByLabel("Activity ID").fill("A1020");
    await page.getByRole("button", { name: "Add", exact: true }).click();
    await page.getByRole("button", { name: "Save" }).click();
    const table = page.getByTestId("risk-table");
    await table.locator("tbody tr", { hasText: "Late crane" }).waitFor();
    // Probability 60 is band 4 and 12 days band 3: one risk in that cell, score 12 Medium.
    assert.equal((await page.getByTestId("matrix-before").getByTitle("Probability band 4 × impact band 3 = 12 (Medium)").textContent()).trim(), "1");
    await table.getByText("12 Medium").waitFor();
    // Blank after-response fields keep the values above: the same score after the response.
    assert.equal((await table.locator("tbody tr", { hasText: "Late crane" }).textContent()).includes("12 · 60%"), true);

    await table.getByRole("button", { name: "Edit" }).first().click();
    await page.getByPlaceholder("e.g. Late delivery of switchgear").fill("Late tower crane");
    await page.getByRole("button", { name: "Save" }).click();
    await table.locator("tbody tr", { hasText: "Late tower crane" }).waitFor();

    await table.getByRole("button", { name: "Delete" }).first().click();
    await table.getByRole("button", { name: "Confirm" }).click();
    await page.getByText("No risks recorded for this project").waitFor();
  },

  async "runs a seeded Monte Carlo simulation on takt.xer, stops a long one, and repeats a seed"(page, { open, shot, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge runs no simulation");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await openTakt(page, open);
    await page.getByRole("heading", { name: "Duration uncertainty" }).waitFor();

    await runSeeded(page, 2000, 42);
    const p80 = page.getByTestId("mc-p80");
    await p80.waitFor({ timeout: 60000 });
    const first = (await p80.textContent()).trim();
    await page.getByText(/2000 iterations · seed 42/).waitFor();
    assert.equal(await page.locator("svg.mc-chart polyline").count(), 1);
    await page.getByRole("tab", { name: /Criticality index/ }).click();
    assert.ok((await page.getByTestId("mc-criticality").locator("tbody tr").count()) > 0);
    await page.getByRole("tab", { name: "Sensitivity (tornado)" }).click();
    await page.getByTestId("mc-tornado").waitFor();
    await shot(page, "monte-carlo-result");

    // A long run shows its progress; Stop ends it early unless it was already done (takt is small).
    await runSeeded(page, 100000, 7);
    await page.getByTestId("mc-progress").waitFor({ timeout: 20000 });
    await page.getByRole("button", { name: "Stop" }).click().catch(() => {});
    await page
      .getByText(/Stopped early — results use [\d,]+ completed iterations\.|simulation cancelled before any results|100000 iterations · seed 7/)
      .first()
      .waitFor({ timeout: 60000 });

    // The same seed gives the same P80 again.
    await runSeeded(page, 2000, 42);
    await page.getByText(/2000 iterations · seed 42/).waitFor({ timeout: 60000 });
    assert.equal((await p80.textContent()).trim(), first);

    // Before and after response on the schedule risk page, with one seed.
    await open(page, "#/schedule-risk");
    await page.getByTestId("sr-runs").waitFor();
    await page.getByRole("button", { name: "Run before vs after response" }).click();
    await page.getByText("Ran the simulation before and after risk responses with the same seed.").waitFor({ timeout: 120000 });
    await page.getByTestId("sr-p80-change").waitFor();
    await page.getByRole("heading", { name: "Side by side" }).waitFor();
    // The reference run's details, and the comparison as CSV.
    await page.getByRole("heading", { name: /^Details of run #\d+$/ }).waitFor();
    await page.getByRole("tab", { name: /Criticality index/ }).click();
    assert.ok((await page.getByTestId("mc-criticality").locator("tbody tr").count()) > 0);
    assert.equal(await page.getByRole("button", { name: "CSV" }).isEnabled(), true);

    // The runs appear in the simulation history.
    await open(page, "#/simulation-history");
    await page.getByTestId("run-log").locator("tbody tr", { hasText: "monte-carlo" }).first().waitFor();
    await page.getByTestId("run-log").getByText(/P80 \d{2}-[A-Z][a-z]{2}-\d{2} · 2000 iterations/).first().waitFor();
  },

  async "runs the integrated cost and schedule simulation on takt.xer"(page, { open, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge runs no simulation");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await openTakt(page, open);
    await open(page, "#/cost-risk");
    // The project's remaining cost from P6, on both the cost and the schedule side.
    await page.getByText(/^Remaining cost in P6: labour [\d,]+ · materials, equipment and expenses -?[\d,]+$/).waitFor();
    await page.getByText(/^Remaining cost in P6: [\d,—]+ \(labour [\d,—]+\)$/).waitFor();
    // takt.xer loads no labour cost: the default labour rule says it changes nothing.
    await page.getByText("⚠ This project has no labour cost, so this rule changes nothing.").waitFor();
    await page.getByLabel("Indirect cost per calendar day").fill("1000");
    await page.getByLabel("Escalation % per year").fill("80");
    assert.equal(await page.getByLabel("Escalation % per year").inputValue(), "50");
    await page.getByRole("button", { name: "Run cost & schedule simulation" }).click();
    await page.getByTestId("cr-cards").waitFor({ timeout: 60000 });
    await page.getByTestId("cr-curve").locator("svg path").waitFor();
    assert.equal(await page.getByRole("button", { name: "CSV" }).isEnabled(), true);
    await page.getByRole("tab", { name: "Joint confidence (cost vs finish)" }).click();
    assert.ok((await page.getByTestId("cr-scatter").locator("circle").count()) > 100);
    await page.getByRole("tab", { name: "Cost breakdown" }).click();
    await page.getByRole("cell", { name: "Indirect (time-related)" }).waitFor();
  },
};
