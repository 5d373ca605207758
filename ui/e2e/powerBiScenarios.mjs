// The Power BI control of the page headers against the real program: publish the selected project's
// data, see it among the published projects, remove it again.
import { existsSync } from "node:fs";
import path from "node:path";
import { FIXTURES_DIR, NO_FIXTURES } from "./harness.mjs";
import { deleteDatasets, importFile, notice } from "./steps.mjs";

const TAKT = path.join(FIXTURES_DIR, "takt.xer");

async function openMenu(page) {
  await page.getByRole("button", { name: "More Power BI options" }).click();
  return page.getByTestId("powerbi-published");
}

export const powerBiScenarios = {
  async "publishes the selected project for Power BI and removes it again"(page, { open, shot, skip, program }) {
    if (!program) return skip("publishing needs the program");
    if (!existsSync(TAKT)) return skip(NO_FIXTURES);
    await open(page, "#/schedule-explorer");
    await page.getByRole("button", { name: "Import XER / XML" }).waitFor();
    await deleteDatasets(page);
    await page.reload();
    await importFile(page, TAKT, "TAKT");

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
