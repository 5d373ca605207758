// Small steps the browser scenarios share: the notice bar, importing through the top bar, downloads,
// the page's commands as sent and as a script calls them, waiting for a page or a job, and files of
// the scenarios' own.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { workFolder } from "./harness.mjs";

/** Waits for the notice (one with this text when given), dismisses it and answers its text. */
export async function notice(page, hasText) {
  const text = page.locator(".notice-bar .notice-text", hasText === undefined ? {} : { hasText });
  await text.waitFor({ timeout: 30000 });
  const t = (await text.textContent()).trim();
  await page.locator(".notice-bar button").click();
  return t;
}

/**
 * Imports a file through the top bar and dismisses its notice; with `shortName`, waits until that
 * project is the selection. Answers the notice's text.
 */
export async function importFile(page, file, shortName) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Import XER / XML" }).click()]);
  await chooser.setFiles(file);
  const text = await notice(page);
  if (shortName !== undefined) await page.locator(".project-button", { hasText: shortName }).waitFor();
  return text;
}

/** Runs `click` and answers the file it downloads: its suggested name and its text. */
export async function download(page, click) {
  const [file] = await Promise.all([page.waitForEvent("download"), click()]);
  return { name: file.suggestedFilename(), text: readFileSync(await file.path(), "utf8") };
}

/** The arguments of every command of one name the page sends from now on. */
export function sent(page, name) {
  const seen = [];
  page.on("request", (r) => {
    if (!r.url().includes("/ipc/")) return;
    const body = r.postData() ?? "";
    if (!body.includes(`"cmd":"${name}"`) && !r.url().endsWith(`/ipc/${name}`)) return;
    const parsed = JSON.parse(body || "{}");
    seen.push(parsed.args ?? parsed);
  });
  return seen;
}

/** Runs `click` and answers the arguments of the command of this name it sends and the service's reply, which must be a success. */
export async function commandReply(page, name, click) {
  const isCall = (r) => r.url().includes("/ipc/") && (r.request().postData() ?? "").includes(`"${name}"`);
  const [response] = await Promise.all([page.waitForResponse(isCall, { timeout: 120000 }), click()]);
  const body = JSON.parse(response.request().postData());
  const reply = await response.json();
  assert.ok(reply.ok, `${name} failed: ${reply.error}`);
  return { args: body.args ?? body, reply: reply.data };
}

/** One command of the service, called from the page through its bridge. */
export const invoke = (page, cmd, args = {}) => page.evaluate(([c, a]) => window.__NORVO__.invoke("norvo_call", { cmd: c, args: a }), [cmd, args]);

/**
 * Waits until the page shows its header and nothing says it is loading (for `loading` ms at the most),
 * then `pause` ms more.
 */
export async function settled(page, { loading = 60000, pause = 300 } = {}) {
  await page.locator(".page-header h1").first().waitFor({ timeout: 30000 });
  await page.waitForFunction(() => !document.querySelector("main.page .loading"), null, { timeout: loading });
  await page.waitForTimeout(pause);
}

/** Waits for a Monte Carlo job to end; answers its state. */
export async function jobEnd(page, jobId) {
  for (;;) {
    const s = await invoke(page, "mc_status", { jobId });
    if (s.state !== "running" && s.state !== "queued") return s.state;
    await page.waitForTimeout(100);
  }
}

/** Deletes every dataset of the store. */
export async function deleteDatasets(page) {
  for (const d of await invoke(page, "list_datasets")) await invoke(page, "delete_dataset", { datasetId: d.id });
}

const work = workFolder("steps");

/** Writes a file of the scenarios' own and answers its path. */
export function workFile(name, content) {
  const file = path.join(work, name);
  writeFileSync(file, content);
  return file;
}

/** A copy of `source` with `tail` appended, under a name of its own: importing it makes a new dataset. */
export function freshCopy(source, name, tail = "") {
  return workFile(name, Buffer.concat([readFileSync(source), Buffer.from(tail)]));
}
