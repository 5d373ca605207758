// The smallest window, 1100×700, on a generated 4,000-activity export with 147 resources and decades of
// dates: no module page cuts off a control or scrolls sideways, headers keep their text readable, and
// after their main action the Scenario Manager, Monte Carlo and Resource Optimization pages stay within
// a few screens, their long lists in scroll boxes. Screenshots are kept in ui/test-results/small-window.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { UI_DIR } from "./harness.mjs";
import { resourcedExport } from "./smallWindowExport.mjs";
import { commandReply, importFile, invoke, notice, settled } from "./steps.mjs";

const RESULTS = path.join(UI_DIR, "test-results", "small-window");
const MODULES = [...readFileSync(path.join(UI_DIR, "src", "catalogue", "modules.ts"), "utf8").matchAll(/^\s+id: "([a-z0-9-]+)"/gm)].map((m) => m[1]);

async function keep(page, name) {
  mkdirSync(RESULTS, { recursive: true });
  await page.screenshot({ path: path.join(RESULTS, `${name}.png`) });
}

/** The page's height in screens of its scrolling area. */
const screens = (page) => page.locator("main.page").evaluate((el) => el.scrollHeight / el.clientHeight);

/**
 * Every control of the page that cannot be seen whole: one cut off by a box that hides its overflow,
 * or wider than the box that scrolls it, and the page's own sideways overflow. A control out of view
 * inside a box that scrolls is reachable and counts as seen.
 */
const clippedControls = (page) =>
  page.evaluate(() => {
    const found = [];
    const main = document.querySelector("main.page");
    if (main.scrollWidth > main.clientWidth + 1) found.push(`the page scrolls sideways by ${main.scrollWidth - main.clientWidth} px`);
    const name = (c) => (c.getAttribute("aria-label") || c.textContent || c.getAttribute("placeholder") || c.tagName).trim().slice(0, 40);
    for (const c of main.querySelectorAll("button, a.btn, input, select, textarea, [role=tab]")) {
      const r = c.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      let box = { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
      for (let a = c.parentElement; a && a !== document.body; a = a.parentElement) {
        const cs = getComputedStyle(a);
        if (cs.overflowX === "visible" && cs.overflowY === "visible") continue;
        const q = a.getBoundingClientRect();
        const left = q.left + a.clientLeft;
        const right = left + a.clientWidth;
        const top = q.top + a.clientTop;
        const bottom = top + a.clientHeight;
        // The page itself scrolls only up and down: sideways it is a clip like any other.
        const scrollsX = a !== main && (cs.overflowX === "auto" || cs.overflowX === "scroll");
        const scrollsY = cs.overflowY === "auto" || cs.overflowY === "scroll";
        if (box.left < left - 0.5 || box.right > right + 0.5) {
          if (!scrollsX || box.right - box.left > right - left + 0.5) {
            found.push(`"${name(c)}" at x ${Math.round(box.left)}–${Math.round(box.right)} is cut at ${Math.round(left)}–${Math.round(right)}`);
            break;
          }
          // Scrolled into view, the control sits inside this box: follow the box from here.
          const w = box.right - box.left;
          const x = Math.min(Math.max(box.left, left), right - w);
          box = { ...box, left: x, right: x + w };
        }
        if (box.top < top - 0.5 || box.bottom > bottom + 0.5) {
          if (!scrollsY || box.bottom - box.top > bottom - top + 0.5) {
            found.push(`"${name(c)}" at y ${Math.round(box.top)}–${Math.round(box.bottom)} is cut at ${Math.round(top)}–${Math.round(bottom)}`);
            break;
          }
          const h = box.bottom - box.top;
          const y = Math.min(Math.max(box.top, top), bottom - h);
          box = { ...box, top: y, bottom: y + h };
        }
      }
    }
    return found;
  });

/** The header's height and the width left to its text. */
const headerShape = (page) =>
  page.locator(".page-header").first().evaluate((h) => ({
    height: h.getBoundingClientRect().height,
    text: h.querySelector(".page-header-text").getBoundingClientRect().width,
  }));

async function assertNothingClipped(page, where) {
  const clipped = await clippedControls(page);
  assert.deepEqual(clipped, [], `${where}: ${clipped.join("; ")}`);
}

export const smallWindowScenarios = {
  async "at 1100×700 every module page shows every control whole and keeps its header readable"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/project-overview");
    await importFile(page, resourcedExport(), "SCALE-4000");
    const top = await page.locator(".topbar").evaluate((el) => el.getBoundingClientRect().height);
    assert.ok(top <= 60, `the top bar is ${top} px high`);
    for (const id of MODULES) {
      await open(page, `#/${id}`);
      await settled(page);
      const header = await headerShape(page);
      assert.ok(header.text >= 300, `${id}: the header's text is ${header.text} px wide`);
      assert.ok(header.height <= 160, `${id}: the header is ${header.height} px high`);
      await assertNothingClipped(page, id);
      // The Power BI menu opens inside the window.
      const more = page.locator(".page-header .powerbi-more");
      if ((await more.count()) > 0) {
        await more.click();
        const menu = page.locator(".page-header .menu-pop");
        await menu.waitFor();
        const r = await menu.evaluate((el) => el.getBoundingClientRect().toJSON());
        assert.ok(r.left >= 0 && r.right <= 1100, `${id}: the Power BI menu lies at x ${r.left}–${r.right}`);
        await assertNothingClipped(page, `${id} with the Power BI menu open`);
        await page.keyboard.press("Escape");
        await page.locator(".page-header h1").first().click();
      }
      // Eyebrows keep the case of their units and dates.
      const upper = await page.locator(".panel-head .eyebrow").evaluateAll((els) => els.filter((e) => getComputedStyle(e).textTransform === "uppercase").length);
      assert.equal(upper, 0, `${id}: an eyebrow is upper-cased`);
      await keep(page, id);
    }

    // A baseline's row keeps its "Edit" and delete in reach.
    await open(page, "#/baseline-manager");
    await page.getByRole("button", { name: "Create baseline from current schedule" }).click();
    assert.equal(await notice(page), "Baseline created.");
    const row = page.getByRole("table", { name: "Baselines" }).locator("tbody tr").first();
    await row.getByRole("button", { name: "Edit" }).waitFor();
    await assertNothingClipped(page, "the baseline list");
    await keep(page, "baseline-manager-row");
  },

  async "at 1100×700 a comparison of two scenarios keeps all milestones in one box"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/scenario-manager");
    await settled(page);
    const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
    for (const [name, days] of [["Late steel", 20], ["Early pour", -5]])
      await invoke(page, "scenario_save", {
        ...selection, kind: "what-if", name, description: "", events: [],
        edits: [{ id: `e${days}`, enabled: true, op: "duration", activity: "A10000", mode: "delta", value: days }],
      });
    await page.reload();
    await settled(page);
    for (const name of ["Late steel", "Early pour"]) await page.getByRole("checkbox", { name: `Select ${name}` }).check();
    await assertNothingClipped(page, "the scenario list");
    const { reply } = await commandReply(page, "scenario_compare", () => page.getByRole("button", { name: "Compare 2 selected" }).click());
    assert.ok(reply.milestones.length >= 200, `${reply.milestones.length} milestones`);
    const box = page.getByTestId("scenario-milestones");
    await box.waitFor({ timeout: 30000 });
    assert.ok((await box.locator("tbody tr:not(.spacer)").count()) < 80, "the milestones are drawn near the view only");
    const s = await screens(page);
    assert.ok(s <= 4, `the Scenario Manager is ${s} screens after the comparison`);
    await box.scrollIntoViewIfNeeded();
    await assertNothingClipped(page, "the comparison");
    await keep(page, "scenario-compare");
  },

  async "at 1100×700 a Monte Carlo run keeps its criticality and milestones in boxes and its dates on one line"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/monte-carlo");
    await settled(page);
    await page.getByTestId("mc-iterations").selectOption("500");
    await page.getByTestId("mc-seed").fill("7");
    await page.getByRole("button", { name: "Run simulation" }).click();
    const p80 = page.getByTestId("mc-p80");
    await p80.waitFor({ timeout: 120000 });
    // A date in a card is one line: one line box.
    const lines = await p80.evaluate((el) => el.getClientRects().length);
    assert.equal(lines, 1, `the P80 date takes ${lines} lines`);
    const milestones = page.getByTestId("mc-milestones");
    await milestones.waitFor();
    // The P80 dates are whole: none is cut short.
    const cut = await milestones.locator("tbody tr:not(.spacer) td:nth-child(6)").evaluateAll((tds) => tds.filter((td) => td.scrollWidth > td.clientWidth + 1).length);
    assert.equal(cut, 0, `${cut} P80 cells are cut`);
    assert.ok((await milestones.locator("tbody tr:not(.spacer)").count()) < 80);
    await page.getByRole("tab", { name: /Criticality index/ }).click();
    const critical = page.getByTestId("mc-criticality");
    await critical.waitFor();
    assert.ok((await critical.locator("tbody tr:not(.spacer)").count()) < 80);
    const s = await screens(page);
    assert.ok(s <= 4, `the Monte Carlo page is ${s} screens after a run`);
    await assertNothingClipped(page, "Monte Carlo");
    await critical.scrollIntoViewIfNeeded();
    await keep(page, "monte-carlo-criticality");
  },

  async "at 1100×700 a productivity factor's results and engine notes stay inside the page"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/productivity-simulator");
    await page.getByText("Productivity factors (0)").waitFor({ timeout: 30000 });
    await page.getByRole("button", { name: "Factor", exact: true }).click();
    await page.getByLabel("Productivity %").fill("80");
    await page.locator('[data-testid="groups"] tbody tr').first().waitFor({ timeout: 60000 });
    const notes = page.getByRole("tab", { name: /^Engine notes/ });
    await notes.scrollIntoViewIfNeeded();
    await assertNothingClipped(page, "the productivity results");
    await notes.click();
    await assertNothingClipped(page, "the engine notes");
    const s = await screens(page);
    assert.ok(s <= 5, `the Productivity page is ${s} screens with a factor`);
    await keep(page, "productivity-engine-notes");
  },

  async "at 1100×700 resource levelling shows its results where the user asked for them"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/resource-optimization");
    await settled(page);
    const table = page.getByTestId("resource-table");
    await table.locator("tbody tr:not(.spacer)").first().waitFor({ timeout: 60000 });
    assert.ok((await table.locator("tbody tr:not(.spacer)").count()) < 80, "the resources are drawn near the view only");
    await page.getByRole("img", { name: "Resource histogram" }).waitFor();
    // The histogram's y labels are round and grouped.
    const yLabels = await page.getByRole("img", { name: "Resource histogram" }).locator("text[text-anchor=end]").allTextContents();
    for (const label of yLabels) assert.match(label, /^\d{1,3}(,\d{3})*(\.\d+)?$/, `y label "${label}"`);
    await assertNothingClipped(page, "Resource Optimization");
    const { reply } = await commandReply(page, "resource_level", () => page.getByRole("button", { name: "Level resources" }).click());
    assert.ok(reply.delays.length > 0, "levelling delays activities");
    const results = page.getByTestId("levelling-results");
    await results.waitFor();
    // The results come into view: their top reaches the page's visible area.
    await page.waitForFunction(() => {
      const r = document.querySelector("[data-testid=levelling-results]").getBoundingClientRect();
      const p = document.querySelector("main.page").getBoundingClientRect();
      return r.top >= p.top - 1 && r.top < p.bottom - 100;
    }, null, { timeout: 5000 });
    assert.ok((await page.getByTestId("delay-table").locator("tbody tr:not(.spacer)").count()) < 80);
    const s = await screens(page);
    assert.ok(s <= 5, `the Resource Optimization page is ${s} screens after levelling`);
    await assertNothingClipped(page, "the levelling results");
    await keep(page, "resource-levelling");
  },
};
