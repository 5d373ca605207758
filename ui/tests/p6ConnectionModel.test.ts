import { describe, expect, it } from "vitest";
import type { ConnectionStatus } from "../src/pages/p6-connection/p6ConnectionModel";
import {
  contextRows,
  initiallyTicked,
  installationRows,
  kpis,
  methodTone,
  noInstallationsText,
  projectLabel,
  splitMethod,
  withTick,
} from "../src/pages/p6-connection/p6ConnectionModel";

const launch = {
  callingApp: null,
  module: null,
  selectedBaselineId: null,
  databaseName: null,
  aliasName: null,
  user: null,
  language: null,
  country: null,
  runDir: null,
  tempDir: null,
};

const standalone: ConnectionStatus = {
  state: "standalone",
  launch,
  currentProjects: { ids: [], codes: [], selected: null },
  p6Versions: [],
  databaseAlias: null,
  databaseType: null,
  databaseName: null,
  currentUser: null,
  integrationMethod: "XER / XML file import",
  lastSuccessfulSync: null,
  methods: [],
  installations: [],
  diagnostics: [],
  standaloneDbPath: null,
};

describe("P6 connection page", () => {
  it("reads a start without P6 as standalone, every parameter not supplied", () => {
    const cards = kpis(standalone, false, 0);
    expect(cards.map((c) => c.value)).toEqual(["Standalone", "—", "—", "—", "XER / XML file import", "—"]);
    expect(cards[0].sub).toBe("Not launched from the P6 Tools menu");
    expect(cards[0].tone).toBeUndefined();
    expect(cards[1].sub).toBe("Detection runs in the desktop app on Windows");
    expect(cards[4].sub).toBe("Read-only");
    expect(cards[5].sub).toBe("0 datasets in workspace");
    expect(contextRows(standalone).every(([, v]) => v === null)).toBe(true);
    expect(noInstallationsText(false)).toBe(
      "No P6 Professional settings folders found on this machine (registration runs in the Windows desktop app).",
    );
    expect(noInstallationsText(true)).toBe("No P6 Professional settings folders found on this machine.");
  });

  it("shows what P6 passed", () => {
    const s: ConnectionStatus = {
      ...standalone,
      state: "launched-from-p6",
      launch: { ...launch, callingApp: "PM", language: "ENU", country: "US", user: "admin" },
      currentProjects: { ids: ["1", "2"], codes: ["A"], selected: "1" },
      p6Versions: ["23.12", "22.12"],
      databaseAlias: "PMDB",
      databaseType: "standalone-sqlite",
      integrationMethod: "P6 Standalone database (live, read-only)",
      lastSuccessfulSync: "2024-05-01 14:03:22",
    };
    const cards = kpis(s, true, 3);
    expect(cards[0]).toEqual({ label: "Connection", value: "P6 context", sub: "Calling app PM", tone: "ok" });
    expect(cards[1].value).toBe("23.12, 22.12");
    expect(cards[2].sub).toBe("standalone-sqlite");
    expect(cards[4]).toMatchObject({ value: "P6 Standalone database", sub: "(live, read-only)" });
    expect(cards[5].value).toBe("2024-05-01 14:03");
    const rows = Object.fromEntries(contextRows(s));
    expect(rows["$PROJECT_IDS"]).toBe("1, 2");
    expect(rows["$LANGUAGE / $COUNTRY"]).toBe("ENU / US");
    expect(splitMethod("A (b) c")).toEqual(["A", "(b) c"]);
  });

  it("lists installations, tones and the standalone projects", () => {
    const rows = installationRows([
      {
        version: "23.12",
        configFile: "/p/Primavera.Config.xml",
        configExists: false,
        sections: [],
        norvoEntries: [],
        aliases: [],
        problems: ["a", "b"],
      },
      {
        version: "22.12",
        configFile: "/q/Primavera.Config.xml",
        configExists: true,
        sections: ["P6Professional", "P6EPPM"],
        norvoEntries: ["P6Professional/Norvo_Simulation_Suite"],
        aliases: [{ alias: "PMDB", kind: "standalone-sqlite" }],
        problems: [],
      },
    ]);
    expect(rows[0]).toMatchObject({ configFile: "missing", configTitle: "/p/Primavera.Config.xml", sections: "—", problems: "a; b" });
    expect(rows[1]).toMatchObject({ sections: "P6Professional, P6EPPM", norvoEntries: 1, aliases: "PMDB (standalone-sqlite)" });
    expect(["available", "connected", "beta", "not-detected", "evaluated", "planned", "not-supported"].map(methodTone)).toEqual([
      "ok",
      "ok",
      "accent",
      "muted",
      "muted",
      "warn",
      "bad",
    ]);
    const projects = [
      { id: 1, shortName: "A", name: "Alpha" },
      { id: 2, shortName: "B", name: null },
    ];
    expect([...initiallyTicked(projects, ["2", "9"])]).toEqual([2]);
    expect(projectLabel(projects[0])).toBe("A Alpha  id 1");
    const ticked = new Set([2]);
    expect([...withTick(ticked, 1, true)].sort()).toEqual([1, 2]);
    expect([...withTick(ticked, 2, false)]).toEqual([]);
    expect([...withTick(ticked, 2, true)]).toEqual([2]);
    expect([...ticked]).toEqual([2]);
  });
});
