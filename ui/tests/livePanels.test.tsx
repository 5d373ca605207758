// The EPPM and Integration API panels of the P6 connection page against a mock bridge: what they send,
// that secrets leave the fields, and how failures show.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { AppProvider } from "../src/app/AppProvider";
import { AppRoutes } from "../src/app/routes";
import { emptyLaunch, installBridge, removeBridge } from "./mockBridge";
import type { Handler } from "./mockBridge";

const status = {
  state: "standalone", launch: { ...emptyLaunch }, currentProjects: { ids: [], codes: [], selected: null }, p6Versions: [],
  databaseAlias: null, databaseType: null, databaseName: null, currentUser: null, integrationMethod: "XER / XML file import",
  lastSuccessfulSync: null, methods: [], installations: [], diagnostics: [], standaloneDbPath: null,
};
const signedIn = { connected: true, url: "http://127.0.0.1:9/p6ws/restapi", database: "PMDB", username: "planner", connectedAt: "2026-03-05 09:07:33" };
const projects = {
  projects: [
    { ObjectId: 78, Id: "P-78", Name: "Other", ParentEPSName: "North", Status: "Active", DataDate: "2026-01-05T08:00:00" },
    { ObjectId: 77, Id: "P-77", Name: "Plant", ParentEPSName: null },
  ],
  loaded: { "77": { datasetId: 3, loadedAt: "2026-03-05 10:11:12" } },
};

function renderPage(handlers: Record<string, Handler>) {
  const bridge = installBridge({ connection_status: () => status, ...handlers });
  render(
    <MemoryRouter initialEntries={["/p6-connection"]}>
      <AppProvider>
        <AppRoutes />
      </AppProvider>
    </MemoryRouter>,
  );
  return bridge;
}

const panel = async (title: string) => (await screen.findByText(title)).closest("section") as HTMLElement;
const field = (scope: HTMLElement, label: string) => within(scope).getByLabelText(label) as HTMLInputElement;

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the EPPM panel", () => {
  it("signs in with the saved settings, empties the password, lists and opens projects, and signs out", async () => {
    let connected = false;
    const bridge = renderPage({
      settings_get: () => ({ p6: { eppm: { url: "http://127.0.0.1:9/p6ws/restapi", database: "PMDB", username: "planner", auth: "basic" } } }),
      eppm_status: () => (connected ? signedIn : { connected: false }),
      eppm_connect: () => {
        connected = true;
        return signedIn;
      },
      eppm_projects: () => projects,
      eppm_open: (a) => ({ datasetId: 3, projectId: a.projectObjectId, refreshed: true, cached: false, activities: 2, loadMs: 12.5 }),
      eppm_disconnect: () => {
        connected = false;
        return { connected: false };
      },
    });
    const eppm = await panel("P6 EPPM REST API");
    await waitFor(() => expect(field(eppm, "Server address").value).toBe("http://127.0.0.1:9/p6ws/restapi"));
    const submit = within(eppm).getByRole("button", { name: "Sign in and list projects" }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    fireEvent.change(field(eppm, "Password"), { target: { value: "hunter2" } });
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);

    await within(eppm).findByText("planner · PMDB");
    within(eppm).getByText("http://127.0.0.1:9/p6ws/restapi · signed in 09:07");
    expect(bridge.calls.find((c) => c.cmd === "eppm_connect")?.args).toEqual({
      config: { url: "http://127.0.0.1:9/p6ws/restapi", database: "PMDB", username: "planner", auth: "basic" },
      secret: "hunter2",
    });
    const rows = await within(eppm).findAllByRole("row");
    expect(rows.slice(1).map((r) => r.querySelector("b")?.textContent)).toEqual(["P-77", "P-78"]);
    within(rows[1]).getByText("03-05 10:11");
    within(rows[2]).getByText("2026-01-05");
    expect(within(eppm).getByPlaceholderText("Search 2 projects by ID, name or EPS")).toBeTruthy();

    fireEvent.click(within(rows[1]).getByRole("button", { name: "Refresh & open" }));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "eppm_projects")).toHaveLength(2));
    expect(bridge.calls.find((c) => c.cmd === "eppm_open")?.args).toEqual({ projectObjectId: 77, refresh: true });

    fireEvent.click(within(eppm).getByRole("button", { name: "Sign out" }));
    const again = await within(eppm).findByRole("button", { name: "Sign in and list projects" });
    expect((again as HTMLButtonElement).disabled).toBe(true);
    expect(field(eppm, "Password").value).toBe("");
    // The secret went only to the sign-in.
    expect(bridge.calls.filter((c) => JSON.stringify(c.args).includes("hunter2")).map((c) => c.cmd)).toEqual(["eppm_connect"]);
  });

  it("shows a failed sign-in beside the button, empties the token field and asks only for the token", async () => {
    renderPage({
      eppm_status: () => ({ connected: false }),
      eppm_connect: () => {
        throw "Signing in to P6 EPPM: the server refused the user name or password (401)";
      },
    });
    const eppm = await panel("P6 EPPM REST API");
    fireEvent.change(field(eppm, "Server address"), { target: { value: "https://p6.example.com/p6ws/restapi" } });
    fireEvent.change(field(eppm, "Sign-in"), { target: { value: "token" } });
    expect(within(eppm).queryByLabelText("P6 user name")).toBeNull();
    fireEvent.change(field(eppm, "Access token"), { target: { value: "tok" } });
    fireEvent.click(within(eppm).getByRole("button", { name: "Sign in and list projects" }));
    await within(eppm).findByText("Signing in to P6 EPPM: the server refused the user name or password (401)");
    expect(field(eppm, "Access token").value).toBe("");
  });
});

describe("the Integration API panel", () => {
  it("shows a failed sign-in and the setup check together", async () => {
    const bridge = renderPage({
      java_status: () => ({ connected: false }),
      java_connect: () => {
        throw "P6 sign-in failed: ServerException: invalid user name or password";
      },
      java_detect: () => ({
        ok: false, javaPath: "/usr/bin/java", javaVersion: null, libDir: "/opt/p6api/lib", jarCount: 0, intgclient: false,
        problems: ["Java could not be started (/usr/bin/java)"],
      }),
    });
    const java = await panel("P6 Integration API (Java)");
    fireEvent.change(field(java, "P6 Integration API install folder"), { target: { value: "/opt/p6api" } });
    fireEvent.change(field(java, "P6 user name"), { target: { value: "planner" } });
    fireEvent.change(field(java, "Password"), { target: { value: "nope" } });
    fireEvent.change(field(java, "Database ID (optional)"), { target: { value: "PMDB" } });
    fireEvent.click(within(java).getByRole("button", { name: "Sign in and list projects" }));

    await within(java).findByText("P6 sign-in failed: ServerException: invalid user name or password");
    await within(java).findByText("Setup needs attention:");
    within(java).getByText("• Java could not be started (/usr/bin/java)");
    within(java).getByText("Java: not found (/usr/bin/java) · 0 jar(s) in /opt/p6api/lib");
    expect(field(java, "Password").value).toBe("");
    const config = { home: "/opt/p6api", java: null, database: "PMDB", username: "planner", rmiUrl: null };
    expect(bridge.calls.find((c) => c.cmd === "java_connect")?.args).toEqual({ config, password: "nope" });
    expect(bridge.calls.find((c) => c.cmd === "java_detect")?.args).toEqual({ config });
  });

  it("lists the projects of a bridge that is already signed in and opens one", async () => {
    const bridge = renderPage({
      java_status: () => ({ connected: true, database: "PMDB", username: "planner", connectedAt: "2026-03-05 14:02:00" }),
      java_projects: () => ({ projects: [{ ObjectId: 3000000000, Id: "BIG", Name: "Big" }], loaded: {} }),
      java_open: (a) => ({ datasetId: 4, projectId: a.projectObjectId, refreshed: false, cached: false, activities: 3, loadMs: 5 }),
    });
    const java = await panel("P6 Integration API (Java)");
    await within(java).findByText("planner · database PMDB");
    within(java).getByText("Signed in 14:02");
    fireEvent.click(await within(java).findByRole("button", { name: "Open" }));
    await waitFor(() => expect(bridge.calls.filter((c) => c.cmd === "java_projects")).toHaveLength(2));
    expect(bridge.calls.find((c) => c.cmd === "java_open")?.args).toEqual({ projectObjectId: 3000000000, refresh: false });
  });
});
