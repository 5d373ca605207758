// The P6 connection page's remote sources against the real program: the EPPM panel against a small
// fake EPPM server started here on 127.0.0.1, and the Integration API panel against the stand-in P6
// Integration API library that the build makes (build/p6-standin), on the real Java runtime.
import assert from "node:assert/strict";
import { existsSync, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { REPO_DIR } from "./harness.mjs";
import { invoke } from "./steps.mjs";

const USER = "planner";
const PASSWORD = "hunter2-secret";
/** The user name and password the fake EPPM server signs in. */
export const EPPM_SIGN_IN = { user: USER, password: PASSWORD };
const COOKIE = "JSESSIONID=e2e-session";

// The answers of a small P6 project (object id 77, two activities linked finish-to-start) and one
// other project, as EPPM's REST interface gives them.
const ROWS = {
  wbs: [{ ObjectId: 900, ProjectObjectId: 77, Code: "W", Name: "Work" }],
  activity: [
    { ObjectId: 1, Id: "A1", Name: "First", ProjectObjectId: 77, WBSObjectId: 900, CalendarObjectId: 5, Type: "Task Dependent",
      Status: "Not Started", PlannedDuration: 16, RemainingDuration: 16, PlannedStartDate: "2024-03-04T08:00:00", PlannedFinishDate: "2024-03-05T16:00:00" },
    { ObjectId: 2, Id: "A2", Name: "Second", ProjectObjectId: 77, WBSObjectId: 900, CalendarObjectId: 5, Type: "Task Dependent",
      Status: "Not Started", PlannedDuration: 8, RemainingDuration: 8, PlannedStartDate: "2024-03-06T08:00:00", PlannedFinishDate: "2024-03-06T16:00:00" },
  ],
  relationship: [{ ObjectId: 10, PredecessorActivityObjectId: 1, SuccessorActivityObjectId: 2, Type: "Finish to Start", Lag: 0 }],
  calendar: [{ ObjectId: 5, Name: "Standard", Type: "Global", HoursPerDay: 8, IsDefault: true }],
};
const PROJECTS = [
  { ObjectId: 78, Id: "P-78", Name: "Other works", ParentEPSName: "North", Status: "Active", DataDate: "2024-02-01T08:00:00" },
  { ObjectId: 77, Id: "P-77", Name: "Plant", ParentEPSName: "South", Status: "Active", DataDate: "2024-03-04T08:00:00" },
];
const PROJECT_77 = { ObjectId: 77, Id: "P-77", Name: "Plant", DataDate: "2024-03-04T08:00:00", PlannedStartDate: "2024-03-04T08:00:00", ActivityDefaultCalendarObjectId: 5 };

/**
 * A fake EPPM server: signs in planner with the password above, then wants its cookie on every read.
 * `project` gives project 77 another ID and name.
 */
export function startFakeEppm(project = {}) {
  const seen = [];
  const projects = PROJECTS.map((p) => (p.ObjectId === 77 ? { ...p, ...project } : p));
  const project77 = { ...PROJECT_77, ...project };
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const entry = { method: req.method, path: url.pathname, filter: url.searchParams.get("Filter"), headers: req.headers };
    seen.push(entry);
    const send = (status, body, headers = {}) => {
      res.writeHead(status, { "Content-Type": "application/json", ...headers });
      res.end(body);
    };
    const entity = url.pathname.replace(/^\/p6ws\/restapi\//, "");
    if (entity === "login") {
      const expected = `Basic ${Buffer.from(`${USER}:${PASSWORD}`).toString("base64")}`;
      if (req.headers.authorization !== expected) return send(401, JSON.stringify({ message: "Invalid user name or password" }));
      return send(200, "", { "Set-Cookie": `${COOKIE}; Path=/` });
    }
    if (entity === "logout") return send(200, "");
    if (!(req.headers.cookie ?? "").includes(COOKIE)) return send(401, JSON.stringify({ message: "not signed in" }));
    if (entity === "project") {
      if (entry.filter === "ObjectId :lt: 0") return send(200, "[]");
      if (entry.filter === "ObjectId :eq: 77") return send(200, JSON.stringify(project77));
      return send(200, JSON.stringify(projects));
    }
    return send(200, JSON.stringify(ROWS[entity] ?? []));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/p6ws/restapi`, seen, stop: () => new Promise((r) => server.close(r)) });
    });
  });
}

/** The Java runtime on PATH, resolved to its real file, or null. */
function findJava() {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    if (!path.isAbsolute(dir)) continue;
    const candidate = path.join(dir, "java");
    try {
      if (statSync(candidate).isFile()) return realpathSync(candidate);
    } catch {
      // not here
    }
  }
  return null;
}

const STANDIN_HOME = path.join(REPO_DIR, "build", "p6-standin");

const panelOf = (page, title) => page.locator("section.panel", { has: page.getByRole("heading", { name: title, exact: true }) });
const notice = (page) => page.locator(".notice-bar .notice-text");

async function dismissNotice(page) {
  await page.locator(".notice-bar button").click();
  await notice(page).waitFor({ state: "detached" });
}

export const liveScenarios = {
  async "EPPM panel against a fake server: a refused sign-in, sign in, list, search, open, refresh and sign out"(page, { open, shot, skip, program }) {
    if (!program) return skip("the preview's stand-in bridge has no EPPM client");
    const fake = await startFakeEppm();
    try {
      await open(page, "#/p6-connection");
      await invoke(page, "eppm_disconnect");
      await page.reload();
      const eppm = panelOf(page, "P6 EPPM REST API");
      await eppm.getByLabel("Server address", { exact: true }).waitFor();
      await eppm.getByLabel("Server address", { exact: true }).fill(fake.url);
      await eppm.getByLabel("Database (optional)", { exact: true }).fill("PMDB");
      await eppm.getByLabel("P6 user name", { exact: true }).fill(USER);
      const submit = eppm.getByRole("button", { name: "Sign in and list projects" });
      assert.equal(await submit.isDisabled(), true);

      // A wrong password: the server's refusal in red, the field emptied, still signed out.
      await eppm.getByLabel("Password", { exact: true }).fill("wrong");
      await submit.click();
      await eppm.getByText(/^Sign-in: P6 refused the sign-in or the session has expired \(HTTP 401\/403\)/).waitFor({ timeout: 20000 });
      assert.equal(await eppm.getByLabel("Password", { exact: true }).inputValue(), "");
      assert.deepEqual(await invoke(page, "eppm_status"), { connected: false });

      await eppm.getByLabel("Password", { exact: true }).fill(PASSWORD);
      await submit.click();
      await eppm.getByText(`${USER} · PMDB`).waitFor({ timeout: 20000 });
      await eppm.getByText(new RegExp(`${fake.url.replace(/[.]/g, "\\.")} · signed in \\d\\d:\\d\\d`)).waitFor();
      const rows = eppm.locator("tbody tr");
      await rows.first().waitFor();
      assert.deepEqual(await rows.locator("td:first-child").allTextContents(), ["P-77", "P-78"]);
      assert.equal(await rows.nth(1).locator("td").nth(4).textContent(), "2024-02-01");

      const search = eppm.getByPlaceholder("Search 2 projects by ID, name or EPS");
      await search.fill("north");
      await rows.filter({ hasText: "P-77" }).waitFor({ state: "detached" });
      await search.fill("no such project");
      await eppm.getByText("No projects match.").waitFor();
      await search.fill("");

      // Open: a new dataset, selected; the list then marks the project as loaded.
      await rows.filter({ hasText: "P-77" }).getByRole("button", { name: "Open" }).click();
      await notice(page).filter({ hasText: /^Loaded 2 activities from P6 EPPM in \d+ ms \(read-only\)\.$/ }).waitFor({ timeout: 20000 });
      await dismissNotice(page);
      const loadedRow = rows.filter({ hasText: "P-77" });
      await loadedRow.getByRole("button", { name: "Refresh & open" }).waitFor();
      const datasets = await invoke(page, "list_datasets");
      const live = datasets.find((d) => d.sourceKey === `eppm:${fake.url}|pmdb|77`);
      assert.ok(live, "the EPPM dataset is stored under its source key");
      assert.equal(live.name, "EPPM · P-77");
      assert.match(await loadedRow.locator(".loaded-mark").getAttribute("title"), new RegExp(`^Loaded ${live.importedAt}$`));
      await page.locator(".project-button", { hasText: "P-77" }).waitFor();

      // The top bar's Refresh reads it again from its source; so does Refresh & open.
      await page.locator(".topbar").getByRole("button", { name: "Refresh" }).click();
      await notice(page).filter({ hasText: /^Refreshed 2 activities in \d+ ms \(read-only\)\.$/ }).waitFor({ timeout: 20000 });
      await dismissNotice(page);
      await loadedRow.getByRole("button", { name: "Refresh & open" }).click();
      await notice(page).filter({ hasText: /^Refreshed 2 activities from P6 EPPM in \d+ ms \(read-only\)\.$/ }).waitFor({ timeout: 20000 });
      assert.equal((await invoke(page, "list_datasets")).filter((d) => d.sourceKey?.startsWith(`eppm:${fake.url}|`)).length, 1);

      // What the server saw: credentials only on the sign-in, the cookie on every read.
      const logins = fake.seen.filter((r) => r.path.endsWith("/login"));
      assert.equal(logins.length, 2);
      assert.match(logins[1].headers.authorization, /^Basic /);
      const reads = fake.seen.filter((r) => !r.path.endsWith("/login"));
      assert.ok(reads.length > 5);
      for (const r of reads) {
        assert.equal(r.headers.authorization, undefined, `${r.path} carried credentials`);
        assert.match(r.headers.cookie ?? "", /JSESSIONID=e2e-session/);
      }
      const settings = await invoke(page, "settings_get");
      assert.equal(settings.p6.eppm.url, fake.url);
      assert.equal(JSON.stringify(settings).includes(PASSWORD), false);
      await shot(page, "p6-connection-eppm");

      await eppm.getByRole("button", { name: "Sign out" }).click();
      await submit.waitFor();
      assert.equal(fake.seen.filter((r) => r.path.endsWith("/logout")).length, 1);
      assert.equal(await eppm.getByLabel("Password", { exact: true }).inputValue(), "");
      assert.deepEqual(await invoke(page, "eppm_status"), { connected: false });
    } finally {
      await invoke(page, "eppm_disconnect").catch(() => {});
      await fake.stop();
    }
  },

  async "Integration API panel with the stand-in library: set-up check, a refused sign-in with its check, sign in, open and sign out"(
    page,
    { open, shot, skip, program },
  ) {
    if (!program) return skip("the preview's stand-in bridge has no Integration API bridge");
    if (!existsSync(path.join(STANDIN_HOME, "lib", "intgclient.jar")))
      return skip(`the stand-in P6 Integration API library was not built (${STANDIN_HOME}: the build found no JDK)`);
    const java = findJava();
    if (!java) return skip("no Java runtime on PATH");
    try {
      await open(page, "#/p6-connection");
      await invoke(page, "java_disconnect");
      await page.reload();
      const api = panelOf(page, "P6 Integration API (Java)");
      await api.getByLabel("P6 Integration API install folder", { exact: true }).waitFor();
      await api.getByLabel("P6 Integration API install folder", { exact: true }).fill(STANDIN_HOME);
      await api.getByText("Advanced: database ID, remote mode, Java path").click();
      await api.getByLabel("Java executable (optional)", { exact: true }).fill(java);

      await api.getByRole("button", { name: "Check setup" }).click();
      await api.getByText("Setup looks good.").waitFor({ timeout: 40000 });
      const javaLine = await api.locator(".setup-box div").last().textContent();
      assert.match(javaLine, new RegExp(`^Java: .*version.* \\(${java.replace(/[.]/g, "\\.")}\\) · 1 jar\\(s\\) in .*p6-standin/lib · intgclient\\.jar found$`));

      // A wrong password: the bridge's refusal and, with it, the set-up check run by itself.
      await api.getByLabel("P6 user name", { exact: true }).fill("planner");
      await api.getByLabel("Password", { exact: true }).fill("wrong");
      await api.getByLabel("Database ID (optional)", { exact: true }).fill("PMDB");
      const submit = api.getByRole("button", { name: "Sign in and list projects" });
      await submit.click();
      await api.getByText("P6 sign-in failed: ServerException: invalid user name or password").waitFor({ timeout: 60000 });
      await api.getByText("Setup looks good.").waitFor({ timeout: 40000 });
      assert.equal(await api.getByLabel("Password", { exact: true }).inputValue(), "");

      await api.getByLabel("Password", { exact: true }).fill("s3cret");
      await submit.click();
      await api.getByText("planner · database PMDB").waitFor({ timeout: 60000 });
      await api.getByText(/^Signed in \d\d:\d\d$/).waitFor();
      const rows = api.locator("tbody tr");
      await rows.first().waitFor();
      assert.deepEqual(await rows.locator("td:first-child").allTextContents(), ["BIG", "PLANT"]);
      assert.equal(await rows.filter({ hasText: "PLANT" }).locator("td").nth(2).textContent(), "Sites");

      await rows.filter({ hasText: "PLANT" }).getByRole("button", { name: "Open" }).click();
      await notice(page)
        .filter({ hasText: /^Loaded 3 activities from the P6 Integration API in \d+ ms \(read-only\)\.$/ })
        .waitFor({ timeout: 60000 });
      await rows.filter({ hasText: "PLANT" }).getByRole("button", { name: "Refresh & open" }).waitFor({ timeout: 20000 });
      const live = (await invoke(page, "list_datasets")).find((d) => d.sourceKey === "javaapi:pmdb|10");
      assert.ok(live, "the Integration API dataset is stored under its source key");
      assert.equal(live.name, "P6 API · PLANT");
      const settings = await invoke(page, "settings_get");
      assert.equal(settings.p6.javaApi.home, STANDIN_HOME);
      assert.equal(JSON.stringify(settings).includes("s3cret"), false);
      await shot(page, "p6-connection-java");

      await api.getByRole("button", { name: "Sign out" }).click();
      await submit.waitFor({ timeout: 20000 });
      assert.deepEqual(await invoke(page, "java_status"), { connected: false });
    } finally {
      await invoke(page, "java_disconnect").catch(() => {});
    }
  },
};
