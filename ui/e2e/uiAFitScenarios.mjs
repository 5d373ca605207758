// Resource Optimization, the Productivity, Calendar and Project Simulators and Delay Impact on a generated
// export with the IDs and names of a real plant export, at 1100×700, 1440×900 and 1920×1080 in both
// themes, before and after each page's main action: no box needs sideways scrolling to show its columns,
// fields or buttons, no control is cut or lies on another, and no ID or date is drawn across lines. The
// figures written are pixel counts (a table's width against its box's) and counts of views.
import assert from "node:assert/strict";
import { brokenTexts, cutControls, sidewaysBoxes } from "./panelFit.mjs";
import { IDENTIFIED_PROJECT, identifiedExport } from "./identifiedExport.mjs";
import { atEverySize, SIZES, THEMES } from "./sizes.mjs";
import { importFile, invoke, settled } from "./steps.mjs";

// What the page draws as an ID or a date: activity IDs ("PP-WELD-A10"), resource IDs ("PP-CREW-003"),
// the project ID, dates ("05-Mar-24", "2024-03-05").
const WHOLE = /\b[A-Z]{2}-[A-Z]{4}-(?:[A-Z]\d{2}|\d{3})\b|PX-2024-TA-UNIT-04|\b\d{2}-[A-Z][a-z]{2}-\d{2}\b|\b\d{4}-\d{2}-\d{2}\b/g;

// The page's own area: the top bar is checked with the pages that draw it.
const PAGE = "main.page";

let imported = false;
/** Opens `hash` with the identified export's project selected, importing it the first time. */
async function openIdentified(page, open, hash) {
  await page.setViewportSize({ width: 1440, height: 900 });
  await open(page, hash);
  const sel = await page.evaluate(() => localStorage.getItem("norvo.selection"));
  const datasets = await invoke(page, "list_datasets");
  const ours = datasets.find((d) => (d.projects ?? []).some((p) => p.shortName === IDENTIFIED_PROJECT));
  if (!imported || !ours || !sel?.includes(`"datasetId":${ours.id}`)) {
    await importFile(page, identifiedExport(), IDENTIFIED_PROJECT);
    imported = true;
  }
  await page.locator(".project-button", { hasText: IDENTIFIED_PROJECT }).waitFor();
}

// How long a page may say it is loading: the runs of 4,000 activities take their time.
const SETTLED = { loading: 120000 };

/** The width of each table `selector` picks against the room of the box that holds it, as "content/box". */
const tableRoom = (page, selector) =>
  page.evaluate((selector) => {
    const out = [];
    for (const t of document.querySelectorAll(selector)) {
      let box = t.parentElement;
      while (box && !["auto", "scroll", "hidden"].includes(getComputedStyle(box).overflowX)) box = box.parentElement;
      if (box && t.getClientRects().length) out.push(`${Math.round(t.getBoundingClientRect().width)}/${box.clientWidth}`);
    }
    return out;
  }, selector);

/** The faults of the page as drawn: boxes scrolling sideways, cut or overlapping controls, broken IDs and dates. */
async function faults(page) {
  const texts = await page.evaluate((re) => [...new Set(document.querySelector("main.page").innerText.match(new RegExp(re, "g")) ?? [])], WHOLE.source);
  return [
    ...(await sidewaysBoxes(page, PAGE)).map((b) => `${b.where} is ${b.box} px for ${b.content} px`),
    ...(await cutControls(page, PAGE)),
    ...(await brokenTexts(page, texts)),
  ];
}

/**
 * The page at every size in both themes: asserts it has none of `faults` and answers the widths of the
 * tables `tables` picks at each size, for the log.
 */
async function assertFits(page, where, tables) {
  const seen = await atEverySize(page, async ({ at, width, theme }) => {
    // The same fault of many rows is written once, with how many rows have it.
    const counts = new Map();
    for (const f of await faults(page)) counts.set(f, (counts.get(f) ?? 0) + 1);
    return {
      found: [...counts].map(([f, n]) => `${at}: ${f}${n > 1 ? ` (${n} times)` : ""}`),
      room: theme === THEMES[0] && tables ? `${width}: ${(await tableRoom(page, tables)).join(", ")}` : null,
    };
  });
  const found = seen.flatMap((s) => s.found);
  const rooms = seen.flatMap((s) => (s.room ? [s.room] : []));
  assert.deepEqual(found, [], `${where}:\n${found.join("\n")}`);
  console.log(`# ${where}: nothing sideways, cut or broken in ${SIZES.length * THEMES.length} views${tables ? ` (table/box px ${rooms.join("; ")})` : ""}`);
}

/** A critical task of the project with work left, for the changes the scenarios make. */
async function openActivity(page) {
  const sel = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
  const context = await invoke(page, "scenario_context", { datasetId: sel.datasetId, projectId: sel.projectId });
  const a = context.activities.find((x) => x.critical && x.kind === "Task" && x.remainingDays > 0) ?? context.activities.find((x) => x.remainingDays > 0);
  return a.code;
}

const card = (page, label) => page.locator(".stat-card", { hasText: label }).locator(".stat-value");

export const uiAFitScenarios = {
  async "fits (ui-a): resource optimization keeps every column of its resources in its box, before and after levelling"(page, { open, skip, program }) {
    if (!program) return skip("the loading needs the program's resource_loading");
    await openIdentified(page, open, "#/resource-optimization");
    const table = page.getByTestId("resource-table");
    await table.locator("tbody tr:not(.spacer)").first().waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Resource Optimization", "[data-testid=resource-table]");
    await table.getByLabel(/^Limit of /).first().fill("2");
    await page.getByRole("button", { name: "Level resources" }).click();
    await page.getByTestId("levelling-results").waitFor({ timeout: 120000 });
    await settled(page, SETTLED);
    await assertFits(page, "Resource Optimization after levelling", "[data-testid=resource-table], [data-testid=delay-table]");
    await page.getByRole("tab", { name: "Schedule impact" }).click();
    await assertFits(page, "Resource Optimization's schedule impact");
  },

  async "fits (ui-a): the productivity simulator keeps its observed productivity and results in their boxes"(page, { open, skip, program }) {
    if (!program) return skip("the insights need the program's productivity_insights");
    await openIdentified(page, open, "#/productivity-simulator");
    const insights = page.getByTestId("insights");
    await insights.locator("tbody tr:not(.spacer)").first().waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Productivity Simulator", "[data-testid=insights]");
    // The activity codes' groups come after the resources': the list scrolls to them.
    await insights.evaluate((t) => (t.closest(".scroll-box").scrollTop = t.scrollHeight));
    await insights.locator("tbody tr", { hasText: "Activity code" }).first().getByRole("button", { name: "Use" }).click();
    await page.locator('[data-testid="groups"] tbody tr').first().waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Productivity Simulator with a factor", "[data-testid=insights], [data-testid=groups]");
    await page.getByRole("tab", { name: /^Moved activities/ }).click();
    await assertFits(page, "Productivity Simulator's moved activities");
  },

  async "fits (ui-a): the calendar simulator keeps its work week, calendars and results in their panels"(page, { open, skip, program }) {
    if (!program) return skip("the calendar runs need the program's scenario_run");
    await openIdentified(page, open, "#/calendar-simulator");
    await page.getByRole("button", { name: "Start over" }).click();
    await page.getByTestId("week-editor").waitFor({ timeout: 60000 });
    await card(page, "Finish change").waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    // The standard week of two periods a day, each end time whole.
    await page.getByRole("button", { name: "5 × 8" }).click();
    assert.equal(await page.getByLabel("Mon end 2", { exact: true }).inputValue(), "17:00");
    await assertFits(page, "Calendar Simulator", "[data-testid=week-editor], [data-testid=calendar-table]");
    await page.getByRole("button", { name: "6 × 10" }).click();
    await page.getByRole("button", { name: "Apply work week" }).click();
    await page.getByTestId("calendar-table").getByText("changed").waitFor();
    await card(page, "Finish change").filter({ hasText: /^[-−+]/ }).waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Calendar Simulator after a new work week", "[data-testid=week-editor], [data-testid=calendar-table]");
    await page.getByRole("tab", { name: /^Moved activities/ }).click();
    await assertFits(page, "Calendar Simulator's moved activities");
  },

  async "fits (ui-a): delay impact keeps its events and its analysis in their boxes"(page, { open, skip, program }) {
    if (!program) return skip("the analysis needs the program's delay_analysis");
    await openIdentified(page, open, "#/delay-impact");
    await page.getByRole("button", { name: "Start over" }).click();
    await page.getByText("No delays yet").waitFor({ timeout: 60000 });
    const code = await openActivity(page);
    for (const [name, days] of [["Late approval of the piping isometrics by the owner", "5"], ["Weather", "3"]]) {
      await page.getByRole("button", { name: "+ Event" }).click();
      await page.locator(".sc-event").last().getByLabel("Event name").fill(name);
      await page.getByLabel("Activity", { exact: true }).fill(code);
      await page.getByLabel("Days", { exact: true }).fill(days);
      await page.getByRole("button", { name: "Add change" }).click();
    }
    await settled(page, SETTLED);
    await assertFits(page, "Delay Impact with two events");
    await page.getByRole("button", { name: "Run analysis" }).click();
    const table = page.getByRole("table", { name: "Event impacts" });
    await table.waitFor({ timeout: 60000 });
    await page.getByLabel("Cost per day of delay").fill("12500");
    await table.locator("th", { hasText: "Exposure" }).waitFor();
    await settled(page, SETTLED);
    await assertFits(page, "Delay Impact after its analysis", "[aria-label='Event impacts']");
    await page.getByRole("tab", { name: /^Milestones/ }).first().click();
    await assertFits(page, "Delay Impact's milestones");
  },

  async "fits (ui-a): the project simulator keeps its changes and results in their boxes"(page, { open, skip, program }) {
    if (!program) return skip("the runs need the program's scenario_run");
    await openIdentified(page, open, "#/project-simulator");
    await page.getByRole("button", { name: "Start over" }).click();
    await card(page, "Changes applied").waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Project Simulator");
    await page.getByLabel("Activity", { exact: true }).fill(await openActivity(page));
    await page.getByLabel("Days", { exact: true }).fill("20");
    await page.getByRole("button", { name: "Add change" }).click();
    await card(page, "Changes applied").filter({ hasText: /^1$/ }).waitFor({ timeout: 60000 });
    await settled(page, SETTLED);
    await assertFits(page, "Project Simulator with a change");
    await page.getByRole("tab", { name: /^Moved activities/ }).click();
    await assertFits(page, "Project Simulator's moved activities");
  },
};
