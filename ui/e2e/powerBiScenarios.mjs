// The Power BI control of the page headers against the real program: publish the selected project's
// data, see it among the published projects, remove it again.
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR } from "./harness.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

const invoke = (page, cmd, args = {}) => page.evaluate(([c, a]) => window.__NORVO__.invoke("norvo_call", { cmd: c, args: a }), [cmd, args]);

async function notice(page, pattern) {
  await page.locator(".notice-bar .notice-text", { hasText: pattern }).waitFor({ timeout: 30000 });
  await page.locator(".notice-bar button").click();
}

async function openMenu(page) {
  await page.getByRole("button", { name: "More Power BI options" }).click();
  return page.getByTestId("powerbi-published");
}

export const powerBiScenarios = {
  async "publishes the selected project for Power BI and removes it again"(page, { open, shot, skip, program }) {
    if (!program) return skip("publishing needs the program");
    if (!existsSync(TAKT)) return skip(`the P6 fixtures are not here (${FIXTURES_DIR})`);
    await open(page, "#/schedule-explorer");
    await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
    for (const d of await invoke(page, "list_datasets")) await invoke(page, "delete_dataset", { datasetId: d.id });
    await page.reload();
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Import XER / XML" }).click()]);
    await chooser.setFiles(TAKT);
    await page.locator(".notice-bar .notice-text").waitFor({ timeout: 20000 });
    await page.locator(".notice-bar button").click();
    await page.locator(".project-button", { hasText: "TAKT" }).waitFor();

    await (await openMenu(page)).filter({ hasText: "This project's data is not published yet." }).waitFor();
    await page.getByRole("menuitem", { name: "Publish this project's data" }).click();
    await notice(page, /^Published for Power BI: [\d,]+ rows in 32 tables/);

    await (await openMenu(page)).filter({ hasText: "This project's data is published for Power BI." }).waitFor();
    await shot(page, "powerbi-published");
    await page.getByRole("menuitem", { name: "Remove this project's Power BI data" }).click();
    await notice(page, "Removed this project's Power BI data. 0 projects stay published.");
    await (await openMenu(page)).filter({ hasText: "not published yet" }).waitFor();
  },
};
