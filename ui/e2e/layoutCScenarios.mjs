// The top bar, the critical path explorer, the schedule explorer, the P6 connection, the two comparison
// pages, the scenario manager, the recovery plan, the risk register and the settings at 1100×700,
// 1440×900 and 1920×1080 in both themes, before and after each page's main action: no box needs
// sideways scrolling to show what it holds (the time-scrolling charts apart), no control is cut or lies
// on another, no ID is broken across lines. Beside that: the top bar with a live P6 source keeps its
// Scenario select clear of "Connections" and the project's ID whole; the critical-path diagram keeps
// whole IDs and 300 px of bars at 1100 and no month label under its label column; the explorer's
// timescale draws each label whole or not at all; a card's sub-text stays in its card; a comparison
// with no changed row draws no empty axis; the Scenario Manager's times are the stored text. Figures
// are pixel counts and ratios of positions, never times.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { brokenTexts, cutControls, diagramLabels, sidewaysBoxes } from "./panelFit.mjs";
import { EPPM_SIGN_IN, startFakeEppm } from "./liveScenarios.mjs";
import { NEAR_CODES, trustExport } from "./trustScenarios.mjs";
import { largeExport } from "./largeExport.mjs";
import { atEverySize, frames, SIZES } from "./sizes.mjs";
import { freshCopy, importFile, invoke, notice, settled, workFile } from "./steps.mjs";

// Projects whose IDs are 18 characters with four hyphens, as real P6 IDs can be: one in two versions
// (its near-critical activities' IDs long too), one imported twice unchanged, one read live from EPPM.
const LONG_PROJECT = "NV-TAR26-U3-P1-RV2";
const SAME_PROJECT = "NV-TAR26-U3-P2-RV1";
const LIVE_PROJECT = { Id: "NV-TAR26-U4-P1-LV1", Name: "Refinery turnaround 2026, unit 4 main works" };
const IDS = [LONG_PROJECT, SAME_PROJECT, LIVE_PROJECT.Id, ...NEAR_CODES];

/** The generated project of ten critical and 53 near-critical activities under another project ID. */
function longProjectExport(id, { name, slip = 0 } = {}) {
  const text = readFileSync(trustExport({ name: `base-${name}`, slip }), "utf8").replaceAll("TRUST-53", id);
  return workFile(name, text);
}

// Each view checked 60 ms after its refit; the page back at 1100×700 after the views.
const VIEWS = { wait: 60, restore: SIZES[0] };
// What a settled page waits past its loading.
const SETTLED = { pause: 200 };

/** The page's boxes, controls and IDs as drawn: each fault a short text. */
async function layoutFaults(page) {
  return [
    ...(await sidewaysBoxes(page)).map((b) => `${b.where} shows ${b.box} of ${b.content} px`),
    ...(await cutControls(page)),
    ...(await brokenTexts(page, IDS)).map((t) => `${t} broken`),
  ];
}

/** Checks the page at every size in both themes; answers the views seen. `more` adds faults of its own. */
async function assertLaidOut(page, where, more = async () => []) {
  const seen = await atEverySize(page, async ({ width, theme }) => ({ faults: [...(await layoutFaults(page)), ...(await more(width, theme))] }), VIEWS);
  const faults = seen.flatMap((s) => s.faults.map((f) => `${s.at}: ${f}`));
  assert.deepEqual(faults, [], `${where}:\n${faults.join("\n")}`);
  console.log(`# ${where}: ${seen.length} views, no box scrolled sideways, no control cut, no ID broken`);
  return seen;
}

let longImported = false;
/** Opens `hash` with the long-ID project in two versions selected (imported on the first call). */
async function openLongProject(page, open, hash) {
  await open(page, hash);
  await page.locator(".topbar").waitFor();
  if (!longImported) {
    await importFile(page, longProjectExport(LONG_PROJECT, { name: "layout-c-long.xer" }), LONG_PROJECT);
    await importFile(page, longProjectExport(LONG_PROJECT, { name: "layout-c-long-update.xer", slip: 3 }), LONG_PROJECT);
    longImported = true;
  }
  await openProject(page, open, hash, LONG_PROJECT);
}

/** Opens `hash` with the latest dataset holding the project `shortName` selected. */
async function openProject(page, open, hash, shortName) {
  // Opened again only from elsewhere: opening the page again would drop what its address hands over.
  if (!new URL(page.url()).hash.startsWith(hash)) await open(page, hash);
  await page.locator(".topbar").waitFor();
  const datasets = await invoke(page, "list_datasets");
  const latest = datasets.filter((d) => d.projects?.some((p) => p.shortName === shortName)).sort((a, b) => b.id - a.id)[0];
  const project = latest.projects.find((p) => p.shortName === shortName);
  const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection") ?? "null"));
  if (selection?.datasetId !== latest.id || selection?.projectId !== project.projectId) {
    await page.evaluate((sel) => localStorage.setItem("norvo.selection", JSON.stringify(sel)), { datasetId: latest.id, projectId: project.projectId });
    await page.reload();
  }
  await page.locator(".project-button", { hasText: shortName }).waitFor({ timeout: 30000 });
  await settled(page, SETTLED);
}

/** Each card's sub-text that runs past its card's inner edge. */
const subsOutsideCards = (page) =>
  page.evaluate(() => {
    const out = [];
    for (const card of document.querySelectorAll("main.page .stat-card")) {
      const cs = getComputedStyle(card);
      const right = card.getBoundingClientRect().right - parseFloat(cs.paddingRight) - parseFloat(cs.borderRightWidth);
      for (const sub of card.querySelectorAll(".stat-sub")) {
        const range = document.createRange();
        range.selectNodeContents(sub);
        const end = Math.max(...[...range.getClientRects()].map((r) => r.right));
        if (end > right + 0.5) out.push(`the sub-text "${sub.textContent}" runs ${(end - right).toFixed(1)} px past its card`);
      }
    }
    return out;
  });

/** The top bar's items as drawn: pairs that overlap, whether the project's ID shows whole, the name's room. */
const topBarFigures = (page) =>
  page.evaluate(() => {
    const bar = document.querySelector(".topbar");
    const items = [...bar.querySelectorAll(".topbar-left > *, .topbar-right > *")].filter((el) => el.getClientRects().length > 0);
    const name = (el) => (el.getAttribute("aria-label") ?? el.textContent.trim()).slice(0, 30);
    const faults = [];
    for (let i = 0; i < items.length; i++)
      for (let j = i + 1; j < items.length; j++) {
        const [a, b] = [items[i], items[j]].map((el) => el.getBoundingClientRect());
        const x = Math.min(a.right, b.right) - Math.max(a.left, b.left);
        const y = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        if (x > 0.5 && y > 0.5) faults.push(`"${name(items[i])}" and "${name(items[j])}" overlap by ${x.toFixed(1)} px`);
      }
    for (const el of items) {
      const r = el.getBoundingClientRect();
      if (r.right > innerWidth + 0.5) faults.push(`"${name(el)}" reaches past the window`);
    }
    const button = bar.querySelector(".project-button");
    const shown = button.querySelector("span");
    const id = shown.querySelector("b");
    const idCut = id.getBoundingClientRect().right - shown.getBoundingClientRect().right;
    if (idCut > 0.5) faults.push(`the project's ID is cut by ${idCut.toFixed(1)} px`);
    const select = bar.querySelector('select[aria-label="Scenario"]');
    const style = getComputedStyle(select);
    const ctx = document.createElement("canvas").getContext("2d");
    ctx.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const valueCut = ctx.measureText(select.options[select.selectedIndex].text).width + parseFloat(style.paddingLeft) + parseFloat(style.paddingRight) + 20 - select.getBoundingClientRect().width;
    if (valueCut > 0.5) faults.push(`the Scenario select's value is cut by ${valueCut.toFixed(1)} px`);
    return { faults, namePx: Math.round(shown.getBoundingClientRect().width), barPx: Math.round(bar.getBoundingClientRect().height) };
  });

/** The diagram's labels at its top (months and years) that the label column covers in part. */
const monthsUnderLabels = (page) =>
  page.locator(".logic-scroll").evaluate((el) => {
    const edge = el.querySelector(".logic-labels").getBoundingClientRect().right;
    const right = el.getBoundingClientRect().left + el.clientLeft + el.clientWidth;
    const cut = [];
    for (const t of el.querySelectorAll("svg:not(.logic-labels) text")) {
      if (t.closest("title") || Number(t.getAttribute("y")) > 30) continue;
      const r = t.getBoundingClientRect();
      if (r.left < edge - 0.5 && r.right > edge + 0.5) cut.push(`"${t.textContent}" ${(edge - r.left).toFixed(1)} of ${r.width.toFixed(1)} px under the labels`);
      if (r.left < right - 0.5 && r.right > right + 0.5) cut.push(`"${t.textContent}" cut at the right edge`);
    }
    return { scrolled: el.scrollLeft, cut };
  });

/** Sweeps the diagram sideways `positions` times `step` px apart; answers the positions with a label cut. */
async function sweepDiagram(page, positions, step) {
  const scroll = page.locator(".logic-scroll");
  const faults = [];
  let seen = 0;
  for (let k = 0; k < positions; k++) {
    await scroll.evaluate((el, x) => (el.scrollLeft = x), k * step);
    await frames(page);
    const at = await monthsUnderLabels(page);
    seen += 1;
    if (at.cut.length) faults.push(`${at.scrolled} px in: ${at.cut.join(", ")}`);
    if (at.scrolled < k * step) break;
  }
  return { seen, faults };
}

/** The explorer's timescale labels that are drawn cut at the chart pane's edges. */
const cutScaleLabels = (page) =>
  page.locator(".ex-timescale").evaluate((svg) => {
    const pane = svg.closest(".ex-chart-pane").getBoundingClientRect();
    const cut = [];
    for (const t of svg.querySelectorAll("text")) {
      const r = t.getBoundingClientRect();
      if (r.right <= pane.left + 0.5 || r.left >= pane.right - 0.5) continue;
      if (r.left < pane.left - 0.5) cut.push(`"${t.textContent}" ${(pane.left - r.left).toFixed(1)} px past the left edge`);
      else if (r.right > pane.right + 0.5) cut.push(`"${t.textContent}" ${(r.right - pane.right).toFixed(1)} px past the right edge`);
    }
    return cut;
  });

export const layoutCScenarios = {
  async "layout c: the top bar with a live P6 source keeps the Scenario select clear of Connections and the project's ID whole"(page, { open, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge has no EPPM client");
    const fake = await startFakeEppm(LIVE_PROJECT);
    try {
      await open(page, "#/p6-connection");
      await invoke(page, "eppm_disconnect");
      await page.reload();
      const eppm = page.locator("section.panel", { has: page.getByRole("heading", { name: "P6 EPPM REST API", exact: true }) });
      await eppm.getByLabel("Server address", { exact: true }).fill(fake.url);
      await eppm.getByLabel("P6 user name", { exact: true }).fill(EPPM_SIGN_IN.user);
      await eppm.getByLabel("Password", { exact: true }).fill(EPPM_SIGN_IN.password);
      await eppm.getByRole("button", { name: "Sign in and list projects" }).click();
      await eppm.locator("tbody tr", { hasText: LIVE_PROJECT.Id }).getByRole("button", { name: "Open" }).click({ timeout: 20000 });
      assert.match(await notice(page), /^Loaded 2 activities from P6 EPPM/);
      await page.locator(".project-button", { hasText: LIVE_PROJECT.Id }).waitFor();
      await page.locator(".topbar").getByRole("button", { name: "Refresh" }).waitFor();
      const seen = await atEverySize(page, async () => {
        const bar = await topBarFigures(page);
        return { ...bar, faults: [...bar.faults, ...(await cutControls(page, ".topbar")), ...(await sidewaysBoxes(page, ".topbar")).map((b) => `${b.where} shows ${b.box} of ${b.content} px`), ...(await brokenTexts(page, IDS))] };
      }, VIEWS);
      const faults = seen.flatMap((s) => s.faults.map((f) => `${s.at}: ${f}`));
      assert.deepEqual(faults, [], `the top bar with a live source:\n${faults.join("\n")}`);
      console.log(`# the top bar with a live source: ${seen.map((s) => `${s.at} name ${s.namePx} px, bar ${s.barPx} px high`).join("; ")}`);
    } finally {
      await invoke(page, "eppm_disconnect").catch(() => {});
      await fake.stop();
    }
  },

  async "layout c: the critical path explorer keeps whole IDs, 300 px of bars at 1100 and its month labels clear of the label column"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's critical paths");
    await openLongProject(page, open, "#/critical-path");
    await page.locator(".logic-scroll").waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Critical Path Explorer on path 1");
    await page.locator("table.float-paths tr", { hasText: "Near-critical" }).click();
    await page.locator(".view-title-text", { hasText: "Near-critical activities" }).waitFor();
    await page.waitForFunction((n) => document.querySelectorAll(".logic-labels g.diagram-label").length === n, NEAR_CODES.length);
    const figures = {};
    await assertLaidOut(page, "Critical Path Explorer on the near-critical activities", async (width, theme) => {
      await page.waitForTimeout(100);
      const drawn = await diagramLabels(page);
      const faults = [];
      const codes = drawn.rows.map((r) => r[0]?.text ?? "");
      if ([...codes].sort().join() !== [...NEAR_CODES].sort().join()) faults.push(`the IDs drawn are not the activities' IDs: ${codes.slice(0, 3).join(", ")}…`);
      for (const row of drawn.rows) {
        const texts = [...row].sort((a, b) => a.left - b.left);
        for (let i = 1; i < texts.length; i++) if (texts[i - 1].right > texts[i].left + 0.5) faults.push(`"${texts[i - 1].text}" runs into "${texts[i].text}"`);
        for (const t of texts) if (t.left < 0 || t.right > drawn.width + 0.5) faults.push(`"${t.text}" leaves the label column`);
      }
      const bars = drawn.view - drawn.width;
      if (width === 1100 && bars < 300) faults.push(`${bars} px of bars beside a ${drawn.width} px label column`);
      if (theme === "p6-light") figures[width] = { labelsPx: drawn.width, barsPx: bars, texts: drawn.rows[0].length };
      return [...new Set(faults)];
    });
    console.log(`# the near-critical diagram: ${JSON.stringify(figures)}`);
    // The diagram swept sideways at 1100 at its default zoom and at "Week".
    const sweeps = {};
    for (const [zoom, step] of [["Month", 16], ["Week", 16], ["Quarter", 8]]) {
      await page.locator(".logic-diagram .btn", { hasText: new RegExp(`^${zoom}$`) }).click();
      await frames(page);
      const { seen, faults } = await sweepDiagram(page, 41, step);
      assert.deepEqual(faults, [], `the diagram at "${zoom}", month labels under the label column`);
      sweeps[zoom] = `0/${seen}`;
    }
    console.log(`# the diagram swept at 1100: positions with a label under the label column ${JSON.stringify(sweeps)}`);
    // A trace: the panel below the diagram and the trace's diagram.
    await page.locator(`.diagram-bar`).first().click();
    await page.getByRole("button", { name: "All predecessors" }).click();
    await page.locator(".view-title-text", { hasText: "All predecessors of" }).waitFor();
    await assertLaidOut(page, "Critical Path Explorer on a trace");
  },

  async "layout c: the schedule explorer draws each timescale label whole or not at all, and fits its panels"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's schedule view");
    await open(page, "#/schedule-explorer");
    await page.locator(".topbar").waitFor();
    await importFile(page, largeExport({ name: "layout-c-scale-4000.xer" }), "SCALE-4000");
    await openProject(page, open, "#/schedule-explorer", "SCALE-4000");
    await page.locator(".ex-count-line").filter({ hasText: "4,000 of 4,000 activities" }).waitFor({ timeout: 60000 });
    // At "Fit": every size and theme.
    await assertLaidOut(page, "the explorer at Fit", async () => (await cutScaleLabels(page)).map((c) => `at Fit ${c}`));
    // Each scale swept sideways at 1100, 90 positions 8 px apart.
    const sweeps = {};
    const chart = page.locator(".ex-hbar.ex-chart-pane");
    for (const scale of ["Day", "Week", "Month", "Quarter", "Year"]) {
      await page.locator(".ex-scales button", { hasText: new RegExp(`^${scale}$`) }).click();
      await frames(page);
      const from = await chart.evaluate((el) => el.scrollLeft);
      const faults = [];
      for (let k = 0; k < 90; k++) {
        await chart.evaluate((el, x) => (el.scrollLeft = x), from + k * 8);
        await frames(page);
        const cut = await cutScaleLabels(page);
        if (cut.length) faults.push(`${k * 8} px on: ${cut.join(", ")} ${JSON.stringify(await page.evaluate(() => {
          const pane = document.querySelector(".ex-header .ex-chart-pane").getBoundingClientRect();
          const sc = document.querySelector(".ex-scroller");
          const bar = document.querySelector(".ex-hbar.ex-chart-pane");
          return { pane: [pane.left, pane.right], sc: [sc.getBoundingClientRect().left, sc.clientWidth, sc.offsetWidth], bar: [bar.getBoundingClientRect().left, bar.clientWidth, bar.scrollLeft], texts: [...document.querySelectorAll(".ex-timescale text")].filter((t) => t.textContent === "Jul 2024" || t.textContent === "Jul").map((t) => [t.textContent, t.getAttribute("x"), t.getBoundingClientRect().left]) };
        }))}`);
      }
      assert.deepEqual(faults, [], `the explorer at "${scale}": labels cut at the pane's edges`);
      sweeps[scale] = "0/90";
    }
    console.log(`# the explorer's timescale swept at 1100: positions with a label cut ${JSON.stringify(sweeps)}`);
    // With an activity selected, its detail below.
    await page.locator(".ex-scales button", { hasText: /^Fit$/ }).click();
    await page.locator(".ex-activity").nth(3).click();
    await page.getByRole("region", { name: "Activity detail" }).getByText("P6 object id").waitFor({ timeout: 30000 });
    await assertLaidOut(page, "the explorer with an activity's detail", async () => (await cutScaleLabels(page)).map((c) => `at Fit ${c}`));
  },

  async "layout c: the P6 connection page keeps each card's sub-text in its card, before and after a registration preview"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's connection status");
    await open(page, "#/p6-connection");
    await page.getByText("Context received from P6").waitFor({ timeout: 30000 });
    await assertLaidOut(page, "P6 Connection", () => subsOutsideCards(page));
    await page.getByRole("button", { name: "Preview" }).click();
    await page.locator(".registration-reply").waitFor({ timeout: 30000 });
    await assertLaidOut(page, "P6 Connection after a registration preview", () => subsOutsideCards(page));
  },

  async "layout c: the comparison pages keep their IDs whole, and a comparison with no changed row draws no axis of no dates"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's comparisons");
    await openLongProject(page, open, "#/schedule-comparison");
    await page.locator(".stat-card", { hasText: "Activities" }).getByText(/matched/).waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Schedule Comparison");
    await page.getByRole("tab", { name: "Gantt comparison" }).click();
    await page.locator(".gantt-row").first().waitFor();
    await assertLaidOut(page, "Schedule Comparison's Gantt");
    await open(page, "#/change-detective");
    await page.locator(".stat-card", { has: page.locator(".eyebrow", { hasText: /^Changes$/ }) }).waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Change Detective");
    await page.getByLabel("Impact").selectOption("high");
    await assertLaidOut(page, "Change Detective on its high-impact changes");

    // The same project imported twice: nothing changed between its versions.
    const file = longProjectExport(SAME_PROJECT, { name: "layout-c-same.xer" });
    await importFile(page, file, SAME_PROJECT);
    await importFile(page, freshCopy(file, "layout-c-same-again.xer", "\r\n"), SAME_PROJECT);
    await openProject(page, open, "#/schedule-comparison", SAME_PROJECT);
    await page.locator(".stat-card", { hasText: "Activities" }).getByText(/matched/).waitFor({ timeout: 60000 });
    await page.getByText("No differences in this view.").waitFor();
    await page.getByRole("tab", { name: "Gantt comparison" }).click();
    const gantt = page.locator(".panel", { hasText: "Gantt comparison" });
    await gantt.getByText("No differences in this view.").waitFor();
    assert.equal(await gantt.locator(".gantt-axis text").evaluateAll((ts) => ts.filter((t) => t.getClientRects().length > 0).length), 0, "an axis is drawn without rows");
    await assertLaidOut(page, "Schedule Comparison's Gantt with no changed row");
    // Every row: the axis covers the project's dates (from a week before its start on 5 January 2026).
    await page.getByLabel("Changed only").uncheck();
    await page.locator(".gantt-row").first().waitFor();
    const years = await gantt.locator(".gantt-axis text").evaluateAll((ts) => ts.map((t) => t.textContent).filter((t) => /^\d{4}$/.test(t)));
    assert.ok(years.includes("2025") && years.every((y) => y === "2025" || y === "2026"), `the axis reads ${years.join(" ")}`);
  },

  async "layout c: the Scenario Manager shows the stored times and fits its tables before and after a comparison"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's scenarios");
    await openLongProject(page, open, "#/scenario-manager");
    const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
    for (const [name, days] of [["Late steel on the main works", 12], ["Early pour", -3]])
      await invoke(page, "scenario_save", {
        ...selection, kind: "what-if", name, description: "Stage 1 of the main works", events: [],
        edits: [{ id: `e${days}`, enabled: true, op: "duration", activity: "P1EWCC-CRIT-1000", mode: "delta", value: days }],
      });
    await page.reload();
    await settled(page, SETTLED);
    const stored = async () => {
      const list = await invoke(page, "scenario_list", selection);
      const shown = await page.locator("table.sc-table").first().locator("tbody tr").evaluateAll((rows) =>
        rows.map((r) => ({ id: Number(r.dataset.scenario), updated: r.cells[5].textContent, ran: r.cells[7].textContent })),
      );
      for (const row of shown) {
        const s = list.find((x) => x.id === row.id);
        assert.equal(row.updated, s.updatedAt.slice(0, 16), `"Updated" of ${s.name}`);
        assert.equal(row.ran, s.lastSummary?.ranAt ? s.lastSummary.ranAt.slice(0, 16) : "not run", `"Last run" of ${s.name}`);
      }
      return list;
    };
    await stored();
    await assertLaidOut(page, "Scenario Manager");
    for (const name of ["Late steel on the main works", "Early pour"]) await page.getByRole("checkbox", { name: `Select ${name}` }).check();
    await page.getByRole("button", { name: "Compare 2 selected" }).click();
    await page.getByRole("table", { name: "Scenario comparison" }).waitFor({ timeout: 60000 });
    await page.waitForFunction(() => [...document.querySelectorAll("table.sc-table tbody tr td:nth-child(8)")].every((td) => td.textContent !== "not run"), null, { timeout: 30000 });
    const list = await stored();
    console.log(`# Scenario Manager: "Updated" ${list[0].updatedAt.slice(0, 16)} of "${list[0].updatedAt}", "Last run" ${list[0].lastSummary.ranAt.slice(0, 16)} of "${list[0].lastSummary.ranAt}"`);
    await assertLaidOut(page, "Scenario Manager after a comparison");
  },

  async "layout c: the recovery plan, the risk register and the settings fit their panels before and after their main action"(page, { open, skip, program }) {
    if (!program) return skip("needs the program's planners and risk register");
    await openLongProject(page, open, "#/recovery-plan");
    await page.getByText("Set a target and generate recovery plans").waitFor({ timeout: 30000 });
    await assertLaidOut(page, "Recovery Plan");
    await page.getByRole("button", { name: "Generate plans" }).click();
    await page.getByTestId("recovery-plans").locator("tbody tr").first().waitFor({ timeout: 120000 });
    await assertLaidOut(page, "Recovery Plan after generating plans");

    await open(page, "#/risk-register");
    await settled(page, SETTLED);
    await assertLaidOut(page, "Risk Register");
    await page.getByRole("button", { name: "New risk" }).click();
    await page.getByPlaceholder("e.g. Late delivery of switchgear").fill("Late delivery of the unit 3 heat exchanger bundles");
    await page.getByLabel("Probability %").first().fill("40");
    await page.getByLabel("Most likely (days)").first().fill("6");
    await page.getByLabel("Max (days)").first().fill("15");
    for (const code of [NEAR_CODES[5], NEAR_CODES[11]]) {
      await page.getByLabel("Activity ID").fill(code);
      await page.getByRole("button", { name: "Add", exact: true }).click();
      await page.locator(".chip", { hasText: code }).waitFor();
    }
    await assertLaidOut(page, "Risk Register with a risk being written");
    await page.getByRole("button", { name: "Save" }).click();
    await page.getByTestId("risk-table").locator("tbody tr", { hasText: "heat exchanger" }).waitFor({ timeout: 30000 });
    await assertLaidOut(page, "Risk Register with a risk");

    await open(page, "#/settings");
    await settled(page, SETTLED);
    await assertLaidOut(page, "Settings");
  },
};
