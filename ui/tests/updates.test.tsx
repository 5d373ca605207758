import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { UpdateBanner } from "../src/updates/UpdateBanner";
import { UpdatesPanel } from "../src/pages/settings/UpdatesPanel";
import {
  CHECK_INTERVAL_MS,
  checkForUpdates,
  progressText,
  startUpdateSchedule,
  updateStore,
} from "../src/updates/updateStore";
import { type MockBridge, installBridge, removeBridge } from "./mockBridge";

const offer = { version: "0.3.0", currentVersion: "0.2.0", notes: "Faster imports.\nAnd more.", date: "2026-11-02" };

interface Shell {
  bridge: MockBridge;
  sent: string[];
  status: { currentVersion: string; enabled: boolean; disabledReason: string | null; autoCheck: boolean; lastCheck: string | null };
}

function shell(overrides: Partial<Shell["status"]> = {}, handlers: Record<string, (a: Record<string, unknown>) => unknown> = {}): Shell {
  const s: Shell = {
    bridge: undefined as unknown as MockBridge,
    sent: [],
    status: { currentVersion: "0.2.0", enabled: true, disabledReason: null, autoCheck: true, lastCheck: null, ...overrides },
  };
  const record = (name: string, h: (a: Record<string, unknown>) => unknown) => (a: Record<string, unknown>) => {
    s.sent.push(name);
    return h(a);
  };
  s.bridge = installBridge({
    "#update_status": record("update_status", () => ({ ...s.status })),
    "#update_check": record("update_check", () => offer),
    "#update_set_auto": record("update_set_auto", (a) => {
      s.status.autoCheck = a.enabled as boolean;
      return null;
    }),
    "#update_install": record("update_install", () => new Promise(() => {})),
    ...Object.fromEntries(Object.entries(handlers).map(([k, h]) => [k, record(k.slice(1), h)])),
  });
  return s;
}

beforeEach(() => updateStore.reset());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  removeBridge();
});

describe("the update schedule", () => {
  it("checks 15 s after start even after a recent check, then every 6 h only once a day has passed", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date("2026-12-19T10:00:00Z"));
    const s = shell({ lastCheck: "2026-12-19T09:55:00+00:00" });
    const stop = startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(s.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.sent).toEqual(["update_status", "update_check", "update_status"]);
    expect(updateStore.get().offer).toEqual(offer);

    // An offer is known and the last check is recent: the next round only reads the status.
    s.status.lastCheck = "2026-12-19T10:00:15+00:00";
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
    expect(s.sent.slice(3)).toEqual(["update_status"]);
    // A day after the last check the round checks again.
    s.status.lastCheck = "2026-12-18T10:00:00+00:00";
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
    expect(s.sent.slice(4)).toEqual(["update_status", "update_check", "update_status"]);
    stop();
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    ["automatic checks are off", { autoCheck: false }],
    ["updates are disabled", { enabled: false, disabledReason: "Turned off by your administrator (computer policy)." }],
  ])("never checks when %s", async (_, overrides) => {
    vi.useFakeTimers();
    const s = shell(overrides);
    const stop = startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(15_000 + 3 * CHECK_INTERVAL_MS);
    expect(s.sent).toEqual(["update_status", "update_status", "update_status", "update_status"]);
    stop();
  });

  it("skips a round whose status read fails, and does nothing outside the program", async () => {
    vi.useFakeTimers();
    const s = shell({}, { "#update_status": () => Promise.reject("store locked") });
    const stop = startUpdateSchedule();
    await vi.advanceTimersByTimeAsync(15_000);
    expect(s.sent).toEqual(["update_status"]);
    expect(updateStore.get().error).toBeNull();
    stop();
    removeBridge();
    startUpdateSchedule();
    expect(vi.getTimerCount()).toBe(0);
  });
});

function renderBoth() {
  return render(
    <MemoryRouter>
      <UpdateBanner />
      <UpdatesPanel />
    </MemoryRouter>,
  );
}

describe("the banner and the panel", () => {
  it("offers the update, and Later hides the banner for that version only", async () => {
    const s = shell();
    renderBoth();
    await act(() => checkForUpdates());
    const banner = screen.getByRole("status");
    expect(banner.textContent).toContain("Norvo 0.3.0 is available (you have 0.2.0). Faster imports.");
    expect(screen.getByText("What's new in 0.3.0")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByText(/is available/)).toBeNull();
    expect(screen.getByRole("button", { name: "Install 0.3.0 and restart" })).toBeTruthy();

    s.bridge.handlers["#update_check"] = () => ({ ...offer, version: "0.3.1", notes: null });
    await act(() => checkForUpdates());
    expect(screen.getByText(/is available/).closest(".update-banner")?.textContent).toContain("Norvo 0.3.1");
  });

  it("shows the download's progress, and a failure clears it and enables the button again", async () => {
    let fail: (reason: string) => void = () => {};
    const s = shell({}, { "#update_install": () => new Promise((_, reject) => (fail = reject)) });
    renderBoth();
    await act(() => checkForUpdates());
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    const busy = screen.getAllByRole("button", { name: /Downloading/ }) as HTMLButtonElement[];
    expect(busy.map((b) => b.disabled)).toEqual([true, true]);  // the banner's and the panel's
    expect(screen.queryByRole("button", { name: "Later" })).toBeNull();
    act(() => s.bridge.emit("norvo://update-progress", { downloaded: 42, total: 100 }));
    expect(screen.getAllByText(/Downloading 42%/).length).toBe(2);
    act(() => s.bridge.emit("norvo://update-progress", { downloaded: 50, total: null }));
    expect(screen.getAllByRole("button", { name: /Downloading/ }).map((b) => b.textContent?.trim())).toEqual([
      "Downloading",
      "Downloading…",
    ]);
    expect(updateStore.get().progress).toBeNull();

    const message = "The update couldn't be downloaded or didn't pass the signature check, so nothing was installed. (the signature does not match the package)";
    await act(async () => fail(message));
    expect(screen.getAllByText(message).length).toBe(2);
    expect(updateStore.get()).toMatchObject({ installing: false, progress: null });
    const again = screen.getByRole("button", { name: "Install and restart" }) as HTMLButtonElement;
    expect(again.disabled).toBe(false);
    // The program stops sending progress to a page that no longer listens.
    act(() => s.bridge.emit("norvo://update-progress", { downloaded: 99, total: 100 }));
    expect(updateStore.get().progress).toBeNull();
  });

  it("says when the program is up to date, and shows a failed check", async () => {
    const s = shell({ lastCheck: null }, { "#update_check": () => null });
    renderBoth();
    expect(await screen.findByText("never")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Check now" }));
    expect(await screen.findByText("You have the latest version.")).toBeTruthy();
    s.bridge.handlers["#update_check"] = () => Promise.reject("Couldn't check for updates: the server answered HTTP 404");
    fireEvent.click(screen.getByRole("button", { name: "Check now" }));
    expect(await screen.findByText("Couldn't check for updates: the server answered HTTP 404")).toBeTruthy();
    expect(screen.queryByText("You have the latest version.")).toBeNull();
  });

  it("switches the daily check and reads the status again", async () => {
    const s = shell();
    renderBoth();
    const box = (await screen.findByRole("checkbox", { name: "Check for updates automatically (once a day)" })) as HTMLInputElement;
    expect(box.checked).toBe(true);
    fireEvent.click(box);
    await screen.findByRole("checkbox", { checked: false });
    expect(s.sent.slice(-2)).toEqual(["update_set_auto", "update_status"]);
  });

  it("shows only the reason when updates are off", async () => {
    shell({ enabled: false, disabledReason: "Turned off by the NORVO_DISABLE_UPDATES setting on this PC." });
    renderBoth();
    expect(await screen.findByText("Turned off by the NORVO_DISABLE_UPDATES setting on this PC.")).toBeTruthy();
    expect(screen.getByText("0.2.0")).toBeTruthy();
    expect(screen.queryAllByRole("button")).toEqual([]);
    expect(screen.queryByRole("checkbox")).toBeNull();
  });

  it("outside the program shows the note only", () => {
    renderBoth();
    expect(screen.getByText("Updates are available in the installed desktop app.")).toBeTruthy();
  });
});

it("writes the progress as a whole percent after a blank", () => {
  expect(progressText(0.424)).toBe(" 42%");
  expect(progressText(1)).toBe(" 100%");
  expect(progressText(null)).toBe("");
});
