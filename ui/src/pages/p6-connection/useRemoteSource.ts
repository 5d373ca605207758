// What the EPPM and Integration API panels share: the session's status (asked when the panel appears),
// the project list (read when signed in, after sign-in and after every open), signing out and opening.
import { useCallback, useEffect, useState } from "react";
import type { Dispatch, SetStateAction } from "react";
import { useActions, useChrome, useSession } from "../../state/AppContext";
import type { SettingsDocument } from "../../state/types";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { RemoteProject, RemoteProjectList } from "./liveModel";

export interface RemoteSourceCommands<S> {
  kind: "eppm" | "java";
  status: () => Promise<S>;
  projects: () => Promise<RemoteProjectList>;
  disconnect: () => Promise<S>;
}

export function useRemoteSource<S extends { connected: boolean }>(commands: RemoteSourceCommands<S>, onStatusChange: () => void) {
  const { openRemoteProject } = useActions();
  const { loadingLive } = useChrome();
  const [status, setStatus] = useState<S | null>(null);
  const [list, setList] = useState<RemoteProjectList | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [listError, setListError] = useState<string | null>(null);

  const listProjects = useCallback(async () => {
    setBusy("list");
    setListError(null);
    try {
      setList(await commands.projects());
    } catch (e) {
      setListError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  }, [commands]);

  useEffect(() => {
    let live = true;
    void (async () => {
      try {
        const s = await commands.status();
        if (!live) return;
        setStatus(s);
        if (s.connected) await listProjects();
      } catch {
        // the panel then shows its sign-in form
      }
    })();
    return () => {
      live = false;
    };
  }, [commands, listProjects]);

  /** Keeps the status a sign-in returned, refreshes the page's status and lists the projects. */
  const signedIn = async (s: S) => {
    setStatus(s);
    onStatusChange();
    setBusy(null);
    await listProjects();
  };

  const signOut = async () => {
    try {
      setStatus(await commands.disconnect());
    } catch (e) {
      setListError(rejectionText(e));
    }
    setList(null);
    onStatusChange();
  };

  const open = async (p: RemoteProject, refresh: boolean) => {
    await openRemoteProject(commands.kind, p.ObjectId, refresh);
    await listProjects();
  };

  // reading: a live project is being read (its buttons wait).
  return { status, list, busy, setBusy, listError, reading: loadingLive !== null, listProjects, signedIn, signOut, open };
}

/**
 * A sign-in form that starts from the saved settings: those the application holds at once, then the
 * stored document as it is now (a sign-in made since the start saved newer values), as long as nobody
 * has typed into the form.
 */
export function useSavedForm<F>(
  fromSettings: (settings: SettingsDocument | null) => F,
  untouched: (form: F) => boolean,
): [F, Dispatch<SetStateAction<F>>] {
  const { settings } = useSession();
  const [form, setForm] = useState<F>(() => fromSettings(settings));
  useEffect(() => {
    let live = true;
    callEngine("settings_get").then(
      (doc) => {
        if (live) setForm((f) => (untouched(f) ? fromSettings(doc) : f));
      },
      () => {
        // the form keeps what it has
      },
    );
    return () => {
      live = false;
    };
  }, [fromSettings, untouched]);
  return [form, setForm];
}
