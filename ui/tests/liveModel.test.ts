import { describe, expect, it } from "vitest";
import type { EppmForm, JavaForm, RemoteProject } from "../src/pages/p6-connection/liveModel";
import {
  clockOf,
  eppmCanSubmit,
  eppmChip,
  eppmConnectArgs,
  eppmFormFromSettings,
  javaCanSubmit,
  javaChip,
  javaConfig,
  javaFormFromSettings,
  loadedMark,
  loadedStamp,
  searchPlaceholder,
  setupView,
  visibleProjects,
} from "../src/pages/p6-connection/liveModel";

const basic: EppmForm = { url: "https://p6.example.com/p6ws/restapi", database: "", username: "planner", auth: "basic" };
const javaForm: JavaForm = { home: "/opt/p6api", java: "", database: " ", username: "planner", rmiUrl: "" };

describe("the EPPM form", () => {
  it("starts from the saved connection settings, and from nothing when they are missing or odd", () => {
    expect(eppmFormFromSettings({ p6: { eppm: { url: "https://a/p6ws/restapi", database: "PMDB", username: "u", auth: "token" } } })).toEqual({
      url: "https://a/p6ws/restapi", database: "PMDB", username: "u", auth: "token",
    });
    const empty = { url: "", database: "", username: "", auth: "basic" };
    expect(eppmFormFromSettings(null)).toEqual(empty);
    expect(eppmFormFromSettings({ p6: "x" })).toEqual(empty);
    expect(eppmFormFromSettings({ p6: { eppm: { url: 5, database: null, auth: "oauth" } } })).toEqual(empty);
  });

  it.each([
    ["everything filled", basic, "pw", true],
    ["a blank address", { ...basic, url: "  " }, "pw", false],
    ["no password", basic, "", false],
    ["a blank user name", { ...basic, username: " " }, "pw", false],
    ["a token without a user name", { ...basic, auth: "token" as const, username: "" }, "tok", true],
    ["a password of blanks counts", basic, "  ", true],
  ])("submits only when the fields allow it: %s", (_, form, secret, allowed) => {
    expect(eppmCanSubmit(form, secret)).toBe(allowed);
  });

  it("sends blank optional fields as null and no user name with a token", () => {
    expect(eppmConnectArgs(basic, "pw")).toEqual({
      config: { url: basic.url, database: null, username: "planner", auth: "basic" },
      secret: "pw",
    });
    expect(eppmConnectArgs({ ...basic, database: "PMDB", auth: "token" }, "tok").config).toEqual({
      url: basic.url, database: "PMDB", username: null, auth: "token",
    });
  });

  it("names the signed-in session in its chip", () => {
    expect(eppmChip({ connected: true, username: "planner", database: "PMDB" })).toBe("planner · PMDB");
    expect(eppmChip({ connected: true, username: null, database: null })).toBe("default database");
    expect(eppmChip({ connected: true, username: "planner", database: null })).toBe("planner · default database");
    expect(clockOf("2026-03-05 09:07:33")).toBe("09:07");
  });
});

describe("the Integration API form", () => {
  it("starts from the saved setup and sends every blank value but the folder as null", () => {
    expect(javaFormFromSettings({ p6: { javaApi: { home: "/opt/p6api", java: null, username: "planner", rmiUrl: "rmi://h:9099/PrimaveraAPI" } } })).toEqual({
      home: "/opt/p6api", java: "", database: "", username: "planner", rmiUrl: "rmi://h:9099/PrimaveraAPI",
    });
    expect(javaConfig(javaForm)).toEqual({ home: "/opt/p6api", java: null, database: null, username: "planner", rmiUrl: null });
    expect(javaConfig({ ...javaForm, home: "" }).home).toBe("");
  });

  it("submits only with a folder, a user name and a password", () => {
    expect(javaCanSubmit(javaForm, "s3cret")).toBe(true);
    expect(javaCanSubmit({ ...javaForm, home: " " }, "s3cret")).toBe(false);
    expect(javaCanSubmit({ ...javaForm, username: "" }, "s3cret")).toBe(false);
    expect(javaCanSubmit(javaForm, "")).toBe(false);
    expect(javaChip({ connected: true, username: "planner", database: "PMDB" })).toBe("planner · database PMDB");
  });

  it("shows the setup check as a verdict, its problems and the Java line", () => {
    const report = { ok: false, javaPath: "/usr/bin/java", javaVersion: null, libDir: "/opt/p6api/lib", jarCount: 0, intgclient: false, problems: ["Folder not found: /opt/p6api"] };
    expect(setupView(report)).toEqual({
      good: false,
      heading: "Setup needs attention:",
      problems: ["• Folder not found: /opt/p6api"],
      javaLine: "Java: not found (/usr/bin/java) · 0 jar(s) in /opt/p6api/lib",
    });
    const good = setupView({ ...report, ok: true, javaVersion: 'openjdk version "17.0.15"', jarCount: 3, intgclient: true, problems: [] });
    expect(good.heading).toBe("Setup looks good.");
    expect(good.javaLine).toBe('Java: openjdk version "17.0.15" (/usr/bin/java) · 3 jar(s) in /opt/p6api/lib · intgclient.jar found');
  });
});

describe("the project list of a signed-in server", () => {
  const project = (i: number, extra: Partial<RemoteProject> = {}): RemoteProject => ({
    ObjectId: 1000 + i, Id: `P-${String(i).padStart(4, "0")}`, Name: `Plant ${i}`, ParentEPSName: i % 2 ? "North" : "South", ...extra,
  });

  it("sorts by Id as text, shows at most 300 rows and narrows by Id, name or EPS", () => {
    const many = Array.from({ length: 1000 }, (_, i) => project(999 - i));
    const all = visibleProjects(many, "");
    expect(all.rows).toHaveLength(300);
    expect(all.matching).toBe(1000);
    expect(all.rows[0].Id).toBe("P-0000");
    expect(searchPlaceholder(many.length)).toBe("Search 1000 projects by ID, name or EPS");

    expect(visibleProjects(many, "  PLANT 12  ").rows.map((p) => p.Id)).toEqual([
      "P-0012", "P-0120", "P-0121", "P-0122", "P-0123", "P-0124", "P-0125", "P-0126", "P-0127", "P-0128", "P-0129",
    ]);
    expect(visibleProjects(many, "north").matching).toBe(500);
    expect(visibleProjects(many, "p-0007 plant 7").rows.map((p) => p.Id)).toEqual(["P-0007"]);
    expect(visibleProjects(many, "nothing like it").rows).toEqual([]);
  });

  it("byte order puts capitals first, and missing names and EPS do not match the word null", () => {
    const list = [project(1, { Id: "b" }), project(2, { Id: "B" }), project(3, { Id: "a", Name: null, ParentEPSName: undefined })];
    expect(visibleProjects(list, "").rows.map((p) => p.Id)).toEqual(["B", "a", "b"]);
    expect(visibleProjects(list, "null").rows).toEqual([]);
  });

  it("marks loaded projects by their object id with the month, day and time of the load", () => {
    const list = { projects: [project(1), project(2)], loaded: { "1001": { datasetId: 7, loadedAt: "2026-03-05 10:11:12" } } };
    expect(loadedMark(list, list.projects[0])).toEqual({ datasetId: 7, loadedAt: "2026-03-05 10:11:12" });
    expect(loadedMark(list, list.projects[1])).toBeNull();
    expect(loadedStamp("2026-03-05 10:11:12")).toBe("03-05 10:11");
  });
});
