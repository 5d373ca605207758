// The resource optimisation page against the real program, on a fresh import of wk2.xer (resources,
// rates and labour costs).
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { freshCopy, importFile, notice } from "./steps.mjs";

const WK2 = path.join(FIXTURES_DIR, "wk2.xer");

export const plannersScenarios = {
  async "shows resource loading of wk2, levels against P6 limits, lists the delays and saves them as a scenario"(page, { open, shot, skip, program }) {
    if (!program) return skip("needs the real program's planners");
    if (!existsSync(WK2)) return skip(NO_FIXTURES);
    await open(page, "#/resource-optimization");
    await importFile(page, freshCopy(WK2, "wk2-planners.xer"));
    await open(page, "#/resource-optimization");

    const rows = page.locator('[data-testid="resource-table"] tbody tr');
    await rows.first().waitFor({ timeout: 30000 });
    assert.ok((await rows.count()) > 10, "wk2 has dozens of resources with remaining work");
    await page.getByRole("img", { name: "Resource histogram" }).waitFor();

    // An own limit is sent once, after the last key stroke.
    const loadings = [];
    page.on("request", (r) => {
      if (r.url().includes("/ipc/") && (r.postData() ?? "").includes("resource_loading")) loadings.push(r.postData());
    });
    const firstLimit = rows.first().locator("input.input");
    const limited = page.waitForResponse(
      (r) => r.url().includes("/ipc/") && /"limits":\{"\d+":12\}/.test(r.request().postData() ?? ""),
      { timeout: 30000 },
    );
    await firstLimit.pressSequentially("12", { delay: 40 });
    await limited;
    assert.equal(loadings.length, 1, "one loading request after typing");
    assert.match(loadings[0], /"limits":\{"\d+":12\}/);

    await page.getByRole("button", { name: "Level resources" }).click();
    const delays = page.locator('[data-testid="delay-table"] tbody tr');
    await delays.first().waitFor({ timeout: 60000 });
    assert.ok((await delays.count()) > 0);
    await page.locator(".stat-card", { hasText: "Activities delayed" }).waitFor();
    await shot(page, "resource-levelling");

    await page.getByRole("button", { name: "Save as scenario" }).click();
    assert.match(await notice(page), /^Saved scenario "Levelled resources" with \d+ change\(s\)\.$/);
  },

  async "runs a productivity factor over all open work of wk2 once after quick edits and shows the finish change"(page, { open, shot, skip, program }) {
    if (!program) return skip("needs the real program's planners");
    if (!existsSync(WK2)) return skip(NO_FIXTURES);
    // wk2 is the selection since the scenario before imported it.
    const runs = [];
    page.on("request", (r) => {
      const body = r.postData() ?? "";
      // The run of the empty list when the page opens is not one of these.
      if (r.url().includes("/ipc/") && body.includes("productivity_run") && body.includes('"factors":[{')) runs.push(body);
    });
    await open(page, "#/productivity-simulator");
    await page.getByText("Productivity factors (0)").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "Factor", exact: true }).click();
    const pct = page.getByLabel("Productivity %");
    const ran = page.waitForResponse((r) => {
      const body = r.request().postData() ?? "";
      return r.url().includes("/ipc/") && body.includes("productivity_run") && body.includes('"factorPct":80');
    }, { timeout: 30000 });
    await pct.fill("8");
    await pct.fill("80");
    const groups = page.locator('[data-testid="groups"] tbody tr');
    await groups.first().waitFor({ timeout: 30000 });
    await ran;
    assert.equal(runs.length, 1, "one run after the last change");
    assert.match(runs[0], /"factorPct":80/);
    assert.match(await groups.first().textContent(), /All open work/);
    assert.match(await page.locator(".stat-card", { hasText: "Finish change" }).locator(".stat-value").textContent(), /^\+/);
    await page.getByText("+25% duration").waitFor();
    await shot(page, "productivity");
  },
};
