// A small stand-in for the program's page bridge, injected into the page before it starts. Its state
// lives in the page's local storage (under keys of its own) so that it survives a reload.
export function installMockBridge() {
  const KEY = "mock.bridge.state";
  const load = () => {
    try {
      return JSON.parse(localStorage.getItem(KEY)) ?? { datasets: [], settings: {}, nextId: 1 };
    } catch {
      return { datasets: [], settings: {}, nextId: 1 };
    }
  };
  const save = (s) => localStorage.setItem(KEY, JSON.stringify(s));
  const launch = {
    launchedFromP6: false, module: null, projectIds: [], projectCodes: [], selectedProjectId: null,
    selectedBaselineId: null, databaseName: null, aliasName: null, user: null, language: null, country: null,
    callingApp: null, runDir: null, tempDir: null, openFile: null, unresolvedTokens: [], unknownArgs: [],
    discardedSecretParameter: false,
  };
  const digest = async (bytes) =>
    [...new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))].map((b) => b.toString(16).padStart(2, "0")).join("");

  // Reads just enough of an XER file: the PROJECT rows and the TASK and TASKPRED counts.
  const readXer = (text) => {
    let table = "";
    let fields = [];
    const counts = {};
    const projects = [];
    for (const line of text.split(/\r?\n/)) {
      const cells = line.split("\t");
      if (cells[0] === "%T") table = cells[1];
      else if (cells[0] === "%F") fields = cells.slice(1);
      else if (cells[0] === "%R") {
        counts[table] = (counts[table] ?? 0) + 1;
        if (table === "PROJECT") {
          const row = Object.fromEntries(fields.map((f, i) => [f, cells[i + 1]]));
          projects.push({ projectId: Number(row.proj_id), shortName: row.proj_short_name, name: row.proj_short_name });
        }
      }
    }
    return { projects, activities: counts.TASK ?? 0, relationships: counts.TASKPRED ?? 0 };
  };

  const commands = {
    list_datasets: (s) => [...s.datasets].reverse(),
    launch_context: () => launch,
    settings_get: (s) => s.settings,
    settings_set: (s, a) => {
      s.settings = { ...s.settings, ...a.settings };
      save(s);
      return s.settings;
    },
    scenario_list: () => [],
    app_info: () => ({ version: "0.2.0", engineVersion: "norvo-cpm 0.1.0", dataDir: "/tmp/mock" }),
    p6_live_tree: () => ({
      source: { path: null, exists: false, reason: "No P6 Professional Standalone (SQLite) database found in PrmBootStrapV2.xml. Set the database path on the Primavera P6 Connection page." },
      nodes: [],
    }),
    delete_dataset: (s, a) => {
      s.datasets = s.datasets.filter((d) => d.id !== a.datasetId);
      save(s);
      return { deleted: a.datasetId };
    },
  };

  window.__NORVO__ = {
    version: "0.2.0",
    mode: "browser",
    dialogs: false,
    async invoke(command, args = {}) {
      const s = load();
      if (command === "norvo_call") {
        const handler = commands[args.cmd];
        if (!handler) throw `unknown command '${args.cmd}'`;
        return handler(s, args.args ?? {});
      }
      if (command === "import_upload") {
        const bytes = Uint8Array.from(atob(args.data), (c) => c.charCodeAt(0));
        const sha256 = await digest(bytes);
        const same = s.datasets.find((d) => d.sha256 === sha256);
        if (same) return { datasetId: same.id, duplicate: true };
        const started = performance.now();
        const xer = readXer(new TextDecoder().decode(bytes));
        const id = s.nextId++;
        s.datasets.push({
          id, kind: "original", name: args.name.replace(/\.[^.]*$/, ""), sourceKind: "xer", fileName: args.name, sha256,
          importedAt: "2026-03-05 10:11:12", p6Version: null, parentDatasetId: null, payloadBytes: bytes.length, sourceKey: null,
          projects: xer.projects.map((p) => ({ ...p, activityCount: xer.activities, dataDate: null })),
        });
        save(s);
        return {
          datasetId: id, duplicate: false, parseMs: performance.now() - started,
          projects: xer.projects.map((p) => ({ id: p.projectId, shortName: p.shortName, name: p.name })),
          activities: xer.activities, relationships: xer.relationships, warnings: [],
        };
      }
      if (command === "update_status") {
        return { currentVersion: "0.2.0", enabled: false, disabledReason: "This build has no updater.", autoCheck: true, lastCheck: null };
      }
      throw `unknown page command '${command}'`;
    },
    listen() {
      return () => {};
    },
  };
}
