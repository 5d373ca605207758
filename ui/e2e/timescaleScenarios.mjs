// Long timescales at the smallest window: a generated 4,000-activity export with decades of dates and
// a few planned finishes centuries away, at 1100×700. Every timescale of the explorer draws only the
// part in view (the header's labels stay few, whatever the range), the month and year stay in view in
// "Day" and "Week", the critical path explorer leaves room for its bars, the explorer keeps its grid
// with an activity selected, and the comparison Gantt opens on the data. Each timescale's time is
// written beside the screenshots as a ratio to the view's command (ui/test-results), not asserted.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { UI_DIR } from "./harness.mjs";
import { FAR_PROJECT, farDatesExport } from "./farDatesExport.mjs";
import { importFile, invoke } from "./steps.mjs";

const RESULTS = path.join(UI_DIR, "test-results");

async function keep(page, name) {
  mkdirSync(RESULTS, { recursive: true });
  await page.screenshot({ path: path.join(RESULTS, `${name}.png`) });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** Empties the store: saved scenarios first (they hold their base dataset), then the datasets. */
async function emptyStore(page) {
  for (const d of await invoke(page, "list_datasets")) {
    for (const p of d.projects ?? []) for (const sc of await invoke(page, "scenario_list", { datasetId: d.id, projectId: p.projectId })) await invoke(page, "scenario_delete", { id: sc.id });
  }
  for (const d of await invoke(page, "list_datasets")) await invoke(page, "delete_dataset", { datasetId: d.id });
}

/** The header's labels: how many, the widest line in px, and each line's labels left to right. */
const timescale = (page) =>
  page.locator(".ex-timescale").evaluate((svg) => {
    const lines = new Map();
    for (const t of svg.querySelectorAll("text")) {
      const r = t.getBoundingClientRect();
      const y = Math.round(Number(t.getAttribute("y")));
      if (!lines.has(y)) lines.set(y, []);
      lines.get(y).push({ left: r.left, right: r.right, text: t.textContent });
    }
    for (const boxes of lines.values()) boxes.sort((a, b) => a.left - b.left);
    const pane = svg.closest(".ex-chart-pane").getBoundingClientRect();
    return { count: svg.querySelectorAll("text").length, width: svg.width.baseVal.value, pane: { left: pane.left, right: pane.right }, lines: [...lines.entries()].sort((a, b) => a[0] - b[0]).map((e) => e[1]) };
  });

/** Clicks a timescale button and answers the time until the next frame after the header is drawn again. */
const scaleMs = (page, scale) =>
  page.evaluate(async (name) => {
    const button = [...document.querySelectorAll(".ex-scales button")].find((b) => b.textContent === name);
    const t = performance.now();
    button.click();
    await new Promise((done) => {
      const drawn = () => (button.classList.contains("primary") ? requestAnimationFrame(() => done()) : requestAnimationFrame(drawn));
      drawn();
    });
    return performance.now() - t;
  }, scale);

export const timescaleScenarios = {
  async "centuries of planned dates at 1100×700: every timescale draws only what is in view"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/schedule-explorer");
    await page.locator(".topbar, header").first().waitFor();
    await emptyStore(page);
    await importFile(page, farDatesExport(), FAR_PROJECT);
    await page.locator(".ex-count-line").filter({ hasText: "4,000 of 4,000 activities" }).waitFor({ timeout: 60000 });
    const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));
    const view = await invoke(page, "schedule_view", selection);
    const latest = Math.max(...view.activities.map((a) => Number((a.baselineFinish ?? "0").slice(0, 4))));
    assert.ok(latest >= 4600, `the planned finishes reach the year ${latest}`);

    const commandMs = [];
    for (let i = 0; i < 3; i++)
      commandMs.push(await page.evaluate(async (sel) => {
        const t = performance.now();
        await window.__NORVO__.invoke("norvo_call", { cmd: "schedule_view", args: sel });
        return performance.now() - t;
      }, selection));
    const figures = { commandMs: median(commandMs), scales: {} };

    for (const scale of ["Day", "Week", "Month", "Quarter", "Year", "Fit"]) {
      const ms = [];
      for (let i = 0; i < 3; i++) {
        await page.locator(".ex-scales button", { hasText: /^Fit$/ }).click();
        if (scale !== "Fit") ms.push(await scaleMs(page, scale));
        else {
          await page.locator(".ex-scales button", { hasText: /^Day$/ }).click();
          ms.push(await scaleMs(page, scale));
        }
      }
      const h = await timescale(page);
      figures.scales[scale] = { ms: median(ms), ratioToCommand: median(ms) / figures.commandMs, labels: h.count, headerPx: h.width };
      // Drawn for the view and its margins only: a few screens of header, whatever the range.
      assert.ok(h.width <= 5 * (h.pane.right - h.pane.left) + 1024, `${scale}: a header of ${h.width} px`);
      assert.ok(h.count < 1500, `${scale}: ${h.count} labels`);
      for (const line of h.lines) for (let i = 1; i < line.length; i++) assert.ok(line[i - 1].right <= line[i].left + 0.5, `${scale}: "${line[i - 1].text}" runs into "${line[i].text}"`);
      if (scale === "Day" || scale === "Week") {
        // The upper band names the month and year at the view's left edge (until the next month's label
        // pushes it out), and in "Week" every month in view.
        const upper = h.lines[0].filter((l) => l.right > h.pane.left && l.left < h.pane.right);
        assert.ok(upper.length > 0 && upper[0].left <= h.pane.left + 4, `${scale}: the month at the left edge: ${JSON.stringify(upper[0])}`);
        for (const l of upper) assert.match(l.text, /^[A-Z][a-z]{2} \d{4}$/);
        if (scale === "Week") assert.ok(upper.length >= 3, `"Week" names ${upper.length} months in ${h.pane.right - h.pane.left} px`);
        await keep(page, `timescale-${scale.toLowerCase()}`);
        // Scrolled far to the right, the band still names the month in view.
        await page.locator(".ex-hbar.ex-chart-pane").evaluate((el) => (el.scrollLeft = el.scrollWidth * 0.6));
        await page.waitForFunction(() => {
          const bar = document.querySelector(".ex-hbar.ex-chart-pane");
          return bar && bar.scrollLeft > 0;
        });
        await page.waitForTimeout(100);
        const far = await timescale(page);
        const inView = far.lines[0].filter((l) => l.right > far.pane.left && l.left < far.pane.right);
        assert.ok(inView.length > 0 && inView[0].left <= far.pane.left + 4, `${scale}: scrolled, the month at the left edge`);
        assert.ok(Number(inView[0].text.slice(4)) > 2100, `${scale}: scrolled to ${inView[0].text}`);
      }
    }
    mkdirSync(RESULTS, { recursive: true });
    writeFileSync(path.join(RESULTS, "timescale-figures.json"), `${JSON.stringify(figures, null, 2)}\n`);
    console.log(`# timescales on ${latest - 1996} years of dates: ${JSON.stringify(figures)}`);
  },

  async "centuries of planned dates at 1100×700: the critical path explorer keeps room for its bars"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/critical-path");
    await page.locator(".project-button", { hasText: FAR_PROJECT }).waitFor();
    const scroll = page.locator(".logic-scroll");
    await scroll.waitFor({ timeout: 60000 });
    // The near-critical set: a view of many rows.
    await page.locator("table.float-paths tr", { hasText: "Near-critical" }).click();
    await page.locator(".view-title-text", { hasText: "Near-critical activities" }).waitFor();
    const widths = await scroll.evaluate((el) => ({ view: el.clientWidth, labels: el.querySelector(".logic-labels").width.baseVal.value, rows: el.querySelectorAll(".diagram-label").length }));
    assert.ok(widths.rows > 10, `${widths.rows} rows`);
    assert.ok(widths.view - widths.labels >= 300, `${widths.view - widths.labels} px of bars beside a ${widths.labels} px label column`);
    // Nothing of the path list is cut: its last column ends inside its panel.
    const table = await page.locator("table.float-paths").evaluate((t) => ({ table: t.getBoundingClientRect().right, panel: t.closest(".panel").getBoundingClientRect().right }));
    assert.ok(table.table <= table.panel + 0.5, `the path table ends at ${table.table}, its panel at ${table.panel}`);
    const input = await page.getByLabel("Paths to find").evaluate((el) => ({ right: el.getBoundingClientRect().right, panel: el.closest(".panel").getBoundingClientRect().right }));
    assert.ok(input.right <= input.panel, "Paths to find lies inside its panel");
    await keep(page, "critical-path-1100x700");
    console.log(`# critical path explorer at 1100×700: ${widths.view - widths.labels} px of bars, ${widths.labels} px of labels`);
  },

  async "centuries of planned dates at 1100×700: the comparison Gantt opens on the data with its year in view"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/schedule-comparison");
    await page.locator(".project-button", { hasText: FAR_PROJECT }).waitFor();
    // An update of the project in which some late activities slip: the comparison takes the first import
    // as A and this one as B, and lists the slipped activities first.
    await importFile(page, farDatesExport({ name: "far-dates-update.xer", slip: 15 }), FAR_PROJECT);
    await page.locator(".stat-card", { hasText: "Activities" }).getByText(/matched/).waitFor({ timeout: 60000 });
    await page.getByRole("tab", { name: "Gantt comparison" }).click();
    const scroll = page.locator(".gantt-scroll");
    await scroll.locator(".gantt-bar-b").first().waitFor();
    await page.waitForTimeout(100);
    const view = await scroll.evaluate((el) => {
      const box = el.getBoundingClientRect();
      const chartLeft = box.left + 360;
      const visible = (r) => r.right > chartLeft && r.left < box.right && r.bottom > box.top && r.top < box.bottom;
      const years = [...el.querySelectorAll(".gantt-axis text")].filter((t) => Number(t.getAttribute("y")) === 12).map((t) => ({ text: t.textContent, r: t.getBoundingClientRect() })).filter((t) => visible(t.r));
      const bars = [...el.querySelectorAll(".gantt-bar-b")].filter((b) => visible(b.getBoundingClientRect())).length;
      const labels = [...el.querySelectorAll(".gantt-label")].filter((l) => l.getBoundingClientRect().left >= box.left - 0.5).length;
      return { scrollLeft: el.scrollLeft, scrollWidth: el.scrollWidth, chartLeft, years: years.map((y) => ({ text: y.text, left: y.r.left })), bars, labels, axisTexts: el.querySelectorAll(".gantt-axis text").length };
    });
    assert.ok(view.scrollLeft > 0, "the chart opened scrolled to its rows' dates");
    assert.ok(view.bars >= 1, `${view.bars} B bars in view`);
    assert.ok(view.labels >= 5, "the labels stay on the left");
    assert.ok(view.years.length > 0 && view.years[0].left >= view.chartLeft - 0.5 && view.years[0].left <= view.chartLeft + 8, `the first year in view: ${JSON.stringify(view.years[0])}`);
    assert.match(view.years[0].text, /^\d{4}$/);
    assert.ok(view.axisTexts < 300, `${view.axisTexts} axis labels drawn`);
    // The finest zoom over the whole range still draws only the stretch in view.
    await page.locator(".panel", { hasText: "Gantt comparison" }).getByRole("button", { name: "Week", exact: true }).click();
    await page.waitForTimeout(100);
    const week = await scroll.evaluate((el) => ({ texts: el.querySelectorAll(".gantt-axis text").length, years: [...el.querySelectorAll(".gantt-axis text")].filter((t) => Number(t.getAttribute("y")) === 12).map((t) => t.textContent) }));
    assert.ok(week.texts < 300, `${week.texts} axis labels at "Week"`);
    await keep(page, "comparison-gantt-1100x700");
  },

  async "centuries of planned dates at 1100×700: with an activity selected the grid and its detail share the window"(page, { open }) {
    await page.setViewportSize({ width: 1100, height: 700 });
    await open(page, "#/schedule-explorer");
    await page.locator(".project-button", { hasText: FAR_PROJECT }).waitFor();
    await page.locator(".ex-activity").nth(3).waitFor({ timeout: 60000 });
    await page.locator(".ex-activity").nth(3).click();
    const panel = page.getByRole("region", { name: "Activity detail" });
    await panel.getByText("P6 object id").waitFor();
    const fit = await page.evaluate(() => {
      const grid = document.querySelector(".ex-scroller").getBoundingClientRect();
      const rows = [...document.querySelectorAll(".ex-body .ex-row")].filter((r) => {
        const b = r.getBoundingClientRect();
        return b.top >= grid.top + 40 - 0.5 && b.bottom <= grid.bottom + 0.5;
      }).length;
      const detail = document.querySelector(".detail-panel").getBoundingClientRect();
      const close = [...document.querySelectorAll(".detail-panel button")].find((b) => b.textContent === "Close").getBoundingClientRect();
      const version = document.querySelector('.ex-toolbar select[aria-label="Version"]')?.getBoundingClientRect().width ?? 0;
      return { rows, detailTop: detail.top, detailBottom: detail.bottom, detailHeight: detail.height, closeRight: close.right, closeBottom: close.bottom, version, height: innerHeight, width: innerWidth };
    });
    assert.ok(fit.rows >= 7, `${fit.rows} rows in view beside the detail`);
    assert.ok(fit.detailBottom <= fit.height && fit.detailHeight >= 150, `the detail panel lies at ${fit.detailTop}–${fit.detailBottom} of ${fit.height}`);
    assert.ok(fit.closeRight <= fit.width && fit.closeBottom <= fit.height, "Close is in view");
    assert.ok(fit.version <= 240, `the version chooser is ${fit.version} px wide`);
    await keep(page, "explorer-detail-1100x700");
    console.log(`# explorer at 1100×700 with an activity selected: ${fit.rows} rows, detail ${Math.round(fit.detailHeight)} px`);
  },
};
