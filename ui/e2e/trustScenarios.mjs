// What a planner must be able to trust at 1100×700, 1440×900 and 1920×1080 in both themes, each page
// opened first in a browser of its own (so that no style sheet another page loaded helps it): the
// simulators' base-vs-scenario Gantt and the comparison pages keep their styles and do not scroll
// sideways; the critical path explorer draws 53 near-critical activities with long, distinct Activity
// IDs whole and apart, and its year label whole beside its label column however far it is scrolled; the
// comparison Gantts draw each Activity ID whole beside its name and end text; the top bar's Scenario
// select keeps its value whole beside "Connections"; the
// comparison legend keeps each date on one line; the explorer's timescale never draws its sticky label
// cut at the pane's edge and, fitted to twenty-six centuries, reads distinct years. Figures are written
// as ratios (ui/test-results/trust-figures.json), not asserted as times.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { UI_DIR } from "./harness.mjs";
import { FAR_PROJECT, farDatesExport } from "./farDatesExport.mjs";
import { diagramLabels } from "./panelFit.mjs";
import { atEverySize, frames, SIZES } from "./sizes.mjs";
import { importFile, workFile } from "./steps.mjs";

const RESULTS = path.join(UI_DIR, "test-results", "trust");
const figures = {};

function record(name, value) {
  figures[name] = value;
  mkdirSync(RESULTS, { recursive: true });
  writeFileSync(path.join(RESULTS, "trust-figures.json"), `${JSON.stringify(figures, null, 2)}\n`);
  console.log(`# ${name}: ${JSON.stringify(value)}`);
}

// The generated project: a critical chain of ten activities and 53 activities beside it, each with
// one to nine working days of float, so all 53 are near-critical. Their IDs share a long start
// ("P1EWCC-PWP0…"), a few have the 18 characters an ID keeps whole, and their names are long.
export const TRUST_PROJECT = "TRUST-53";
const DAY = 86_400_000;
const CHAIN = 10;
const SIDE = 53;
const sideCode = (k) => `P1EWCC-PWP${String(1 + (k % 9)).padStart(2, "0")}-${3000 + k * 10}${k % 6 === 5 ? "W" : ""}`;
export const NEAR_CODES = Array.from({ length: SIDE }, (_, k) => sideCode(k));
const NAMES = ["Survey for Badgers, Bats, GCN & Reptiles", "Install temporary haul road drainage outfall", "Pour pile caps and ground beams, zone", "Ecology watching brief during site clearance"];

export function trustExport({ name = "trust-53.xer", slip = 0 } = {}) {
  const out = [];
  const row = (...cells) => out.push(["%R", ...cells].join("\t"));
  const project = 5301;
  const start = Date.UTC(2026, 0, 5, 8);
  // Working day d (from 0) of a Monday-to-Friday week, at a time of day.
  const workDay = (d, hour) => {
    const weeks = Math.floor(d / 5);
    return start + (weeks * 7 + (d % 5)) * DAY + (hour - 8) * 3_600_000;
  };
  const stamp = (ms) => new Date(ms).toISOString().slice(0, 16).replace("T", " ");
  out.push("ERMHDR\t8.2\t2026-01-05\tProject\tadmin\tAdministrator\tdbxDatabaseNoName\tProject Management\tGBP");
  out.push("%T\tPROJECT");
  out.push("%F\tproj_id\tproj_short_name\tclndr_id\tcritical_drtn_hr_cnt\tlast_recalc_date\tplan_start_date\tplan_end_date\tscd_end_date\tdef_duration_type\tcritical_path_type");
  row(project, TRUST_PROJECT, 700, "0.00", stamp(start), stamp(start), "", stamp(workDay(CHAIN * 10 - 1, 17)), "DT_FixedDUR2", "CT_TotFloat");
  out.push("%T\tCALENDAR");
  out.push("%F\tclndr_id\tdefault_flag\tclndr_name\tproj_id\tbase_clndr_id\tclndr_type\tday_hr_cnt\tweek_hr_cnt\tclndr_data");
  let week = "(0||CalendarData()(\r\n  (0||DaysOfWeek()(\r\n";
  for (let d = 1; d <= 7; d++) week += `    (0||${d}()(${d >= 2 && d <= 6 ? "\r\n      (0||0(s|08:00|f|12:00)())\r\n      (0||1(s|13:00|f|17:00)())" : ""}))\r\n`;
  row(700, "Y", "Standard 5 Day Workweek", "", "", "CA_Base", 8, 40, `${week}  ))\r\n  (0||VIEW(ShowTotal|Y)())\r\n  (0||Exceptions()())))`);
  out.push("%T\tPROJWBS");
  out.push("%F\twbs_id\tproj_id\tseq_num\tproj_node_flag\twbs_short_name\twbs_name\tparent_wbs_id");
  row(53000, project, 0, "Y", TRUST_PROJECT, "Enabling works", 5300);
  row(53001, project, 10, "N", "EW", "Early works", 53000);
  out.push("%T\tTASK");
  out.push("%F\ttask_id\tproj_id\twbs_id\tclndr_id\tphys_complete_pct\tcomplete_pct_type\ttask_type\tduration_type\tstatus_code\ttask_code\ttask_name\ttotal_float_hr_cnt\tremain_drtn_hr_cnt\ttarget_drtn_hr_cnt\tact_start_date\tact_end_date\tlate_start_date\tlate_end_date\tearly_start_date\tearly_end_date\ttarget_start_date\ttarget_end_date");
  const task = (id, code, name, from, days, float) => {
    const s = stamp(workDay(from, 8));
    const f = stamp(workDay(from + days - 1, 17));
    const ls = stamp(workDay(from + float, 8));
    const lf = stamp(workDay(from + float + days - 1, 17));
    row(id, project, 53001, 700, 0, "CP_Drtn", "TT_Task", "DT_FixedDUR2", "TK_NotStart", code, name, (float * 8).toFixed(2), (days * 8).toFixed(2), (days * 8).toFixed(2), "", "", ls, lf, s, f, s, f);
  };
  for (let i = 0; i < CHAIN; i++) task(100 + i, `P1EWCC-CRIT-${1000 + i * 10}`, `Main works stage ${i + 1}`, i * 10, 10, 0);
  // Beside the chain from the first stage's finish to the last one's start: 80 working days. In an
  // update (`slip`), every seventh of them waits up to that many days more, keeping a day of float.
  const sideFloat = (k) => 1 + (k % 9);
  const wait = (k) => (slip && k % 7 === 0 ? Math.min(slip, sideFloat(k) - 1) : 0);
  for (let k = 0; k < SIDE; k++) task(200 + k, sideCode(k), `${NAMES[k % NAMES.length]} ${k + 1}`, 10 + wait(k), 80 - sideFloat(k), sideFloat(k) - wait(k));
  out.push("%T\tTASKPRED");
  out.push("%F\ttask_pred_id\ttask_id\tpred_task_id\tproj_id\tpred_proj_id\tpred_type\tlag_hr_cnt");
  let link = 9000;
  for (let i = 1; i < CHAIN; i++) row(link++, 100 + i, 99 + i, project, project, "PR_FS", "0.00");
  for (let k = 0; k < SIDE; k++) {
    row(link++, 200 + k, 100, project, project, "PR_FS", (wait(k) * 8).toFixed(2));
    row(link++, CHAIN - 1 + 100, 200 + k, project, project, "PR_FS", "0.00");
  }
  out.push("%E");
  return workFile(name, `${out.join("\r\n")}\r\n`);
}

let imported = false;
/** Imports the generated project once in a run; it becomes the selection. */
async function selectTrustProject(page, open, hash) {
  await open(page, hash);
  if (!imported) await importFile(page, trustExport(), TRUST_PROJECT);
  else await page.locator(".project-button", { hasText: TRUST_PROJECT }).waitFor({ timeout: 30000 });
  imported = true;
}

/** Runs `check(fresh, at, size, theme)` on a fresh page at every size in both themes. */
const everySizeAndTheme = (page, check) => atEverySize(page, ({ page: fresh, at, size, theme }) => check(fresh, at, size, theme), { fresh: true });

async function keep(page, name) {
  mkdirSync(RESULTS, { recursive: true });
  await page.screenshot({ path: path.join(RESULTS, `${name}.png`) });
}

/** How far the page and its scrolling area reach past the window sideways, in px. */
const sideways = (page) =>
  page.evaluate(() => {
    const main = document.querySelector("main.page");
    return Math.max(document.documentElement.scrollWidth - innerWidth, main ? main.scrollWidth - main.clientWidth : 0);
  });

/**
 * The top bar's Scenario select and the "Connections" chip: how far they overlap and how much of the
 * select's value is cut (the value's drawn width with the select's padding and arrow, against the select).
 */
const topBar = (page) =>
  page.evaluate(() => {
    const select = document.querySelector('.topbar select[aria-label="Scenario"]');
    const chip = [...document.querySelectorAll(".topbar .chip")].find((c) => c.textContent.trim() === "Connections");
    if (!select || !chip) return null;
    const s = select.getBoundingClientRect();
    const c = chip.getBoundingClientRect();
    const style = getComputedStyle(select);
    const ctx = document.createElement("canvas").getContext("2d");
    ctx.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const value = select.options[select.selectedIndex].text;
    const needed = ctx.measureText(value).width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 20;
    const chipCut = chip.scrollWidth - chip.clientWidth;
    const overlapX = Math.min(s.right, c.right) - Math.max(s.left, c.left);
    const overlapY = Math.min(s.bottom, c.bottom) - Math.max(s.top, c.top);
    return { value, overlap: overlapX > 0 && overlapY > 0 ? overlapX : 0, valueCut: Math.max(0, needed - s.width), chipCut, selectWidth: s.width };
  });

async function assertTopBar(page, at) {
  const bar = await topBar(page);
  assert.ok(bar, `${at}: the top bar has its Scenario select and "Connections"`);
  assert.equal(bar.overlap, 0, `${at}: the Scenario select overlaps "Connections" by ${bar.overlap} px`);
  assert.equal(bar.valueCut, 0, `${at}: the select's value "${bar.value}" is cut by ${bar.valueCut} px`);
  assert.ok(bar.chipCut <= 0, `${at}: "Connections" is cut`);
  return bar;
}

/**
 * The rows of a comparison Gantt as drawn: per row whether its label is sticky and one line high,
 * and whether its code, name and float stand side by side on that line.
 */
const ganttLabels = (page) =>
  page.locator(".gantt-scroll").first().evaluate((scroll) => {
    const rows = [...scroll.querySelectorAll(".gantt-row")];
    let laidOut = 0;
    const faults = [];
    for (const row of rows) {
      const label = row.querySelector(".gantt-label");
      const parts = [...label.children].map((c) => c.getBoundingClientRect());
      const r = label.getBoundingClientRect();
      const sticky = getComputedStyle(label).position === "sticky";
      const oneLine = parts.every((p) => p.top >= r.top - 0.5 && p.bottom <= r.bottom + 0.5) && label.scrollHeight <= label.clientHeight + 1;
      const apart = parts.every((p, i) => i === 0 || parts[i - 1].right <= p.left + 0.5);
      if (sticky && oneLine && apart) laidOut += 1;
      else if (faults.length < 3) faults.push({ text: label.textContent, sticky, oneLine, apart, height: r.height });
    }
    return { rows: rows.length, laidOut, faults };
  });

/**
 * The Activity IDs of a comparison Gantt as drawn, over its first and its last rows: per ID whether it is
 * drawn whole, whether its name is shown, and whether ID, name and end text stand apart inside the label.
 */
const ganttIds = async (page) => {
  const scroll = page.locator(".gantt-scroll").first();
  const seen = new Map();
  let labelPx = 0;
  let codePx = 0;
  for (const to of ["top", "bottom"]) {
    await scroll.evaluate((el, where) => (el.scrollTop = where === "top" ? 0 : el.scrollHeight), to);
    await frames(page);
    const rows = await scroll.evaluate((el) =>
      [...el.querySelectorAll(".gantt-row .gantt-label")].map((label) => {
        const [code, name, end] = [".gantt-code", ".gantt-name", ".gantt-end"].map((s) => label.querySelector(s));
        const [l, c, n, e] = [label, code, name, end].map((x) => x.getBoundingClientRect());
        const pad = parseFloat(getComputedStyle(label).paddingRight);
        const gaps = [n.width > 0 ? n.left - c.right : e.left - c.right, n.width > 0 ? e.left - n.right : Infinity];
        return {
          code: code.textContent,
          whole: code.scrollWidth <= code.clientWidth && end.scrollWidth <= end.clientWidth,
          named: n.width >= 1,
          gap: Math.min(...gaps),
          inside: c.left >= l.left - 0.5 && e.right <= l.right - pad + 0.5,
          labelPx: l.width,
          codePx: c.width,
        };
      }),
    );
    for (const r of rows) seen.set(r.code, r);
    labelPx = Math.max(labelPx, ...rows.map((r) => r.labelPx));
    codePx = Math.max(codePx, ...rows.map((r) => r.codePx));
  }
  const all = [...seen.values()];
  return { all, labelPx, codePx };
};

/** Checks a comparison Gantt's IDs: the usual 18-character ones whole, every text of a row apart. */
async function assertGanttIds(page, at) {
  const { all, labelPx, codePx } = await ganttIds(page);
  assert.ok(all.length > 0, `${at}: the Gantt has labels`);
  const cut = all.filter((r) => r.code.length <= 18 && !r.whole).map((r) => r.code);
  assert.deepEqual(cut, [], `${at}: Activity IDs or end texts drawn cut in the Gantt`);
  const meeting = all.filter((r) => !(r.gap >= 0.5) || !r.inside).map((r) => r.code);
  assert.deepEqual(meeting, [], `${at}: the texts of these rows meet or leave the label`);
  const gap = Math.min(...all.map((r) => r.gap));
  return {
    longestIdChars: Math.max(...all.map((r) => r.code.length)),
    idsWhole: `${all.filter((r) => r.whole).length}/${all.length}`,
    namesShown: `${all.filter((r) => r.named).length}/${all.length}`,
    narrowestGapPx: Math.round(gap * 10) / 10,
    idColumnOfLabel: Math.round((codePx / labelPx) * 100) / 100,
  };
}

/**
 * The logic diagram's year labels as drawn: those cut by the label column's edge or over another, whether
 * a January has passed under the column, and the text standing at the column's edge.
 */
const diagramYears = (page) =>
  page.locator(".logic-scroll").evaluate((el) => {
    const edge = el.querySelector(".logic-labels").getBoundingClientRect().right;
    const years = [...el.querySelectorAll("text.diagram-year")].map((t) => ({ text: t.textContent, r: t.getBoundingClientRect() })).sort((a, b) => a.r.left - b.r.left);
    const passed = [...el.querySelectorAll("svg:not(.logic-labels) line[stroke-width='2']")].some((l) => l.getBoundingClientRect().left < edge);
    return {
      scrolled: el.scrollLeft,
      faults: [
        ...years.filter((y) => y.r.left < edge - 0.5 && y.r.right > edge + 0.5).map((y) => `"${y.text}" cut`),
        ...years.filter((y, i) => i > 0 && years[i - 1].r.right > y.r.left + 0.5).map((y) => `"${y.text}" over another`),
      ],
      passed,
      atEdge: years.find((y) => y.r.left >= edge - 0.5 && y.r.left <= edge + 6)?.text ?? null,
    };
  });

/**
 * The logic diagram's year label as it opens, then with its view swept sideways at the "Week" zoom a few
 * px at a time: at every position no year label is cut by the label column or drawn over another, and
 * once a January has passed under the column its year stays whole at the column's edge.
 */
async function sweepDiagramYears(page, at) {
  let positions = 0;
  let held = 0;
  const check = async () => {
    const seen = await diagramYears(page);
    assert.deepEqual(seen.faults, [], `${at}: year labels at the label column, ${seen.scrolled} px in`);
    if (seen.passed) {
      assert.match(seen.atEdge ?? "", /^\d{4}$/, `${at}: ${seen.scrolled} px in, no year stands at the label column's edge`);
      held += 1;
    }
    positions += 1;
    return seen.scrolled;
  };
  await check();
  await page.locator(".logic-diagram .btn", { hasText: /^Week$/ }).click();
  const scroll = page.locator(".logic-scroll");
  for (let left = 0; left <= 640; left += 8) {
    await scroll.evaluate((el, x) => (el.scrollLeft = x), left);
    await frames(page);
    if ((await check()) < left) break;
  }
  assert.ok(held > 0, `${at}: no January passed under the label column`);
  return { positionsWithACutYear: `0/${positions}`, yearWholeAtTheEdge: `${held}/${held}` };
}

/** Each date in the legend's text and the number of lines it is drawn on. */
const legendDates = (page) =>
  page.locator(".panel", { hasText: "Gantt comparison" }).first().evaluate((panel) => {
    const found = [];
    const walk = document.createTreeWalker(panel.querySelector(".panel-head") ?? panel, NodeFilter.SHOW_TEXT);
    for (let n = walk.nextNode(); n; n = walk.nextNode()) {
      for (const m of n.textContent.matchAll(/\d{4}-\d{2}-\d{2}|\d{1,2}-[A-Z][a-z]{2}-\d{2,4}/g)) {
        const range = document.createRange();
        range.setStart(n, m.index);
        range.setEnd(n, m.index + m[0].length);
        const tops = new Set([...range.getClientRects()].map((b) => Math.round(b.top)));
        found.push({ date: m[0], lines: tops.size });
      }
    }
    return found;
  });

/** Opens the Gantt tab of a simulator's result and checks it; answers its label figures. */
async function simulatorGantt(fresh, at) {
  const tab = fresh.getByRole("tab", { name: "Gantt: base vs scenario" });
  await tab.waitFor({ timeout: 60000 });
  await tab.click();
  await fresh.locator(".gantt-row").first().waitFor({ timeout: 30000 });
  const labels = await ganttLabels(fresh);
  assert.ok(labels.rows > 0, `${at}: the Gantt has rows`);
  assert.equal(labels.laidOut, labels.rows, `${at}: labels not laid out: ${JSON.stringify(labels.faults)}`);
  const over = await sideways(fresh);
  assert.ok(over <= 1, `${at}: the page scrolls sideways by ${over} px`);
  return { ...labels, ids: await assertGanttIds(fresh, at) };
}

export const trustScenarios = {
  async "each simulator's base-vs-scenario Gantt keeps its styles in a browser that opened no other page"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's imports and scenario runs");
    await page.setViewportSize(SIZES[0]);
    await selectTrustProject(page, open, "#/project-simulator");
    const seen = {};
    for (const id of ["project-simulator", "calendar-simulator", "productivity-simulator"])
      await everySizeAndTheme(page, async (fresh, at, size, theme) => {
        await open(fresh, `#/${id}`);
        if (id === "productivity-simulator") {
          await fresh.getByText("Productivity factors (0)").waitFor({ timeout: 30000 });
          await fresh.getByRole("button", { name: "Factor", exact: true }).click();
          await fresh.getByLabel("Productivity %").fill("80");
        }
        const labels = await simulatorGantt(fresh, `${id} at ${at}`);
        await assertTopBar(fresh, `${id} at ${at}`);
        seen[`${id} ${at}`] = { rows: `${labels.laidOut}/${labels.rows}`, ...labels.ids };
        if (theme === "p6-light") await keep(fresh, `${id}-gantt-${size.width}`);
      });
    record("simulator Gantt rows laid out (laid out / rows) and their Activity IDs", seen);
  },

  async "the comparison pages keep their styles and each legend date on one line in a browser of their own"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's imports and comparisons");
    await page.setViewportSize(SIZES[0]);
    await selectTrustProject(page, open, "#/schedule-comparison");
    // A second version of the project, some activities beside the chain starting later.
    await importFile(page, trustExport({ name: "trust-53-update.xer", slip: 3 }), TRUST_PROJECT);
    const seen = {};
    const cardsGrid = (fresh) => fresh.locator(".stat-cards").first().evaluate((el) => getComputedStyle(el).display);
    await everySizeAndTheme(page, async (fresh, at, size, theme) => {
      await open(fresh, "#/schedule-comparison");
      await fresh.locator(".stat-card", { hasText: "Activities" }).getByText(/matched/).waitFor({ timeout: 60000 });
      assert.equal(await cardsGrid(fresh), "grid", `comparison at ${at}: the cards' grid`);
      await fresh.getByRole("tab", { name: "Gantt comparison" }).click();
      await fresh.locator(".gantt-row").first().waitFor();
      const labels = await ganttLabels(fresh);
      assert.equal(labels.laidOut, labels.rows, `comparison at ${at}: ${JSON.stringify(labels.faults)}`);
      const dates = await legendDates(fresh);
      const broken = dates.filter((d) => d.lines > 1);
      assert.deepEqual(broken, [], `comparison at ${at}: legend dates broken over lines`);
      const over = await sideways(fresh);
      assert.ok(over <= 1, `comparison at ${at}: the page scrolls sideways by ${over} px`);
      await assertTopBar(fresh, `comparison at ${at}`);
      const ids = await assertGanttIds(fresh, `comparison at ${at}`);
      seen[`schedule-comparison ${at}`] = { rows: `${labels.laidOut}/${labels.rows}`, legendDatesOnOneLine: `${dates.length - broken.length}/${dates.length}`, ...ids };
      if (theme === "p6-light") {
        await keep(fresh, `comparison-gantt-${size.width}`);
        await fresh.locator(".gantt-scroll").first().screenshot({ path: path.join(RESULTS, `comparison-gantt-rows-${size.width}.png`) });
      }
    });
    await everySizeAndTheme(page, async (fresh, at) => {
      await open(fresh, "#/change-detective");
      await fresh.locator(".stat-cards").first().waitFor({ timeout: 60000 });
      assert.equal(await cardsGrid(fresh), "grid", `change detective at ${at}: the cards' grid`);
      const over = await sideways(fresh);
      assert.ok(over <= 1, `change detective at ${at}: the page scrolls sideways by ${over} px`);
    });
    record("comparison Gantt (laid out / rows, legend dates on one line / dates, Activity IDs)", seen);
  },

  async "the critical path explorer draws 53 long near-critical Activity IDs whole and apart at every size"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's critical paths");
    await page.setViewportSize(SIZES[0]);
    await selectTrustProject(page, open, "#/critical-path");
    const seen = {};
    await everySizeAndTheme(page, async (fresh, at, size, theme) => {
      await open(fresh, "#/critical-path");
      await fresh.locator(".logic-scroll").waitFor({ timeout: 60000 });
      await fresh.locator("table.float-paths tr", { hasText: "Near-critical" }).click();
      await fresh.locator(".view-title-text", { hasText: "Near-critical activities" }).waitFor();
      await fresh.waitForFunction((n) => document.querySelectorAll(".logic-labels g.diagram-label").length === n, SIDE);
      // The label column is laid out by the widths this browser draws: let it settle.
      await fresh.waitForTimeout(100);
      const drawn = await diagramLabels(fresh);
      const codes = drawn.rows.map((r) => r[0]?.text ?? "");
      assert.deepEqual([...codes].sort(), [...NEAR_CODES].sort(), `${at}: the IDs as drawn`);
      let gap = Infinity;
      let names = 0;
      for (const row of drawn.rows) {
        const texts = [...row].sort((a, b) => a.left - b.left);
        for (let i = 1; i < texts.length; i++) {
          assert.ok(texts[i - 1].right <= texts[i].left + 0.5, `${at}: "${texts[i - 1].text}" runs ${texts[i - 1].right - texts[i].left} px into "${texts[i].text}"`);
          gap = Math.min(gap, texts[i].left - texts[i - 1].right);
        }
        for (const t of texts) assert.ok(t.left >= 0 && t.right <= drawn.width + 0.5, `${at}: "${t.text}" leaves the label column`);
        if (texts.length > 3) names += 1;
      }
      await assertTopBar(fresh, `critical path at ${at}`);
      const years = await sweepDiagramYears(fresh, at);
      seen[at] = {
        ...years,
        distinctIdsPerRow: `${new Set(codes).size}/${drawn.rows.length}`,
        namesShownPerRow: `${names}/${drawn.rows.length}`,
        narrowestGapPx: Math.round(gap * 10) / 10,
        barsOverLabels: Math.round(((drawn.view - drawn.width) / drawn.width) * 100) / 100,
      };
      if (theme === "p6-light") await keep(fresh, `critical-path-near-${size.width}`);
    });
    record("critical path labels", seen);
  },

  async "the explorer's timescale keeps its sticky label inside the pane and fits centuries in distinct years"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's imports");
    await page.setViewportSize(SIZES[0]);
    await open(page, "#/schedule-explorer");
    await importFile(page, farDatesExport({ name: "far-dates-trust.xer" }), FAR_PROJECT);
    const seen = {};
    await everySizeAndTheme(page, async (fresh, at, size, theme) => {
      await open(fresh, "#/schedule-explorer");
      await fresh.locator(".ex-count-line").filter({ hasText: "4,000 of 4,000 activities" }).waitFor({ timeout: 60000 });
      // "Fit" over twenty-six centuries: every label of a line its own.
      const fit = await fresh.locator(".ex-timescale").evaluate((svg) => {
        const lines = new Map();
        for (const t of svg.querySelectorAll("text")) {
          const y = t.getAttribute("y");
          if (!lines.has(y)) lines.set(y, []);
          lines.get(y).push(t.textContent);
        }
        const bar = document.querySelector(".ex-hbar.ex-chart-pane");
        return { chartPx: bar.scrollWidth, lines: [...lines.values()] };
      });
      const labels = fit.lines.flat().length;
      const distinct = fit.lines.reduce((n, l) => n + new Set(l).size, 0);
      assert.ok(labels >= 4, `${at}: "Fit" draws ${labels} labels`);
      assert.equal(distinct, labels, `${at}: "Fit" repeats its labels: ${JSON.stringify(fit.lines.map((l) => l.slice(0, 8)))}`);
      // "Day": the view's left edge swept over a month boundary a few px at a time.
      await fresh.locator(".ex-scales button", { hasText: /^Day$/ }).click();
      const chart = fresh.locator(".ex-hbar.ex-chart-pane");
      const from = await chart.evaluate((el) => el.scrollLeft);
      let positions = 0;
      for (let dx = 0; dx < 720; dx += 8) {
        await chart.evaluate((el, x) => (el.scrollLeft = x), from + dx);
        await frames(fresh);
        const straddling = await fresh.locator(".ex-timescale").evaluate((svg) => {
          const pane = svg.closest(".ex-chart-pane").getBoundingClientRect();
          const upper = [...svg.querySelectorAll("text")]
            .filter((t) => t.getAttribute("y") === "14")
            .map((t) => ({ text: t.textContent, r: t.getBoundingClientRect() }))
            .sort((a, b) => a.r.left - b.r.left);
          const cut = upper.filter((u) => u.r.left < pane.left - 0.5 && u.r.right > pane.left + 0.5).map((u) => u.text);
          const over = upper.filter((u, i) => i > 0 && upper[i - 1].r.right > u.r.left + 0.5).map((u) => u.text);
          return [...cut, ...over];
        });
        assert.deepEqual(straddling, [], `${at}: the upper labels are cut at the pane's edge or run into each other, ${dx} px on`);
        positions += 1;
      }
      seen[at] = { fitChartPx: fit.chartPx, fitDistinctLabels: `${distinct}/${labels}`, dayPositionsWithACutLabel: `0/${positions}` };
      if (theme === "p6-light") await keep(fresh, `explorer-day-${size.width}`);
    });
    record("explorer timescale", seen);
  },
};
