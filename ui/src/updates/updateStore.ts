// The page's one update state, shared by the banner and the settings panel: what the program says of
// updates, the offer of the last check, and a check or an installation under way. It lives in memory
// only; a reload forgets the offer and the dismissal (the program keeps its offer for the install).
import { useSyncExternalStore } from "react";
import { invokeShell, isDesktop, listenShell, rejectionText } from "../engine/bridge";

/** The reply of `update_status`. */
export interface UpdateStatus {
  currentVersion: string;
  enabled: boolean;
  disabledReason: string | null;
  autoCheck: boolean;
  lastCheck: string | null;
}

/** The reply of `update_check` when a newer release exists. */
export interface UpdateOffer {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

export interface UpdateState {
  status: UpdateStatus | null;
  offer: UpdateOffer | null;
  checking: boolean;
  installing: boolean;
  /** Download progress from 0 to 1; null when the size is unknown. */
  progress: number | null;
  error: string | null;
  upToDate: boolean;
  /** The offered version the user put off with "Later". */
  dismissed: string | null;
}

const INITIAL: UpdateState = {
  status: null,
  offer: null,
  checking: false,
  installing: false,
  progress: null,
  error: null,
  upToDate: false,
  dismissed: null,
};

export const FIRST_CHECK_DELAY_MS = 15_000;
export const CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;
const RECHECK_AFTER_MS = 24 * 60 * 60 * 1000;

let state: UpdateState = INITIAL;
const listeners = new Set<() => void>();

function update(patch: Partial<UpdateState>) {
  state = { ...state, ...patch };
  listeners.forEach((l) => l());
}

export const updateStore = {
  get: (): UpdateState => state,
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  /** Back to the state of a fresh page (for tests). */
  reset() {
    update(INITIAL);
  },
};

export function useUpdateState(): UpdateState {
  return useSyncExternalStore(updateStore.subscribe, updateStore.get, updateStore.get);
}

/** Asks the program for its update status; outside the program there is none. A failure rejects. */
export async function refreshUpdateStatus(): Promise<UpdateStatus | null> {
  if (!isDesktop()) return null;
  const status = await invokeShell<UpdateStatus>("update_status");
  update({ status });
  return status;
}

/** Asks the program's release feed for a newer release. */
export async function checkForUpdates(): Promise<void> {
  if (!isDesktop() || state.checking || state.installing) return;
  update({ checking: true, error: null, upToDate: false });
  try {
    const offer = await invokeShell<UpdateOffer | null>("update_check");
    update({ offer: offer ?? null, upToDate: offer === null || offer === undefined });
  } catch (e) {
    update({ error: rejectionText(e) });
  } finally {
    update({ checking: false });
    try {
      await refreshUpdateStatus();
    } catch {
      // the status stays as it was
    }
  }
}

/** Has the offer downloaded, verified and installed; on success the program restarts. */
export async function installUpdate(): Promise<void> {
  if (!isDesktop() || state.installing) return;
  update({ installing: true, error: null, progress: 0 });
  const stop = listenShell("norvo://update-progress", (payload) => {
    const p = (payload ?? {}) as { downloaded?: unknown; total?: unknown };
    const downloaded = typeof p.downloaded === "number" ? p.downloaded : 0;
    const total = typeof p.total === "number" ? p.total : 0;
    update({ progress: total > 0 ? downloaded / total : null });
  });
  try {
    await invokeShell("update_install");
  } catch (e) {
    update({ error: rejectionText(e), installing: false, progress: null });
  } finally {
    stop();
  }
}

/** "Later": hides the banner for the offered version until the page reloads. */
export function dismissUpdate() {
  if (state.offer) update({ dismissed: state.offer.version });
}

/** Switches the daily check on or off, then reads the status again. */
export async function setAutoCheck(enabled: boolean): Promise<void> {
  await invokeShell("update_set_auto", { enabled });
  await refreshUpdateStatus();
}

/** One round of the schedule: a check when automatic checks are on and one is due. */
export async function automaticCheck(now: () => number = Date.now): Promise<void> {
  let status: UpdateStatus | null;
  try {
    status = await refreshUpdateStatus();
  } catch {
    return;
  }
  if (!status || !status.enabled || !status.autoCheck) return;
  const parsed = status.lastCheck ? Date.parse(status.lastCheck) : 0;
  const last = Number.isFinite(parsed) ? parsed : 0;
  if (now() - last >= RECHECK_AFTER_MS || state.offer === null) await checkForUpdates();
}

/** Starts the schedule: 15 s after the page starts, then every 6 hours. Gives the function that ends it. */
export function startUpdateSchedule(): () => void {
  if (!isDesktop()) return () => {};
  let every: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    void automaticCheck();
    every = setInterval(() => void automaticCheck(), CHECK_INTERVAL_MS);
  }, FIRST_CHECK_DELAY_MS);
  return () => {
    clearTimeout(first);
    if (every !== undefined) clearInterval(every);
  };
}

/** The progress after "Downloading": a blank and the whole percent, or nothing when unknown. */
export function progressText(progress: number | null): string {
  return progress === null ? "" : ` ${Math.round(progress * 100)}%`;
}
