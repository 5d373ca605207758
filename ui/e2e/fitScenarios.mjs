// What a planner reads stays whole at 1100×700, 1440×900 and 1920×1080 in both themes: every card's
// value inside its card on one line, no date broken at its hyphens, the overview's S-curve and the
// resource histogram labelled on round calendar steps, and the Schedule Risk and Simulation History
// pages within four screens after their main action, their growing lists in scroll boxes; and on an
// export with hyphenated IDs, every page's panels fit their content (no box needing a sideways
// scrollbar), its controls whole and apart, its IDs on one line. Figures are written as ratios (a
// value's width over its card's room, a page's height in screens).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { UI_DIR } from "./harness.mjs";
import { farDatesExport, FAR_PROJECT } from "./farDatesExport.mjs";
import { costAssignments, resourcedExport } from "./smallWindowExport.mjs";
import { exportIds, hyphenIdsExport, HYPHEN_PROJECT } from "./hyphenIdsExport.mjs";
import { brokenTexts, cutControls, sidewaysBoxes } from "./panelFit.mjs";
import { atEverySize } from "./sizes.mjs";
import { importFile, invoke, jobEnd, notice, settled, workFile } from "./steps.mjs";

const MODULES = [...readFileSync(path.join(UI_DIR, "src", "catalogue", "modules.ts"), "utf8").matchAll(/^\s+id: "([a-z0-9-]+)"/gm)].map((m) => m[1]);
const COSTED = "SCALE-4000";
// The pages whose dates these scenarios hold to; on the others a broken date is noted.
const OWN_PAGES = MODULES;
// The pages whose layout the every-page check holds to, on the export with hyphenated IDs: no box that
// needs a sideways scrollbar to show its columns, fields or buttons, no control cut or lying on another,
// no ID drawn across lines; "topbar" holds the top bar too. On a page left out each fault is noted.
const LAID_OUT = [...MODULES, "topbar"];
// A small Monte Carlo run: the page's settings with no rules and no register.
const SMALL_RUN = { iterations: 40, rules: [], estimates: [], useRegister: false, mitigated: false, riskIds: null, scenarioId: null, target: null };

/** The resourced export with budgeted costs on every assignment, so that earned value is measured in money. */
function costedExport() {
  const lines = readFileSync(resourcedExport({ name: "fit-resources-4000.xer" }), "utf8").split("\r\n");
  return workFile("fit-costed-4000.xer", costAssignments(lines, 255).join("\r\n"));
}

/** The page's height in screens of its scrolling area. */
const screens = (page) => page.locator("main.page").evaluate((el) => el.scrollHeight / el.clientHeight);

/**
 * Every card of the page as drawn: the widest value's width over the room its card leaves it, and each
 * value that runs past its card's padding or onto a second line.
 */
const cardFigures = (page) =>
  page.evaluate(() => {
    const lines = (rects) => {
      const tops = rects.map((r) => r.top).sort((a, b) => a - b);
      return tops.filter((t, i) => i === 0 || t - tops[i - 1] > 4).length;
    };
    // The value's own size, that of a card with room to spare: what a fitted value is drawn at, over it.
    const probe = document.createElement("div");
    probe.className = "stat-value";
    document.querySelector("main.page")?.appendChild(probe);
    const size = parseFloat(getComputedStyle(probe).fontSize);
    probe.remove();
    const out = { cards: 0, worst: 0, scale: 1, faults: [] };
    for (const card of document.querySelectorAll("main.page .stat-card")) {
      const value = card.querySelector(".stat-value");
      const box = value?.getBoundingClientRect();
      if (!box || box.width === 0) continue;
      out.cards += 1;
      const cs = getComputedStyle(card);
      const room = card.getBoundingClientRect().right - parseFloat(cs.paddingRight) - parseFloat(cs.borderRightWidth) - box.left;
      const range = document.createRange();
      range.selectNodeContents(value);
      const rects = [...range.getClientRects()].filter((r) => r.width > 0);
      if (rects.length === 0) continue;
      const needed = Math.max(...rects.map((r) => r.right)) - box.left;
      const text = value.textContent.trim();
      out.worst = Math.max(out.worst, needed / room);
      out.scale = Math.min(out.scale, parseFloat(getComputedStyle(value).fontSize) / size);
      if (needed > room + 0.5) out.faults.push(`"${text}" needs ${needed.toFixed(1)} px of ${room.toFixed(1)} px`);
      if (lines(rects) > 1 && !value.classList.contains("stat-value-wraps")) out.faults.push(`"${text}" takes ${lines(rects)} lines`);
    }
    return out;
  });

// Parts of the pages drawn by shared views that these scenarios do not cover: a date broken there is noted.
const NOTED = ":not(*)";

/**
 * Every date of the document's text ("17-Nov-16", "2026-12-28 10:11") that is drawn on more than one
 * line: those of the views `noted` selects apart.
 */
const brokenDates = (page, noted = NOTED) =>
  page.evaluate((noted) => {
    const found = [];
    const elsewhere = [];
    // Where a text stands: its element and the nearest named box around it.
    const where = (el) => {
      const named = el.closest("[data-testid], [aria-label], .panel, .topbar");
      const label = named?.getAttribute("data-testid") ?? named?.getAttribute("aria-label") ?? named?.querySelector(".panel-title")?.textContent ?? named?.className ?? "";
      return `${el.tagName.toLowerCase()}${el.className ? `.${String(el.className).split(" ")[0]}` : ""} in ${label}`;
    };
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const re = /\d{2}-[A-Z][a-z]{2}-\d{2}|\d{4}-\d{2}-\d{2}/g;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.parentElement?.closest("svg, script, style, option")) continue;
      for (const m of node.data.matchAll(re)) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => r.top).sort((a, b) => a - b);
        if (tops.length > 1 && tops[tops.length - 1] - tops[0] > 4)
          (node.parentElement.closest(noted) ? elsewhere : found).push(`"${m[0]}" in "${node.data.trim().slice(0, 60)}" (${where(node.parentElement)})`);
      }
    }
    return { found, elsewhere };
  }, noted);

/**
 * The cards and dates of the page at every size: no value outside its card, no date broken (but those
 * `noted` selects, which are written out).
 */
async function assertFitsEverywhere(page, where, noted = NOTED) {
  // The cards refit when their width changes: the two frames the loop waits.
  const seen = await atEverySize(page, async () => ({ ...(await cardFigures(page)), broken: await brokenDates(page, noted) }));
  const elsewhere = new Set();
  for (const s of seen) {
    assert.deepEqual(s.faults, [], `${where} at ${s.at}: ${s.faults.join("; ")}`);
    assert.deepEqual(s.broken.found, [], `${where} at ${s.at}: dates broken at their hyphens: ${s.broken.found.join("; ")}`);
    for (const e of s.broken.elsewhere) elsewhere.add(`${e} at ${s.at.split(" ")[0]}`);
  }
  const worst = Math.max(...seen.map((s) => s.worst));
  const scale = Math.min(...seen.map((s) => s.scale));
  console.log(`# ${where}: ${seen[0].cards} cards, widest value ${worst.toFixed(2)} of its card's room, smallest value at ${scale.toFixed(2)} of its size, no date broken`);
  for (const e of elsewhere) console.log(`# noted on ${where}: a date broken at its hyphens: ${e}`);
  return seen;
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const ROUND_MONTHS = [1, 2, 3, 6, 12, 24, 60, 120, 240, 600, 1200];

/** The months of labels "Mon-YY" in order, the century carried over where the two-digit year turns back. */
function monthIndexes(labels) {
  let century = 0;
  let last = -Infinity;
  return labels.map((l) => {
    const [mon, yy] = l.split("-");
    let i = (century + Number(yy)) * 12 + MONTHS.indexOf(mon);
    if (i < last) {
      century += 100;
      i += 1200;
    }
    last = i;
    return i;
  });
}

/** Months on one round step, each a multiple of it: answers the step. */
function assertRoundMonths(indexes, where) {
  assert.ok(indexes.length >= 2, `${where}: ${indexes.length} labels`);
  const step = indexes[1] - indexes[0];
  assert.ok(ROUND_MONTHS.includes(step), `${where}: labels ${step} months apart`);
  for (let k = 1; k < indexes.length; k++) assert.equal(indexes[k] - indexes[k - 1], step, `${where}: uneven steps`);
  for (const i of indexes) assert.equal(i % step, 0, `${where}: a label off the ${step}-month grid`);
  return step;
}

/** The lines of every cell of a table as drawn, the most of any cell. */
const tallestCell = (table) =>
  table.evaluate((t) => {
    let most = 1;
    for (const td of t.querySelectorAll("tbody tr:not(.spacer) td")) {
      const range = document.createRange();
      range.selectNodeContents(td);
      const tops = [...range.getClientRects()].filter((r) => r.width > 0).map((r) => r.top).sort((a, b) => a - b);
      most = Math.max(most, tops.filter((v, i) => i === 0 || v - tops[i - 1] > 4).length);
    }
    return most;
  });

/** How much wider the table is than its scroll box: 1 when it fits. */
const tableOverBox = (table) => table.evaluate((t) => t.scrollWidth / t.closest(".scroll-box").clientWidth);

export const fitScenarios = {
  async "fits: the overview of a project with far dates keeps its cards whole and its S-curve on round months"(page, { open, skip, program }) {
    if (!program) return skip("the overview needs the program's project_overview");
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/project-overview");
    await importFile(page, farDatesExport({ name: "fit-far-dates-4000.xer" }), FAR_PROJECT);
    await page.getByText("Total float distribution").waitFor({ timeout: 60000 });
    await settled(page);
    // The far planned finishes make a schedule variance of hundreds of thousands of days.
    const variance = (await page.locator(".stat-card", { hasText: "Schedule variance" }).locator(".stat-value").textContent()).trim();
    assert.match(variance, /^[-−+]?[\d,]{6,} d$/, variance);
    await assertFitsEverywhere(page, `the overview of ${FAR_PROJECT}`);
    const labels = (await page.getByRole("img", { name: "S-curve" }).locator("text").allTextContents()).filter((t) => /^[A-Z][a-z]{2}-\d{2}$/.test(t));
    const step = assertRoundMonths(monthIndexes(labels), "the S-curve");
    console.log(`# the overview's S-curve: ${labels.length} labels ${step} months apart (${labels.join(" ")})`);
  },

  async "fits: progress and forecasting keeps its money figures inside their cards"(page, { open, skip, program }) {
    if (!program) return skip("the forecast needs the program's progress_forecast");
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/project-overview");
    await importFile(page, costedExport(), COSTED);
    const sel = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
    await open(page, `#/progress-forecasting?compare=ds:${sel.datasetId}:${sel.projectId}`);
    await page.locator(".stat-card", { hasText: "BAC" }).waitFor({ timeout: 60000 });
    await settled(page);
    const bac = (await page.locator(".stat-card", { hasText: "BAC" }).locator(".stat-value").textContent()).trim();
    assert.match(bac, /^[\d,]{9,}$/, `BAC ${bac}`);
    await assertFitsEverywhere(page, `progress and forecasting (BAC ${bac})`);
  },

  async "fits: schedule risk after before vs after response stays within four screens, its lists boxed"(page, { open, skip, program }) {
    if (!program) return skip("the simulations need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/schedule-risk");
    await settled(page);
    const sel = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
    // A project with a long record of runs: 36 small ones, then the pair the page runs.
    await invoke(page, "mc_config_set", { ...sel, config: { iterations: 200, seed: 11 } });
    for (let k = 0; k < 36; k++) {
      const { jobId } = await invoke(page, "mc_start", { ...sel, config: { ...SMALL_RUN, seed: k + 1, name: `Run of the week ${k + 1} with a long name` } });
      assert.equal(await jobEnd(page, jobId), "done");
    }
    await page.reload();
    await page.getByTestId("sr-runs").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "Run before vs after response" }).click();
    assert.equal(await notice(page, "Ran the simulation"), "Ran the simulation before and after risk responses with the same seed.");
    const side = page.getByTestId("sr-side-by-side");
    await side.waitFor({ timeout: 30000 });
    await page.getByRole("heading", { name: /^Details of run #\d+$/ }).waitFor();
    const runs = page.getByTestId("sr-runs");
    const listed = (await invoke(page, "mc_runs", sel)).length;
    assert.ok(listed >= 38, `${listed} runs`);
    assert.ok((await runs.locator("tbody tr:not(.spacer)").count()) < listed, "the runs are drawn near the view only");
    // Each run on one line, the P80s and the side-by-side dates too; the run list fits its box.
    assert.equal(await tallestCell(runs), 1, "a run's cell wraps");
    assert.equal(await tallestCell(side), 1, "a side-by-side cell wraps");
    const over = await tableOverBox(runs);
    assert.ok(over <= 1.001, `the run list is ${over.toFixed(2)} of its box's width`);
    const converged = await runs.evaluate((t) => {
      const th = [...t.querySelectorAll("th")].find((h) => h.textContent === "Converged").getBoundingClientRect();
      const box = t.closest(".scroll-box").getBoundingClientRect();
      return th.right <= box.right + 0.5;
    });
    assert.ok(converged, "“Converged” is cut at the box's edge");
    const s = await screens(page);
    assert.ok(s <= 4, `Schedule Risk is ${s.toFixed(2)} screens after before vs after at 1100×700`);
    const seen = await assertFitsEverywhere(page, "Schedule Risk after before vs after");
    const heights = await atEverySize(page, async () => ({ screens: await screens(page) }));
    console.log(`# Schedule Risk after before vs after: ${listed} runs, ${heights.map((h) => `${h.at} ${h.screens.toFixed(2)}`).join(", ")} screens (${seen.length} views)`);
  },

  async "fits: simulation history lists every run in a box and keeps its dates on one line"(page, { open, skip, program }) {
    if (!program) return skip("the validation needs the program's cpm_reconcile");
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/simulation-history");
    await settled(page);
    await page.getByRole("button", { name: "Validate CPM engine on this project" }).click();
    await page.getByRole("heading", { name: /^CPM reconciliation — run #\d+$/ }).waitFor({ timeout: 120000 });
    const log = page.getByTestId("run-log");
    await log.locator("tbody tr:not(.spacer)").first().waitFor();
    const listed = (await invoke(page, "list_runs")).length;
    assert.ok(listed >= 39, `${listed} runs`);
    assert.ok((await log.locator("tbody tr:not(.spacer)").count()) < listed, "the runs are drawn near the view only");
    const when = await log.locator("tbody tr:not(.spacer) td:nth-child(3)").evaluateAll((tds) => tds.filter((td) => td.getClientRects().length && td.getBoundingClientRect().height > 30).length);
    assert.equal(when, 0, `${when} dates wrap`);
    const s = await screens(page);
    assert.ok(s <= 4, `Simulation History is ${s.toFixed(2)} screens after a validation at 1100×700`);
    await assertFitsEverywhere(page, "Simulation History after a validation");
    console.log(`# Simulation History after a validation: ${listed} runs, ${s.toFixed(2)} screens at 1100×700`);
  },

  async "fits: the resource histogram steps on round dates and levelling's cards stay whole"(page, { open, skip, program }) {
    if (!program) return skip("the loading needs the program's resource_loading");
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/resource-optimization");
    await settled(page);
    const chart = page.getByRole("img", { name: "Resource histogram" });
    await chart.waitFor({ timeout: 60000 });
    const labels = (await chart.locator("text").allTextContents()).filter((t) => /^\d{2}-[A-Z][a-z]{2}-\d{2}$/.test(t));
    const days = labels.map((l) => {
      const [d, mon, yy] = l.split("-");
      return { day: Number(d), month: Number(yy) * 12 + MONTHS.indexOf(mon), ms: Date.UTC(2000 + Number(yy), MONTHS.indexOf(mon), Number(d)) };
    });
    assert.ok(days.length >= 3, `${days.length} labels`);
    let step;
    if (days.every((d) => d.day === 1)) step = `${assertRoundMonths(days.map((d) => d.month), "the histogram")} months`;
    else {
      const gap = (days[1].ms - days[0].ms) / 86_400_000;
      assert.ok([1, 2, 7, 14].includes(gap), `the histogram's labels are ${gap} days apart`);
      for (let k = 1; k < days.length; k++) assert.equal((days[k].ms - days[k - 1].ms) / 86_400_000, gap, "uneven steps");
      if (gap >= 7) for (const d of days) assert.equal(new Date(d.ms).getUTCDay(), 1, "a week label off Monday");
      step = `${gap} days`;
    }
    console.log(`# the resource histogram: ${labels.length} labels ${step} apart (${labels.join(" ")})`);
    await page.getByRole("button", { name: "Level resources" }).click();
    await page.getByTestId("levelling-results").waitFor({ timeout: 120000 });
    await assertFitsEverywhere(page, "Resource Optimization after levelling");
  },

  async "fits: every module page keeps its cards, dates, panels, controls and IDs whole at three sizes in both themes"(page, { open, skip, program }) {
    if (!program) return skip("the pages need the program's replies");
    await page.setViewportSize({ width: 1100, height: 700 });
    // The export whose activity, project, WBS and resource IDs have hyphens, as real plant exports' do.
    const file = hyphenIdsExport({ name: "fit-hyphen-ids-4000.xer" });
    const ids = exportIds(file).filter((id) => id.includes("-"));
    await open(page, "#/project-overview");
    await importFile(page, file, HYPHEN_PROJECT);
    let cards = 0;
    let worst = 0;
    let scale = 1;
    const noted = new Map();
    for (const id of MODULES) {
      await open(page, `#/${id}`);
      await settled(page);
      const seen = await assertFitsEverywhere(page, id, OWN_PAGES.includes(id) ? NOTED : "body");
      cards += seen[0].cards;
      worst = Math.max(worst, ...seen.map((s) => s.worst));
      scale = Math.min(scale, ...seen.map((s) => s.scale));
      const views = await atEverySize(page, async () => ({
        page: [...(await sidewaysBoxes(page, "main.page")).map((b) => `${b.where} is ${b.box} px for ${b.content} px`), ...(await cutControls(page, "main.page")), ...(await brokenTexts(page, ids))],
        topbar: [...(await sidewaysBoxes(page, ".topbar")).map((b) => `${b.where} is ${b.box} px for ${b.content} px`), ...(await cutControls(page, ".topbar"))],
      }));
      for (const [part, held] of [["page", LAID_OUT.includes(id)], ["topbar", LAID_OUT.includes("topbar")]]) {
        const faults = [...new Set(views.flatMap((v) => v[part].map((f) => `${f} at ${v.at.split(" ")[0]}`)))];
        if (held) assert.deepEqual(faults, [], `${id}${part === "topbar" ? "'s top bar" : ""}: ${faults.join("; ")}`);
        // The top bar is the same on every page: each of its faults is noted once, with the pages it was seen on.
        for (const f of faults) {
          const key = part === "topbar" ? `the top bar: ${f}` : `${id}: ${f}`;
          noted.set(key, [...(noted.get(key) ?? []), id]);
        }
      }
    }
    console.log(`# ${MODULES.length} module pages: ${cards} cards, widest value ${worst.toFixed(2)} of its card's room at any size, smallest at ${scale.toFixed(2)} of its size`);
    console.log(`# ${LAID_OUT.filter((p) => MODULES.includes(p)).length} of ${MODULES.length} pages held to their layout (${ids.length} hyphenated IDs), ${noted.size} faults noted on the others`);
    for (const [n, pages] of noted) console.log(`# noted: ${n}${n.startsWith("the top bar") ? ` (on ${pages.length} pages)` : ""}`);
  },
};
