// The state behind the application's context: the session, the chrome and the actions (see
// `state/AppContext` for what they promise), filled first by the start-up sequence (`useStartUp`) and
// kept for `AppProvider` to hand out.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { callEngine, hasNativeDialogs, rejectionText } from "../engine/bridge";
import { SCHEDULE_ACCEPT, chooseSchedulePath, pickFile, uploadSchedule } from "../engine/files";
import { formatNumber } from "../components/format";
import type { AppActions, ChromeState, SessionState } from "../state/AppContext";
import { SELECTION_KEY, THEME_KEY, readJson, writeJson } from "../state/storage";
import { hasHandOff, withoutHandOff } from "../state/handOff";
import { useCurrentAddress } from "../state/currentAddress";
import type {
  DatasetRecord,
  ImportReply,
  LaunchRecord,
  Notice,
  Selection,
  SettingsDocument,
  Theme,
} from "../state/types";
import { errorNotice, firstProjectOf, importNotice, isTheme, liveOpenNotice } from "./startup";
import { applyTheme } from "./theme";
import { useStartUp } from "./useStartUp";

export interface AppState {
  session: SessionState;
  chrome: ChromeState;
  actions: AppActions;
}

/** The session, the chrome and the actions, after the start-up sequence. */
export function useAppState(): AppState {
  const navigate = useNavigate();
  // The latest router values, for actions whose identity must not change with the address.
  const address = useCurrentAddress();
  const router = useRef({ navigate, address });
  router.current = { navigate, address };

  const storedTheme = useRef<unknown>(readJson(THEME_KEY));
  const [ready, setReady] = useState(false);
  const [engineError, setEngineError] = useState<string | null>(null);
  const [datasets, setDatasets] = useState<DatasetRecord[]>([]);
  const [selection, setSelectionState] = useState<Selection | null>(null);
  const [launch, setLaunch] = useState<LaunchRecord | null>(null);
  const [theme, setThemeState] = useState<Theme>(isTheme(storedTheme.current) ? storedTheme.current : "p6-light");
  const [settings, setSettings] = useState<SettingsDocument | null>(null);
  const [importing, setImporting] = useState(false);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [loadingLive, setLoadingLive] = useState<string | null>(null);

  useEffect(() => applyTheme(theme), [theme]);

  const setTheme = useCallback((t: Theme) => {
    setThemeState(t);
    applyTheme(t);
    writeJson(THEME_KEY, t);
  }, []);

  const setSelection = useCallback((s: Selection | null) => {
    setSelectionState(s);
    writeJson(SELECTION_KEY, s);
    const { navigate: go, address: current } = router.current;
    const at = current();
    if (hasHandOff(at.search)) go({ pathname: at.pathname, search: withoutHandOff(at.search) }, { replace: true });
  }, []);

  // The operations below reject on failure; the actions handed out wrap them (see the top of the file).
  const listDatasets = useCallback(async () => {
    const list = await callEngine("list_datasets");
    setDatasets(list);
    return list;
  }, []);

  /** What follows an answered import: select the dataset's first project and tell the user. */
  const afterImport = useCallback(
    async (reply: ImportReply | null) => {
      if (reply === null || reply === undefined) return null;
      const list = await listDatasets();
      const sel = firstProjectOf(list, reply.datasetId);
      if (sel) setSelection(sel);
      setNotice({ kind: "success", text: importNotice(reply) });
      return reply;
    },
    [listDatasets, setSelection],
  );

  const importPath = useCallback(
    async (path: string) => {
      setImporting(true);
      try {
        return await afterImport(await callEngine("import_xer_path", { path }));
      } finally {
        setImporting(false);
      }
    },
    [afterImport],
  );

  /**
   * Reads a project from a live source: shows `progress` meanwhile, then lists the datasets again, selects
   * the project read and shows the success notice `notice` gives, if any. Rejects on failure.
   */
  const readLive = useCallback(
    async <R extends { datasetId: number; projectId: number }>(
      progress: string,
      read: () => Promise<R>,
      notice: (reply: R) => string | null,
    ) => {
      setLoadingLive(progress);
      try {
        const reply = await read();
        await listDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        const text = notice(reply);
        if (text !== null) setNotice({ kind: "success", text });
        return reply;
      } finally {
        setLoadingLive(null);
      }
    },
    [listDatasets, setSelection],
  );

  const openLive = useCallback(
    (projectId: number, refresh: boolean) =>
      readLive(
        refresh ? "Refreshing from P6…" : "Opening project from P6…",
        () => callEngine("p6_live_open", { projectId, refresh }),
        (reply) => (reply.cached ? null : liveOpenNotice(reply, "P6")),
      ),
    [readLive],
  );

  const refreshDatasets = useCallback(async () => {
    try {
      return await listDatasets();
    } catch (e) {
      setNotice(errorNotice(rejectionText(e)));
      return null;
    }
  }, [listDatasets]);

  const saveSettings = useCallback(async (part: SettingsDocument) => {
    try {
      const doc = await callEngine("settings_set", { settings: part });
      setSettings(doc);
      return doc;
    } catch (e) {
      setNotice(errorNotice(rejectionText(e)));
      return null;
    }
  }, []);

  const importSchedule = useCallback(
    async (file?: File) => {
      // Without native dialogs the file comes from the page's own chooser; it is opened at once, while
      // the click that asked for it still counts as the user's gesture.
      const chosen = !hasNativeDialogs() && !file ? pickFile(SCHEDULE_ACCEPT) : null;
      try {
        if (hasNativeDialogs()) {
          setImporting(true);
          const path = await chooseSchedulePath();
          if (path === null) return null;
          return await afterImport(await callEngine("import_xer_path", { path }));
        }
        const f = file ?? (await chosen);
        if (!f) return null;
        setImporting(true);
        return await afterImport(await uploadSchedule<ImportReply>(f));
      } catch (e) {
        setNotice(errorNotice(rejectionText(e)));
        return null;
      } finally {
        setImporting(false);
      }
    },
    [afterImport],
  );

  const openLiveProject = useCallback(
    async (projectId: number, refresh = false, report?: (message: string) => void) => {
      try {
        return await openLive(projectId, refresh);
      } catch (e) {
        if (report) report(rejectionText(e));
        else setNotice(errorNotice(rejectionText(e)));
        return null;
      }
    },
    [openLive],
  );

  const openRemoteProject = useCallback(
    async (kind: "eppm" | "java", projectObjectId: number, refresh = false) => {
      const label = kind === "eppm" ? "P6 EPPM" : "the P6 Integration API";
      try {
        return await readLive(
          `${refresh ? "Refreshing" : "Opening"} project from ${label}…`,
          () => callEngine(kind === "eppm" ? "eppm_open" : "java_open", { projectObjectId, refresh }),
          (reply) => (reply.cached ? null : liveOpenNotice(reply, label)),
        );
      } catch (e) {
        setNotice(errorNotice(rejectionText(e)));
        return null;
      }
    },
    [readLive],
  );

  const refreshDataset = useCallback(
    async (datasetId: number) => {
      try {
        return await readLive(
          "Refreshing from source…",
          () => callEngine("source_refresh", { datasetId }),
          (reply) => `Refreshed ${formatNumber(reply.activities ?? 0)} activities in ${formatNumber(Math.round(reply.loadMs ?? 0))} ms (read-only).`,
        );
      } catch (e) {
        setNotice(errorNotice(rejectionText(e)));
        return null;
      }
    },
    [readLive],
  );

  useStartUp({
    router, storedTheme, setReady, setEngineError, setDatasets, setSelectionState, setSelection, setLaunch, setThemeState,
    setSettings, setNotice, setPickerOpen, importPath, openLive,
  });

  const session = useMemo<SessionState>(
    () => ({ ready, engineError, datasets, selection, launch, theme, settings }),
    [ready, engineError, datasets, selection, launch, theme, settings],
  );
  const chrome = useMemo<ChromeState>(
    () => ({ notice, pickerOpen, importing, loadingLive }),
    [notice, pickerOpen, importing, loadingLive],
  );
  const actions = useMemo<AppActions>(
    () => ({
      setSelection, setTheme, saveSettings, refreshDatasets, importSchedule, setNotice, openLiveProject,
      openRemoteProject, refreshDataset, setPickerOpen,
    }),
    [setSelection, setTheme, saveSettings, refreshDatasets, importSchedule, openLiveProject, openRemoteProject, refreshDataset],
  );

  return { session, chrome, actions };
}
