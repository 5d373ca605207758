// The schedule explorer and the two comparison pages against the real program, on takt.xer and an edited
// copy of it. These scenarios follow one another: the copy is imported halfway through.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { download, importFile, sent, workFile } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

/** Edits rows of an XER text: rows are found by the value of their table's first field. */
export function editXer(text, edits) {
  const lines = text.split(/\r?\n/).map((l) => l.split("\t"));
  let fields = [];
  let table = "";
  const out = [];
  for (const l of lines) {
    if (l[0] === "%T") table = l[1];
    if (l[0] === "%F") fields = l;
    const edit = l[0] === "%R" ? edits[`${table}:${l[1]}`] : undefined;
    if (edit === null) continue;
    if (edit) {
      const row = [...l];
      for (const [f, v] of Object.entries(edit.set ?? {})) row[fields.indexOf(f)] = v;
      out.push(row);
      if (edit.copy) {
        const copy = [...row];
        for (const [f, v] of Object.entries(edit.copy)) copy[fields.indexOf(f)] = v;
        out.push(copy);
      }
      continue;
    }
    out.push(l);
  }
  return out.map((l) => l.join("\t")).join("\n");
}

/** takt.xer with one duration longer and finishing two days later, one link fewer, one activity renamed, one added. */
function taktCopy() {
  return workFile(
    "takt-update.xer",
    editXer(readFileSync(TAKT, "utf8"), {
      "TASK:37897": { set: { target_drtn_hr_cnt: "64", early_end_date: "2021-12-16 17:00" } },
      "TASKPRED:4581": null,
      "TASK:37920": {
        set: { task_code: "A1255" },
        copy: { task_id: "37999", task_code: "A1260", task_name: "Handover", guid: "NorvoTestAddedActivity" },
      },
    }),
  );
}

/** An XER of one project with `n` activities in a chain. */
function largeXer(n) {
  const rows = [];
  const day = (i) => {
    const d = new Date(Date.UTC(2026, 0, 5) + i * 86_400_000);
    return `${d.toISOString().slice(0, 10)} 08:00`;
  };
  for (let i = 0; i < n; i++) rows.push(`%R\t${100000 + i}\t77\tL${String(i).padStart(5, "0")}\tStep ${i}\t${day(i)}\t${day(i + 1)}`);
  return workFile(
    "large.xer",
    "ERMHDR\t8.2\t2026-01-01\tProject\tadmin\tadmin\tdb\tProject Management\tUSD\n" +
      "%T\tPROJECT\n%F\tproj_id\tproj_short_name\tlast_recalc_date\n%R\t77\tLARGE\t2026-01-05 08:00\n" +
      "%T\tTASK\n%F\ttask_id\tproj_id\ttask_code\ttask_name\tearly_start_date\tearly_end_date\n" +
      rows.join("\n") +
      "\n%E\n",
  );
}

const legend = (page) => page.locator(".ex-count-line");

let datasets = { takt: null, copy: null };

export const analysisScenarios = {
  async "explores takt.xer: legend, search, status, columns over a reload, detail and network"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/schedule-explorer");
    await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
    if ((await page.locator(".project-button", { hasText: "TAKT" }).count()) === 0) await importFile(page, TAKT);
    await open(page, "#/schedule-explorer");
    await legend(page).filter({ hasText: "25 of 25 activities" }).waitFor();
    await shot(page, "explorer-takt");

    await page.getByLabel("Search activity ID or name").fill("studs");
    await legend(page).filter({ hasText: "5 of 25 activities" }).waitFor();
    await page.getByLabel("Search activity ID or name").fill("");
    await page.getByLabel("Status filter").selectOption("InProgress");
    await legend(page).filter({ hasText: "0 of 25 activities" }).waitFor();
    await page.getByLabel("Status filter").selectOption("all");
    await legend(page).filter({ hasText: "25 of 25 activities" }).waitFor();

    await page.getByRole("button", { name: /^Columns \(8\)$/ }).click();
    await page.getByRole("button", { name: "ID + name" }).click();
    await page.reload();
    await legend(page).filter({ hasText: "25 of 25 activities" }).waitFor();
    assert.deepEqual(await page.locator(".ex-headings .ex-cell").allTextContents(), ["Activity ID", "Activity Name"]);
    await page.getByRole("button", { name: /^Columns \(2\)$/ }).click();
    await page.getByRole("button", { name: "All", exact: true }).click();
    await page.mouse.click(5, 5);

    await page.locator(".ex-activity", { hasText: "A1020" }).click();
    const panel = page.getByRole("region", { name: "Activity detail" });
    await panel.getByText("P6 object id").waitFor();
    assert.deepEqual(await panel.getByRole("tab").allTextContents(), ["General", "Relationships", "Network", "Resources", "Codes & UDFs"]);
    assert.match(page.url(), /activity=37897/);
    await panel.getByRole("tab", { name: "Network" }).click();
    await panel.locator(".net-box").nth(1).waitFor();
    assert.ok((await panel.locator(".net-box").count()) >= 3, "the activity with a predecessor and a successor");
    await shot(page, "explorer-network");
    await panel.getByRole("button", { name: "Close" }).click();
  },

  async "offers nothing to compare with a single import"(page, { open, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/schedule-comparison");
    await page.getByText("Nothing to compare yet.").waitFor();
    assert.equal(await page.getByRole("main").getByRole("link", { name: "Baseline Manager" }).getAttribute("href"), "#/baseline-manager");
  },

  async "compares takt with its update: default A, cards, swap and cache, the b address, CSV"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    const compares = sent(page, "compare_versions");
    await open(page, "#/schedule-comparison");
    await page.getByText("Nothing to compare yet.").waitFor();
    await importFile(page, taktCopy());
    // The update is selected; A becomes the other version of the project without a click.
    const activities = page.locator(".stat-card", { hasText: "Activities" });
    await activities.getByText("matched (25 by GUID) · +1 added · −0 deleted").waitFor();
    assert.equal((await activities.locator(".stat-value").textContent()).trim(), "25");
    assert.equal((await page.locator(".stat-card", { hasText: "Logic" }).locator(".stat-value").textContent()).trim(), "1");
    assert.equal((await page.locator(".stat-card", { hasText: "Finish later" }).locator(".stat-value").textContent()).trim(), "1");
    assert.equal(compares.length, 1);
    const a = await page.getByLabel("Compare (A)").inputValue();
    const b = await page.getByLabel("with (B)").inputValue();
    assert.match(a, /^ds:\d+:368$/);
    assert.match(b, /^ds:\d+:368$/);
    datasets = { takt: a, copy: b };
    await shot(page, "comparison");

    await page.getByRole("button", { name: "Swap A and B" }).click();
    await page.locator(".stat-card", { hasText: "Activities" }).getByText("+0 added · −1 deleted").waitFor();
    assert.equal(compares.length, 2);
    await page.getByRole("button", { name: "Swap A and B" }).click();
    await page.locator(".stat-card", { hasText: "Activities" }).getByText("+1 added · −0 deleted").waitFor();
    assert.equal(compares.length, 2, "swapping back is answered from the cache");

    const csv = (await download(page, () => page.getByRole("button", { name: "Export CSV" }).click())).text;
    const lines = csv.replace(/^\uFEFF/, "").split("\r\n");
    assert.equal(lines[0], "Norvo Schedule Comparison");
    assert.equal(lines.length, 5 + 26, "every activity of the comparison");

    await open(page, `#/schedule-comparison?b=${encodeURIComponent(datasets.takt)}`);
    await page.getByLabel("with (B)").waitFor();
    await page.waitForFunction(() => !location.hash.includes("b="));
    assert.equal(await page.getByLabel("with (B)").inputValue(), datasets.takt);
  },

  async "lists the changes of the update and filters them by impact"(page, { open, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, `#/change-detective?compare=${encodeURIComponent(datasets.takt ?? "")}`);
    const chips = page.getByRole("group", { name: "Categories" });
    await chips.getByRole("button", { name: /^All \(\d+\)$/ }).waitFor();
    const all = Number((await chips.getByRole("button", { name: /^All/ }).textContent()).match(/\d+/)[0]);
    assert.ok(all >= 4);
    await page.getByLabel("Impact").selectOption("high");
    await page.locator(".changes-count", { hasText: /^2 changes$/ }).waitFor();
    assert.deepEqual(await page.locator("table.change-log tbody td:nth-child(4)").allTextContents(), ["Original duration", "Predecessor A1010"]);
    await page.getByLabel("Impact").selectOption("all");
    await chips.getByRole("button", { name: "Relationship (1)" }).click();
    await page.locator(".changes-count", { hasText: /^1 changes$/ }).waitFor();
    const csv = (await download(page, () => page.getByRole("button", { name: "Export CSV" }).click())).text;
    assert.equal(csv.replace(/^\uFEFF/, "").split("\r\n").length, 5 + all, "every change, whatever the filter");
  },

  async "overlays a chosen version's dates as the explorer's baseline"(page, { open, skip }) {
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    const views = sent(page, "schedule_view");
    await open(page, "#/schedule-explorer");
    await legend(page).filter({ hasText: "26 of 26 activities" }).waitFor();
    const select = page.locator(".ex-toolbar select").nth(1);
    await select.selectOption(datasets.takt);
    await page.waitForFunction(() => location.hash.includes("compare="));
    await page.getByText(/Baseline: TAKT · XER/).waitFor();
    assert.ok(views.some((v) => v.baselineRef === datasets.takt));
    await page.getByRole("button", { name: "Back to P6 planned dates" }).click();
    await page.getByText("Baseline: P6 planned dates").waitFor();
    assert.equal(views.at(-1).baselineRef, undefined);
  },

  async "draws only the rows near the visible area of a large schedule"(page, { open, shot }) {
    await open(page, "#/schedule-explorer");
    await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
    await importFile(page, largeXer(3000));
    await open(page, "#/schedule-explorer");
    await legend(page).filter({ hasText: "3,000 of 3,000 activities" }).waitFor();
    const drawn = await page.locator(".ex-activity").count();
    assert.ok(drawn > 10 && drawn < 80, `${drawn} rows in the document`);
    const firstCode = () => page.locator(".ex-activity .ex-code").first().textContent();
    const before = await firstCode();
    await page.locator(".ex-scroller").evaluate((el) => (el.scrollTop = 24 * 1500));
    await page.waitForFunction((b) => document.querySelector(".ex-activity .ex-code")?.textContent !== b, before);
    assert.ok((await page.locator(".ex-activity").count()) < 80);
    assert.notEqual(await firstCode(), before);
    await shot(page, "explorer-large");
  },
};
