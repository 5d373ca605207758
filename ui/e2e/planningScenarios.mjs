// The project simulator, scenario manager, delay impact and baseline manager pages against the real
// program, on a fresh import of takt.xer. These scenarios follow one another.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { freshCopy, importFile, notice, sent } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

let imported = false;
/** A copy of takt.xer of its own (so that it is a new dataset and becomes the selection). */
async function selectFreshTakt(page, open) {
  if (imported) return;
  // Two copies, so that the project has another version to register as a baseline; the second stays selected.
  await open(page, "#/project-simulator");
  for (const [name, tail] of [["takt-planning-earlier.xer", "\n\n"], ["takt-planning.xer", "\n"]]) await importFile(page, freshCopy(TAKT, name, tail));
  imported = true;
}

const card = (page, label) => page.locator(".stat-card", { hasText: label }).locator(".stat-value");

export const planningScenarios = {
  async "simulates +5 days on a critical takt activity, keeps a lag's type, saves, reopens and records"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await selectFreshTakt(page, open);
    const runs = sent(page, "scenario_run");
    await open(page, "#/project-simulator");
    await card(page, "Finish change").filter({ hasText: /^0(\.0)? d$/ }).waitFor({ timeout: 30000 });
    await page.getByText(/recalculated in/).waitFor();

    // Three quick edits, one run: a lower-case ID is taken and sent as the activity's own.
    await page.getByLabel("Activity", { exact: true }).fill("a1010");
    await page.getByLabel("Days", { exact: true }).fill("5");
    // The three clicks go in the page itself, a task apart: a loaded machine may take longer than
    // the recalculation's quarter second between three clicks sent from here. A run of the unchanged
    // project still under way from the imports before may be sent meanwhile: only runs with changes count.
    const before = runs.length;
    await page.getByRole("button", { name: "Add change" }).evaluate(async (button) => {
      for (let i = 0; i < 3; i++) {
        button.click();
        await new Promise((r) => setTimeout(r, 0));
      }
    });
    await card(page, "Changes applied").filter({ hasText: /^3$/ }).waitFor({ timeout: 20000 });
    const changed = runs.slice(before).filter((r) => r.edits.length > 0);
    assert.deepEqual(changed.map((r) => r.edits.length), [3], "one run for three quick edits");
    const last = changed[0];
    assert.equal(last.edits.length, 3);
    assert.equal(last.edits[0].activity, "A1010");
    assert.match(await card(page, "Finish change").textContent(), /^\+\d/);
    await page.locator(".sc-outcome-ok", { hasText: "✓ A1010 remaining 5d → 10d" }).first().waitFor();
    await shot(page, "simulator-three-edits");

    // Two of the three go; a lag-only change keeps the link's type.
    await page.getByRole("button", { name: "Remove" }).nth(1).click();
    await page.getByRole("button", { name: "Remove" }).nth(1).click();
    await page.getByLabel("Kind of change").selectOption("modifyRelationship");
    await page.getByLabel("Predecessor").fill("A1010");
    await page.getByLabel("Successor").fill("A1020");
    await page.getByLabel("Lag (days)").fill("2");
    await page.getByRole("button", { name: "Add change" }).click();
    await card(page, "Changes applied").filter({ hasText: /^2$/ }).waitFor({ timeout: 20000 });
    const modify = runs[runs.length - 1].edits[1];
    assert.equal(modify.op, "modifyRelationship");
    assert.equal(modify.lagDays, 2);
    assert.ok(!("kind" in modify), "no type sent when only the lag changes");
    await page.locator(".sc-outcome-ok", { hasText: "A1010 → A1020 lag 2d" }).waitFor();

    await page.getByLabel("Scenario name").fill("Late excavation");
    await page.getByRole("button", { name: "Save scenario" }).click();
    assert.match(await notice(page), /^Saved "Late excavation" \(version 1\)\.$/);
    const id = await page.getByLabel("Saved scenario").inputValue();
    assert.match(id, /^\d+$/);

    // Reopened through the address: the saved list comes back.
    await page.getByRole("button", { name: "Start over" }).click();
    await open(page, `#/project-simulator?scenario=${id}`);
    await page.getByText("A1010: remaining duration +5d").waitFor();
    await page.waitForFunction(() => !location.hash.includes("scenario="));
    assert.equal(await page.getByLabel("Scenario name").inputValue(), "Late excavation");

    await card(page, "Changes applied").filter({ hasText: /^2$/ }).waitFor({ timeout: 20000 });
    await page.getByRole("button", { name: "Record run" }).click();
    assert.match(await notice(page), /^Run #\d+ recorded in Simulation History\.$/);
    const recorded = runs.filter((r) => r.record === true);
    assert.deepEqual(recorded[recorded.length - 1], { scenarioId: Number(id), record: true });
  },

  async "renames, restores, duplicates and compares saved scenarios"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/scenario-manager");
    const found = page.locator("tr", { hasText: "Late excavation" }).first();
    await found.waitFor({ timeout: 20000 });
    const row = page.locator(`tr[data-scenario="${await found.getAttribute("data-scenario")}"]`);
    await row.getByRole("button", { name: "Rename" }).click();
    await row.getByLabel("Name").fill("Late excavation, renamed");
    await row.getByRole("button", { name: "Save" }).click();
    assert.equal(await notice(page), "Scenario renamed.");
    const renamed = page.locator("tr", { hasText: "Late excavation, renamed" }).first();
    await renamed.getByText("v2").waitFor();

    await renamed.getByRole("button", { name: "Version history" }).click();
    const history = page.locator(".panel", { hasText: "Version history — Late excavation, renamed" });
    await history.getByText("v2 (current)").waitFor();
    await history.locator("tr", { hasText: "v1" }).getByRole("button", { name: "Restore" }).click();
    assert.equal(await notice(page), "Restored version 1 as a new version.");
    await history.getByText("v3 (current)").waitFor();

    await renamed.getByRole("button", { name: "Duplicate" }).click();
    assert.equal(await notice(page), "Scenario duplicated.");
    const copy = page.locator("tr", { hasText: "(copy)" }).first();
    await copy.waitFor();
    await copy.getByRole("checkbox").check();
    await page.locator("tr", { hasText: "Late excavation" }).filter({ hasNotText: "(copy)" }).first().getByRole("checkbox").check();
    await page.getByRole("button", { name: "Compare 2 selected" }).click();
    const table = page.getByRole("table", { name: "Scenario comparison" });
    await table.waitFor({ timeout: 30000 });
    assert.equal(await table.locator("thead th").count(), 4);
    const change = table.locator("tr", { hasText: "Finish change (days)" }).locator("td");
    assert.match(await change.nth(2).textContent(), /^\+/);
    assert.equal(await change.nth(2).textContent(), await change.nth(3).textContent());
    await shot(page, "scenario-manager-compare");
  },

  async "measures two delay events with parties, costs and order, saves and reopens"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    const analyses = sent(page, "delay_analysis");
    await open(page, "#/delay-impact");
    await page.getByText("No delays yet").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "+ Event" }).click();
    await page.getByLabel("Activity", { exact: true }).fill("A1010");
    await page.getByLabel("Days", { exact: true }).fill("3");
    await page.getByRole("button", { name: "Add change" }).click();
    await page.getByRole("button", { name: "+ Event" }).click();
    const second = page.locator(".sc-event").nth(1);
    await second.getByLabel("Responsible party").selectOption("Contractor");
    await second.getByLabel("Event name").fill("Late steel");
    await page.getByLabel("Activity", { exact: true }).fill("A1050");
    await page.getByLabel("Days", { exact: true }).fill("2");
    await page.getByRole("button", { name: "Add change" }).click();
    await second.getByText("1 change").waitFor();
    await page.locator(".sc-event").first().getByRole("button", { name: "Later" }).click();
    assert.equal(await page.locator(".sc-event").first().getByLabel("Event name").inputValue(), "Late steel");

    await page.getByRole("button", { name: "Run analysis" }).click();
    const table = page.getByRole("table", { name: "Event impacts" });
    await table.waitFor({ timeout: 30000 });
    assert.equal(analyses.length, 1);
    assert.deepEqual(analyses[0].events.map((e) => [e.name, e.party]), [["Late steel", "Contractor"], ["Delay event 1", "Owner"]]);
    await page.getByText(/^6 recalculations in [\d,]+ ms$/).waitFor();
    const rows = table.locator("tbody tr");
    assert.equal(await rows.count(), 3);
    assert.equal(await rows.nth(0).locator("td").nth(2).textContent(), "Contractor");
    assert.equal(await rows.nth(1).locator("td").nth(2).textContent(), "Owner");
    assert.match(await rows.nth(1).locator("td").nth(5).textContent(), /^\+/);
    assert.equal(await table.locator("th", { hasText: "Exposure" }).count(), 0);
    await page.getByLabel("Cost per day of delay").fill("1000");
    await table.locator("th", { hasText: "Exposure" }).waitFor();
    assert.match(await page.locator(".stat-card", { hasText: "Combined impact" }).locator(".stat-sub").textContent(), /^exposure [\d,]+$/);
    await shot(page, "delay-impact");

    await page.getByLabel("Analysis name").fill("Claims");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    assert.match(await notice(page), /^Saved "Claims" \(version 1\)\.$/);
    const id = await page.getByLabel("Saved analysis").inputValue();
    await page.getByRole("button", { name: "Start over" }).click();
    await page.getByText("No delays yet").waitFor();
    await open(page, `#/delay-impact?scenario=${id}`);
    await page.locator(".sc-event").nth(1).waitFor({ timeout: 20000 });
    assert.equal(await page.getByLabel("Analysis name").inputValue(), "Claims");
    await table.waitFor({ timeout: 30000 });
  },

  async "lists an orphaned change apart and counts it in the combined run only"(page, { open, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    const analyses = sent(page, "delay_analysis");
    await open(page, "#/delay-impact");
    await page.getByRole("button", { name: "Start over" }).waitFor({ timeout: 20000 });
    // A saved analysis whose second change names an event that is no longer there.
    const id = await page.evaluate(async () => {
      const call = (cmd, args) => window.__NORVO__.invoke("norvo_call", { cmd, args });
      const selection = JSON.parse(localStorage.getItem("norvo.selection") ?? "null");
      const list = await call("scenario_list", selection);
      const claims = list.find((s) => s.name === "Claims");
      const saved = await call("scenario_get", { id: claims.id });
      const edits = [
        ...saved.payload.edits,
        { id: "orphan01", enabled: true, event: "removed", op: "duration", activity: "A1020", mode: "delta", value: 1 },
      ];
      const reply = await call("scenario_save", {
        datasetId: saved.datasetId, projectId: saved.projectId, name: "Claims with an orphan", kind: "delay",
        description: "", edits, events: saved.payload.events,
      });
      return reply.id;
    });
    await open(page, `#/delay-impact?scenario=${id}`);
    const orphans = page.locator(".panel", { hasText: "Changes without an event (1)" });
    await orphans.waitFor({ timeout: 20000 });
    await orphans.getByText("(no event — included in combined only)").first().waitFor({ state: "attached" });
    const table = page.getByRole("table", { name: "Event impacts" });
    await table.waitFor({ timeout: 30000 });
    await table.getByText("includes 1 change(s) without an event").waitFor();
    const last = analyses[analyses.length - 1];
    assert.equal(last.edits.find((e) => e.id === "orphan01").event, null);
  },

  async "creates, approves, edits, deletes and registers baselines and opens the comparison"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/baseline-manager");
    await page.getByRole("button", { name: "Create baseline from current schedule" }).waitFor({ timeout: 20000 });
    await page.getByRole("button", { name: "Create baseline from current schedule" }).click();
    assert.equal(await notice(page), "Baseline created.");
    const table = page.getByRole("table", { name: "Baselines" });
    const first = table.locator("tbody tr").first();
    await first.getByText(/^Snapshot \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/).waitFor();
    assert.equal(await first.locator("td").nth(1).textContent(), "v1");

    await first.getByRole("button", { name: "Mark as approved" }).click();
    assert.match(await notice(page), / is now the approved baseline\.$/);
    await first.getByRole("button", { name: "Approved baseline" }).click();
    assert.equal(await notice(page), "Approval removed.");

    const answers = ["Tender baseline", "approved by the client"];
    page.on("dialog", (d) => (d.type() === "prompt" ? d.accept(answers.shift()) : d.accept()));
    await first.getByRole("button", { name: "Edit" }).click();
    assert.equal(await notice(page), "Baseline updated.");
    await table.getByText("Tender baseline").waitFor();
    await table.getByText("approved by the client").waitFor();

    await page.getByLabel("Version to register").selectOption({ index: 1 });
    await page.getByRole("button", { name: "Register as baseline" }).click();
    assert.equal(await notice(page), "Version registered as a baseline.");
    await table.locator("tbody tr").nth(1).waitFor();
    assert.equal(await table.locator("tbody tr").first().locator("td").nth(1).textContent(), "v2");

    await table.locator("tbody tr").first().getByRole("button", { name: "Delete baseline" }).click();
    assert.equal(await notice(page), "Baseline deleted.");
    await table.locator("tbody tr").nth(1).waitFor({ state: "detached" });
    await table.getByText("Tender baseline").waitFor();
    await shot(page, "baseline-manager");

    await table.locator("tbody tr").first().getByRole("button", { name: "Compare" }).click();
    await page.waitForFunction(() => location.hash.startsWith("#/schedule-comparison"));
    await page.getByLabel("Compare (A)").waitFor();
    assert.match(await page.getByLabel("Compare (A)").inputValue(), /^ds:\d+:\d+$/);
  },
};
