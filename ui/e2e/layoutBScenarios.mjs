// The analysis, risk and planning pages laid out at 1100×700, 1440×900 and 1920×1080 in both themes,
// before and after each page's main action, on a generated 4,000-activity export whose IDs have the
// shapes of real plant exports (hyphens in every activity, project, WBS and resource ID): no box needs
// a sideways scrollbar to show its columns, no control is cut or lies on another, no ID is drawn across
// lines. Figures are pixel counts: the least width the neediest table of a page can be drawn at over
// the room its box gives it.
import assert from "node:assert/strict";
import { exportIds, hyphenIdsExport, HYPHEN_PROJECT } from "./hyphenIdsExport.mjs";
import { brokenTexts, cutControls, sidewaysBoxes } from "./panelFit.mjs";
import { atEverySize, SIZES, THEMES } from "./sizes.mjs";
import { importFile, invoke, jobEnd, notice, settled } from "./steps.mjs";

let exported = null;
/** The generated export and its IDs, written once per run. */
function hyphenExport() {
  if (!exported) {
    const file = hyphenIdsExport();
    exported = { file, ids: exportIds(file).filter((id) => /[-\s]/.test(id)) };
  }
  return exported;
}

/** Makes the generated project the selection, importing it when the store does not hold it yet. */
export async function selectHyphenProject(page, open) {
  const { file, ids } = hyphenExport();
  await open(page, "#/project-overview");
  await page.locator(".page-header h1").first().waitFor({ timeout: 30000 });
  const held = (await invoke(page, "list_datasets")).flatMap((d) => (d.projects ?? []).map((p) => ({ datasetId: d.id, ...p })));
  const found = held.filter((p) => p.shortName === HYPHEN_PROJECT).sort((a, b) => b.datasetId - a.datasetId)[0];
  if (found) {
    await page.evaluate((sel) => localStorage.setItem("norvo.selection", JSON.stringify(sel)), { datasetId: found.datasetId, projectId: found.projectId });
    await page.reload();
  } else await importFile(page, file, HYPHEN_PROJECT);
  await page.locator(".project-button", { hasText: HYPHEN_PROJECT }).waitFor({ timeout: 60000 });
  const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
  return { selection, ids };
}

// How long a page may say it is loading: the analyses of 4,000 activities take their time.
const SETTLED = { loading: 120000 };

/**
 * The table of the page that needs the most of the room its box gives it: the narrowest it can be drawn
 * (its columns at their least) over that room, with both in pixels.
 */
const neediestTable = (page) =>
  page.evaluate(() => {
    let worst = { ratio: 0, room: 0, least: 0 };
    for (const t of document.querySelectorAll("main.page table")) {
      const box = t.parentElement;
      if (t.closest(".ex-scroller, .ex-hbar, .gantt-scroll, .logic-scroll") || !box || box.clientWidth === 0) continue;
      const cs = getComputedStyle(box);
      const room = box.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      const width = t.style.width;
      t.style.width = "min-content";
      const least = t.getBoundingClientRect().width;
      t.style.width = width;
      if (least / room > worst.ratio) worst = { ratio: least / room, room: Math.round(room), least: Math.round(least) };
    }
    return worst;
  });

/**
 * The page's layout faults at every size in both themes: boxes that scroll sideways, controls cut or
 * lying on each other, IDs broken across lines. Asserts there are none and writes the figures of the
 * neediest table.
 */
export async function assertLaidOut(page, where, ids) {
  const seen = await atEverySize(
    page,
    async ({ at, width, theme }) => ({
      faults: [
        ...(await sidewaysBoxes(page, "main.page")).map((b) => `${at}: ${b.where} is ${b.box} px for ${b.content} px`),
        ...(await cutControls(page, "main.page")).map((c) => `${at}: ${c}`),
        ...(await brokenTexts(page, ids)).map((t) => `${at}: ${t}`),
      ],
      need: theme === THEMES[0] ? { at: `${width}`, ...(await neediestTable(page)) } : null,
    }),
    { restore: SIZES[0] },
  );
  const faults = seen.flatMap((s) => s.faults);
  const needs = seen.flatMap((s) => (s.need ? [s.need] : []));
  assert.deepEqual(faults, [], `${where}:\n${faults.join("\n")}`);
  const tables = needs.filter((w) => w.room > 0);
  console.log(`# ${where}: ${tables.length ? `the neediest table at its least over its room ${tables.map((w) => `${w.at}: ${w.least}/${w.room} px`).join(", ")}; ` : ""}no box sideways, no control cut, no ID broken`);
}

/** Opens the page on the generated project and waits for it to settle. */
async function openPage(page, open, hash) {
  const { selection, ids } = await selectHyphenProject(page, open);
  await open(page, hash);
  await settled(page, SETTLED);
  return { selection, ids };
}

export const layoutBScenarios = {
  async "panels fit: project overview, schedule health and progress and forecasting on hyphenated IDs"(page, { open, skip, program }) {
    if (!program) return skip("the analyses need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    const { selection, ids } = await openPage(page, open, "#/project-overview");
    await page.getByText("Total float distribution").waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Project Overview", ids);
    await open(page, "#/schedule-health");
    await settled(page, SETTLED);
    await page.locator(".drill-table").waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Schedule Health", ids);
    // The drill-through beside the checks where the page gives it room for its columns, else below them.
    for (const [width, height, beside] of [[1100, 700, false], [1440, 900, true], [1920, 1080, true]]) {
      await page.setViewportSize({ width, height });
      const [checks, drill] = await Promise.all([".health-checks", ".health-drill"].map((c) => page.locator(c).evaluate((el) => el.getBoundingClientRect().top)));
      assert.equal(checks === drill, beside, `the drill-through at ${width}×${height}`);
    }
    await open(page, `#/progress-forecasting?compare=ds:${selection.datasetId}:${selection.projectId}`);
    await page.locator(".stat-card", { hasText: "BAC" }).waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Progress and Forecasting", ids);
  },

  async "panels fit: monte carlo and cost risk before and after a run"(page, { open, skip, program }) {
    if (!program) return skip("the simulations need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    const { selection, ids } = await openPage(page, open, "#/monte-carlo");
    await invoke(page, "mc_config_set", { ...selection, config: { iterations: 200, seed: 7 } });
    await page.reload();
    await settled(page, SETTLED);
    await assertLaidOut(page, "Monte Carlo before a run", ids);
    await page.getByRole("button", { name: "Run simulation" }).click();
    await page.getByTestId("mc-cards").waitFor({ timeout: 120000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Monte Carlo after a run", ids);
    await open(page, "#/cost-risk");
    await settled(page, SETTLED);
    await assertLaidOut(page, "Cost Risk before a run", ids);
    await page.getByRole("button", { name: "Run cost & schedule simulation" }).click();
    await page.getByRole("button", { name: "Run cost & schedule simulation" }).waitFor({ timeout: 120000 });
    await page.waitForFunction(() => !document.querySelector("main.page .mc-progress-track"), null, { timeout: 120000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Cost Risk after a run", ids);
  },

  async "panels fit: schedule risk and simulation history after their runs"(page, { open, skip, program }) {
    if (!program) return skip("the simulations need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    const { selection, ids } = await openPage(page, open, "#/schedule-risk");
    await assertLaidOut(page, "Schedule Risk before a run", ids);
    await invoke(page, "mc_config_set", { ...selection, config: { iterations: 200, seed: 11 } });
    for (let k = 0; k < 3; k++) {
      const { jobId } = await invoke(page, "mc_start", {
        ...selection,
        config: { iterations: 40, rules: [], estimates: [], useRegister: false, mitigated: false, riskIds: null, scenarioId: null, target: null, seed: k + 1, name: `Weekly run ${k + 1} of ${HYPHEN_PROJECT}` },
      });
      assert.equal(await jobEnd(page, jobId), "done");
    }
    await page.reload();
    await page.getByTestId("sr-runs").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "Run before vs after response" }).click();
    await notice(page, "Ran the simulation");
    await page.getByTestId("sr-side-by-side").waitFor({ timeout: 30000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Schedule Risk after before vs after", ids);
    // "When" is the stored time's first 16 characters.
    const stored = (await invoke(page, "mc_runs", selection)).map((r) => r.createdAt.slice(0, 16));
    const when = await page.getByTestId("sr-runs").locator("tbody tr:not(.spacer) td:nth-child(3)").allTextContents();
    assert.deepEqual(when, stored.slice(0, when.length));
    await open(page, "#/simulation-history");
    await settled(page, SETTLED);
    await assertLaidOut(page, "Simulation History before a validation", ids);
    await page.getByRole("button", { name: "Validate CPM engine on this project" }).click();
    await page.getByRole("heading", { name: /^CPM reconciliation — run #\d+$/ }).waitFor({ timeout: 120000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Simulation History after a validation", ids);
  },

  async "panels fit: turnaround simulator and schedule compression after their runs"(page, { open, skip, program }) {
    if (!program) return skip("the planners need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    const { ids } = await openPage(page, open, "#/turnaround-simulator");
    await page.getByText("Simulate the outage", { exact: true }).waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Turnaround Simulator before a run", ids);
    await page.getByRole("combobox", { name: "Iterations" }).selectOption("500").catch(() => page.locator("label", { hasText: "Iterations" }).locator("select").selectOption("500"));
    await page.getByRole("button", { name: "Simulate outage" }).click();
    await page.getByTestId("turnaround-cards").waitFor({ timeout: 120000 });
    await page.getByTestId("shift-table").waitFor();
    await settled(page, SETTLED);
    await assertLaidOut(page, "Turnaround Simulator after a run", ids);
    // A shift's milestones: the first three on the cell's one line and a count of the others, which
    // lists them all below the table.
    const busiest = page.getByTestId("shift-table").getByRole("button", { name: /^\d+ more$/ }).first();
    const more = Number((await busiest.textContent()).split(" ")[0]);
    const row = busiest.locator("xpath=ancestor::tr");
    const shown = (await row.locator(".ta-milestone-list").textContent()).split(", ");
    assert.equal(shown.length, 3, `the cell shows ${shown.length} milestones`);
    assert.ok((await row.evaluate((tr) => tr.getBoundingClientRect().height)) <= 31, "a shift's row keeps to its height");
    await busiest.click();
    const listed = page.getByTestId("shift-milestones").locator("li");
    assert.equal(await listed.count(), more + 3);
    assert.deepEqual((await listed.allTextContents()).slice(0, 3), shown);
    await assertLaidOut(page, "Turnaround Simulator with a shift's milestones listed", ids);
    console.log(`# the busiest shift: 3 milestones shown and ${more} more, all ${more + 3} listed below the table`);
    await open(page, "#/schedule-compression");
    await settled(page, SETTLED);
    await page.getByText("Set a goal and press Compress").waitFor({ timeout: 60000 });
    await assertLaidOut(page, "Schedule Compression before compressing", ids);
    await page.getByRole("button", { name: "Compress" }).click();
    await page.getByTestId("compression-actions").waitFor({ timeout: 120000 });
    await settled(page, SETTLED);
    await assertLaidOut(page, "Schedule Compression after compressing", ids);
  },

  async "panels fit: the baseline manager with three baselines"(page, { open, skip, program }) {
    if (!program) return skip("the baselines need the program");
    await page.setViewportSize({ width: 1100, height: 700 });
    const { selection, ids } = await openPage(page, open, "#/baseline-manager");
    await assertLaidOut(page, "Baseline Manager before a baseline", ids);
    for (let k = 0; k < 3; k++) {
      await page.getByPlaceholder(/^Name \(e\.g\./).fill(k === 0 ? "" : `${HYPHEN_PROJECT} BL rev ${k}`);
      await page.getByRole("button", { name: "Create baseline from current schedule" }).click();
      await notice(page, "Baseline created.");
    }
    await settled(page, SETTLED);
    await assertLaidOut(page, "Baseline Manager with three baselines", ids);
    // "Created" is the stored time.
    const versions = await invoke(page, "versions", selection);
    const created = await page.getByRole("table", { name: "Baselines" }).locator("tbody tr td:nth-child(5)").allTextContents();
    assert.deepEqual(created, versions.baselines.map((b) => `${b.baseline.createdAt}${b.baseline.createdBy ?? ""}`));
    // A row's five actions lie on two lines at most at any size.
    for (const { width, height } of SIZES) {
      await page.setViewportSize({ width, height });
      const deepest = await page.locator(".baseline-actions").evaluateAll((rows) =>
        Math.max(...rows.map((r) => new Set([...r.children].map((b) => Math.round(b.getBoundingClientRect().top))).size)),
      );
      assert.ok(deepest <= 2, `a baseline's actions lie on ${deepest} lines at ${width}×${height}`);
      console.log(`# the baseline actions at ${width}×${height}: ${deepest} line(s)`);
    }
  },
};
