// What a person sees and does on the page, run against any server that serves it with a bridge.
// Each scenario gets the page and `{ open, shot, skip }`; a scenario that cannot run here calls
// `skip(reason)` and returns.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, screenshot } from "./harness.mjs";

const MENU_GROUPS = ["Workspace", "Project Simulation", "Schedule Intelligence", "Risk and Forecasting", "Turnaround", "Administration"];
const TAKT = path.join(FIXTURES_DIR, "takt.xer");
const RATES_XML = path.join(FIXTURES_DIR, "rates.xml");

async function noticeText(page) {
  const bar = page.locator(".notice-bar .notice-text");
  await bar.waitFor({ timeout: 20000 });
  return (await bar.textContent()).trim();
}

export const scenarios = {
  async "starts on the project overview with no schedule loaded"(page, { open, shot }) {
    await open(page, "");
    await page.waitForURL(/#\/project-overview$/);
    await page.getByText("No schedule loaded").waitFor();
    assert.match(page.url(), /#\/project-overview$/);
    await shot(page, "overview-empty");
  },

  async "shows the menu's six groups and its foot line"(page, { open }) {
    await open(page, "#/project-overview");
    await page.getByText("No schedule loaded").waitFor();
    const groups = await page.locator(".sidebar .group-name").allTextContents();
    assert.deepEqual(groups, MENU_GROUPS);
    assert.equal((await page.locator(".sidebar-foot").textContent()).trim(), "25 tools · read-only with P6");
    assert.equal(await page.locator(".sidebar .side-entry").count(), 25);
  },

  async "shows the placeholder of a module in development"(page, { open, shot }) {
    await open(page, "#/weather-impact");
    await page.getByText("This module is in development").waitFor();
    assert.match(await page.locator("h1").textContent(), /Weather Impact Simulator/);
    await page.getByText("Roadmap · Phase 5").waitFor();
    await shot(page, "placeholder");
  },

  async "sends an unknown module to the project overview"(page, { open }) {
    await open(page, "#/bogus");
    await page.waitForURL(/#\/project-overview$/);
    await page.getByText("No schedule loaded").waitFor();
  },

  async "imports an XER through the top bar, then reports the duplicate"(page, { open, shot, skip }) {
    if (!existsSync(TAKT)) return skip(`the real P6 exports are not here (${TAKT} does not exist)`);
    await open(page, "#/project-overview");
    await page.getByText("No schedule loaded").waitFor();
    const importOnce = async () => {
      const [chooser] = await Promise.all([
        page.waitForEvent("filechooser"),
        page.getByRole("button", { name: "Import XER / XML" }).click(),
      ]);
      await chooser.setFiles(TAKT);
    };
    await importOnce();
    assert.match(await noticeText(page), /^Imported [\d,]+ activities and [\d,]+ relationships in [\d,]+ ms\.$/);
    await page.locator(".project-button", { hasText: "TAKT" }).waitFor();
    await shot(page, "imported");

    await page.locator(".project-button").click();
    const dialog = page.getByRole("dialog", { name: "Open Project" });
    await dialog.waitFor();
    await dialog.getByRole("tab", { name: /Loaded projects \(\d+\)/ }).click();
    await dialog.locator("tbody tr", { hasText: "TAKT" }).first().waitFor();
    await shot(page, "picker-loaded");
    await page.mouse.click(5, 5);
    await dialog.waitFor({ state: "detached" });

    await page.locator(".notice-bar button").click();
    await importOnce();
    assert.equal(await noticeText(page), "This file was already imported — opened the existing dataset.");
    await page.locator(".project-button", { hasText: "TAKT" }).waitFor();
  },

  async "imports a P6 XML export through the top bar"(page, { open, shot, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge reads XER files only");
    if (!existsSync(RATES_XML)) return skip(`the real P6 exports are not here (${RATES_XML} does not exist)`);
    await open(page, "#/project-overview");
    const importButton = page.getByRole("button", { name: "Import XER / XML" });
    await importButton.waitFor();
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), importButton.click()]);
    await chooser.setFiles(RATES_XML);
    assert.match(await noticeText(page), /^Imported 1 activities and 0 relationships in [\d,]+ ms\.$/);
    await page.locator(".project-button", { hasText: "NEWPROJ" }).waitFor();
    await shot(page, "imported-xml");
  },

  async "keeps the chosen theme over a reload"(page, { open, shot }) {
    await open(page, "#/settings");
    await page.getByText("Save settings").waitFor();
    const theme = () => page.evaluate(() => document.documentElement.getAttribute("data-theme"));
    const before = await theme();
    const after = before === "p6-dark" ? "p6-light" : "p6-dark";
    await page.getByRole("button", { name: "Toggle light / dark" }).click();
    assert.equal(await theme(), after);
    await page.reload();
    await page.getByText("Save settings").waitFor();
    assert.equal(await theme(), after);
    const bg = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--app-bg").trim());
    assert.equal(bg, after === "p6-dark" ? "#0d1323" : "#f2f6ff");
    if (after === "p6-light") {
      await page.getByRole("button", { name: "Toggle light / dark" }).click();
      assert.equal(await theme(), "p6-dark");
    }
    await shot(page, "settings-dark");
  },

  async "shows the update state the program reports in the settings' Updates section"(page, { open, shot }) {
    await open(page, "#/settings");
    const panel = page.locator("section.panel", { has: page.getByRole("heading", { name: "Updates" }) });
    await panel.getByText("Installed version").waitFor();
    const status = await page.evaluate(() => window.__NORVO__.invoke("update_status", {}));
    assert.equal(status.enabled, false);
    assert.equal((await panel.locator(".form-row b").textContent()).trim(), status.currentVersion);
    await panel.getByText(status.disabledReason, { exact: true }).waitFor();
    if (status.lastCheck === null) await panel.getByText("never", { exact: true }).waitFor();
    assert.equal(await panel.getByRole("button").count(), 0);
    assert.equal(await panel.getByRole("checkbox").count(), 0);
    assert.equal(await page.locator(".update-banner").count(), 0);
    await shot(page, "settings-updates");
  },
};
