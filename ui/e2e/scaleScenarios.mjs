// The page on a schedule of a real export's size: a generated 4,000-activity export with several
// calendars and dates over decades. Long lists stay in their scroll boxes, the explorer shows bars
// at the smallest window, its timescale labels never overlap and its header reads in the dark theme.
// The explorer's timings are written beside the screenshots (ui/test-results), not asserted.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { UI_DIR } from "./harness.mjs";
import { largeExport } from "./largeExport.mjs";
import { commandReply, importFile, invoke } from "./steps.mjs";

const RESULTS = path.join(UI_DIR, "test-results");

async function keep(page, name) {
  mkdirSync(RESULTS, { recursive: true });
  await page.screenshot({ path: path.join(RESULTS, `${name}.png`) });
}

/** The page's height in screens of the window. */
const screens = (page) => page.locator(".page").evaluate((el) => el.scrollHeight / el.clientHeight);

const legend = (page) => page.locator(".ex-count-line").filter({ hasText: "4,000 of 4,000 activities" });

/** Every pair of neighbouring timescale labels on one line, as [left end, right start] in px. */
const labelGaps = (page) =>
  page.locator(".ex-timescale").evaluate((svg) => {
    const lines = new Map();
    for (const t of svg.querySelectorAll("text")) {
      const r = t.getBoundingClientRect();
      const y = Math.round(Number(t.getAttribute("y")));
      if (!lines.has(y)) lines.set(y, []);
      lines.get(y).push({ left: r.left, right: r.right, text: t.textContent });
    }
    const pairs = [];
    for (const boxes of lines.values()) {
      boxes.sort((a, b) => a.left - b.left);
      for (let i = 1; i < boxes.length; i++) pairs.push([boxes[i - 1].right, boxes[i].left, boxes[i - 1].text, boxes[i].text]);
    }
    return { pairs, count: svg.querySelectorAll("text").length };
  });

function luminance(rgb) {
  const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
    const c = Number(v) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

export const scaleScenarios = {
  async "a 4,000-activity export: explorer at 1100×700, header labels, dark header, health and recovery lists"(page, { open }) {
    const file = largeExport();
    await page.setViewportSize({ width: 1440, height: 900 });
    await open(page, "#/schedule-explorer");
    await importFile(page, file, "SCALE-4000");
    await legend(page).waitFor({ timeout: 60000 });
    const selection = await page.evaluate(() => JSON.parse(localStorage.getItem("norvo.selection")));

    // The explorer's own command against its first rows, from a move to the page.
    const figures = {};
    const commandMs = [];
    for (let i = 0; i < 3; i++)
      commandMs.push(await page.evaluate(async (sel) => {
        const t = performance.now();
        await window.__NORVO__.invoke("norvo_call", { cmd: "schedule_view", args: sel });
        return performance.now() - t;
      }, selection));
    const firstRowsMs = [];
    for (let i = 0; i < 3; i++) {
      await open(page, "#/settings");
      await page.getByText("Save settings").waitFor();
      firstRowsMs.push(await page.evaluate(async () => {
        const t = performance.now();
        location.hash = "#/schedule-explorer";
        await new Promise((done) => {
          const seen = () => (document.querySelector(".ex-activity") ? done() : requestAnimationFrame(seen));
          seen();
        });
        return performance.now() - t;
      }));
    }
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    figures.commandMs = median(commandMs);
    figures.firstRowsMs = median(firstRowsMs);
    figures.firstRowsRatio = figures.firstRowsMs / figures.commandMs;

    // Scrolling: a steady scroll through the rows, one step a frame, and the frames' spacing.
    await legend(page).waitFor();
    const frames = await page.locator(".ex-scroller").evaluate(async (el) => {
      const gaps = [];
      let last = performance.now();
      for (let i = 0; i < 240; i++) {
        el.scrollTop += 90;
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        gaps.push(now - last);
        last = now;
      }
      el.scrollTop = 0;
      return gaps.slice(1).sort((a, b) => a - b);
    });
    figures.frameP50Ms = frames[Math.floor(frames.length * 0.5)];
    figures.frameP95Ms = frames[Math.floor(frames.length * 0.95)];
    mkdirSync(RESULTS, { recursive: true });
    writeFileSync(path.join(RESULTS, "explorer-figures.json"), `${JSON.stringify(figures, null, 2)}\n`);
    console.log(`# explorer on 4,000 activities: ${JSON.stringify(figures)}`);

    // The smallest window: the chart keeps its share and shows bars. At "Fit" the timescale is as wide as
    // the chart's pane, so a new width of it says the page has measured the window again.
    const wideWidth = await page.locator(".ex-timescale").evaluate((svg) => svg.width.baseVal.value);
    await page.setViewportSize({ width: 1100, height: 700 });
    await page.waitForFunction((wide) => document.querySelector(".ex-timescale")?.width.baseVal.value !== wide, wideWidth);
    const chart = await page.locator(".ex-body .ex-chart-pane").evaluate((el) => {
      const r = el.getBoundingClientRect();
      let bars = 0;
      for (const b of el.querySelectorAll(".ex-bar")) {
        const q = b.getBoundingClientRect();
        if (q.right > r.left && q.left < r.right && q.bottom > r.top && q.top < r.bottom) bars++;
      }
      return { width: r.width, bars };
    });
    assert.ok(chart.width >= 300, `the chart is ${chart.width} px wide at 1100×700`);
    assert.ok(chart.bars > 0, "bars in view at 1100×700");
    const grid = await page.locator(".ex-grid").evaluate((el) => el.getBoundingClientRect().bottom);
    assert.ok(grid > 700 - 120, `the grid ends at ${grid} px of 700`);
    await keep(page, "explorer-1100x700");

    // Every timescale: no two labels of a header line overlap.
    for (const scale of ["Fit", "Day", "Week", "Month", "Quarter", "Year"]) {
      await page.locator(".ex-scales button", { hasText: new RegExp(`^${scale}$`) }).click();
      // The chosen scale's button is marked in the same render that draws its labels.
      await page.locator(".ex-scales button.primary", { hasText: new RegExp(`^${scale}$`) }).waitFor();
      const { pairs, count } = await labelGaps(page);
      assert.ok(count > 0, `${scale}: no labels`);
      for (const [end, next, a, b] of pairs) assert.ok(end <= next + 0.5, `${scale}: "${a}" runs into "${b}" (${end} > ${next})`);
      if (scale === "Fit") await keep(page, "explorer-fit-header");
    }

    // The dark theme: the timescale's text reads against the header.
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "p6-dark"));
    await page.locator(".ex-scales button", { hasText: /^Fit$/ }).click();
    const colours = await page.locator(".ex-timescale text").first().evaluate((t) => ({
      fill: getComputedStyle(t).fill,
      header: getComputedStyle(document.documentElement).getPropertyValue("--header-bg"),
    }));
    const headerStops = colours.header.match(/#[0-9a-f]{6}/gi).map((h) => `rgb(${parseInt(h.slice(1, 3), 16)}, ${parseInt(h.slice(3, 5), 16)}, ${parseInt(h.slice(5, 7), 16)})`);
    for (const stop of headerStops) assert.ok(contrast(colours.fill, stop) >= 4.5, `header text ${colours.fill} on ${stop}`);
    await keep(page, "explorer-dark");
    await page.evaluate(() => document.documentElement.setAttribute("data-theme", "p6-light"));

    // Schedule health: the drill-through of the first failed check stays in its box.
    await open(page, "#/schedule-health");
    await page.getByRole("heading", { name: "Checks" }).waitFor({ timeout: 60000 });
    const report = await invoke(page, "schedule_health", { ...selection, thresholds: null });
    const most = report.checks.reduce((a, c) => (c.activityIds.length > a.activityIds.length ? c : a));
    assert.ok(most.activityIds.length >= 200, `the largest check flags ${most.activityIds.length}`);
    await page.locator(`tr[data-check='${most.id}']`).click();
    await page.locator(".drill-table tbody tr:not(.spacer)").first().waitFor();
    assert.ok((await page.locator(".drill-table tbody tr:not(.spacer)").count()) < 120);
    assert.ok((await screens(page)) <= 4, `the health page is ${await screens(page)} screens`);
    await keep(page, "health-drill-through");

    // The recovery plan: the chosen plan's milestones stay in their box.
    await open(page, "#/recovery-plan");
    await page.getByText("Set a target and generate recovery plans").waitFor({ timeout: 60000 });
    const { reply } = await commandReply(page, "recovery_run", () => page.getByRole("button", { name: "Generate plans", exact: true }).click());
    assert.ok(reply.strategies.length > 0);
    const milestones = page.getByTestId("recovery-milestones");
    await milestones.waitFor({ timeout: 60000 });
    await milestones.scrollIntoViewIfNeeded();
    const total = reply.strategies[0].milestones?.length ?? 0;
    assert.ok(total >= 100, `${total} milestones`);
    assert.ok((await milestones.locator("tbody tr:not(.spacer)").count()) < 80);
    assert.ok((await screens(page)) <= 4, `the recovery page is ${await screens(page)} screens`);
    await keep(page, "recovery-plan");
  },
};
