// The Monte Carlo page against the real program on takt.xer: a seeded run, its result, the same P80 again
// from the same seed, and a long run stopped early.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR } from "./harness.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

async function openTakt(page, open) {
  await open(page, "#/monte-carlo");
  await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Import XER / XML" }).click()]);
  await chooser.setFiles(TAKT);
  await page.locator(".notice-bar .notice-text").waitFor({ timeout: 20000 });
  await page.locator(".notice-bar button").click();
  await page.locator(".project-button", { hasText: "TAKT" }).waitFor();
}

async function runSeeded(page, iterations, seed) {
  await page.getByTestId("mc-iterations").selectOption(String(iterations));
  await page.getByTestId("mc-seed").fill(String(seed));
  await page.getByRole("button", { name: "Run simulation" }).click();
}

export const mcScenarios = {
  async "runs a seeded Monte Carlo simulation on takt.xer, stops a long one, and repeats a seed"(page, { open, shot, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge runs no simulation");
    if (!existsSync(TAKT)) return skip(`the P6 fixtures are not here (${FIXTURES_DIR})`);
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

    // The runs appear in the simulation history.
    await open(page, "#/simulation-history");
    await page.getByTestId("run-log").locator("tbody tr", { hasText: "monte-carlo" }).first().waitFor();
    await page.getByTestId("run-log").getByText(/P80 \d{4}-\d{2}-\d{2} · 2000 iterations/).first().waitFor();
  },
};
