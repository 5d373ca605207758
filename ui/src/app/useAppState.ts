// The state behind the application's context: the start-up sequence, the shell's listeners and the
// actions (see `state/AppContext` for what they promise), kept for `AppProvider` to hand out.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { findModule } from "../catalogue/modules";
import type { ModuleId } from "../catalogue/modules";
import { callEngine, hasNativeDialogs, listenShell, rejectionText } from "../engine/bridge";
import { SCHEDULE_ACCEPT, chooseSchedulePath, pickFile, uploadSchedule } from "../engine/files";
import { formatNumber } from "../components/format";
import type { AppActions, ChromeState, SessionState } from "../state/AppContext";
import { SELECTION_KEY, THEME_KEY, readJson, writeJson } from "../state/storage";
import { hasHandOff, moduleLink, withoutHandOff } from "../state/handOff";
import { useCurrentAddress } from "../state/currentAddress";
import type { DatasetRecord, ImportReply, LaunchRecord, Notice, Selection, SettingsDocument, Theme } from "../state/types";
import {
  chooseSelection,
  droppedSchedule,
  firstProjectOf,
  importNotice,
  isTheme,
  launchProjectId,
  liveOpenNotice,
  matchLaunch,
} from "./startup";

export interface AppState {
  session: SessionState;
  chrome: ChromeState;
  actions: AppActions;
}

function applyTheme(theme: Theme): void {
  if (typeof document !== "undefined") document.documentElement.setAttribute("data-theme", theme);
}

const errorNotice = (text: string): Notice => ({ kind: "error", text });

/** The session, the chrome and the actions, with the start-up sequence and the shell's listeners. */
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

  const openLive = useCallback(
    async (projectId: number, refresh: boolean) => {
      setLoadingLive(refresh ? "Refreshing from P6…" : "Opening project from P6…");
      try {
        const reply = await callEngine("p6_live_open", { projectId, refresh });
        await listDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        if (!reply.cached) setNotice({ kind: "success", text: liveOpenNotice(reply, "P6") });
        return reply;
      } finally {
        setLoadingLive(null);
      }
    },
    [listDatasets, setSelection],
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
      setLoadingLive(`${refresh ? "Refreshing" : "Opening"} project from ${label}…`);
      try {
        const reply = await callEngine(kind === "eppm" ? "eppm_open" : "java_open", { projectObjectId, refresh });
        await listDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        if (!reply.cached) setNotice({ kind: "success", text: liveOpenNotice(reply, label) });
        return reply;
      } catch (e) {
        setNotice(errorNotice(rejectionText(e)));
        return null;
      } finally {
        setLoadingLive(null);
      }
    },
    [listDatasets, setSelection],
  );

  const refreshDataset = useCallback(
    async (datasetId: number) => {
      setLoadingLive("Refreshing from source…");
      try {
        const reply = await callEngine("source_refresh", { datasetId });
        await listDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        setNotice({
          kind: "success",
          text: `Refreshed ${formatNumber(reply.activities ?? 0)} activities in ${formatNumber(Math.round(reply.loadMs ?? 0))} ms (read-only).`,
        });
        return reply;
      } catch (e) {
        setNotice(errorNotice(rejectionText(e)));
        return null;
      } finally {
        setLoadingLive(null);
      }
    },
    [listDatasets, setSelection],
  );

  const handleLaunch = useCallback(
    async (record: LaunchRecord, list: DatasetRecord[]) => {
      setLaunch(record);
      if (record.openFile) {
        try {
          await importPath(record.openFile);
        } catch (e) {
          setNotice(errorNotice(`Error: ${rejectionText(e)}`));
        }
      } else if (record.launchedFromP6) {
        let opened = false;
        const id = launchProjectId(record);
        if (id !== null) {
          try {
            await openLive(id, true);
            opened = true;
          } catch (e) {
            setNotice({
              kind: "info",
              text: `Could not read project ${id} from the P6 database (${rejectionText(e)}). Choose a project or import an XER.`,
            });
          }
        }
        if (!opened) {
          const match = matchLaunch(record, list);
          if (match) setSelection(match);
          else setPickerOpen(true);
        }
      }
      if (record.module && findModule(record.module)) {
        router.current.navigate(moduleLink(record.module as ModuleId, { from: router.current.address().search }));
      } else if (record.module) router.current.navigate(`/${record.module}`);
    },
    [importPath, openLive, setSelection],
  );

  // The latest handlers, for the listeners registered once at start-up.
  const handlers = useRef({ handleLaunch, importPath });
  handlers.current = { handleLaunch, importPath };

  useEffect(() => {
    let disposed = false;
    const unlisten: (() => void)[] = [];
    (async () => {
      try {
        const [list, record, doc] = await Promise.all([
          callEngine("list_datasets"),
          callEngine("launch_context"),
          callEngine("settings_get"),
        ]);
        if (disposed) return;
        setDatasets(list);
        setSettings(doc);
        const appearance = (doc as { appearance?: { theme?: unknown } })?.appearance;
        if (!isTheme(storedTheme.current) && isTheme(appearance?.theme)) {
          setThemeState(appearance.theme);
          applyTheme(appearance.theme);
        }
        setSelectionState(chooseSelection(readJson(SELECTION_KEY), list));
        await handlers.current.handleLaunch(record, list);
        if (disposed) return;
        unlisten.push(
          listenShell("norvo://launch", (payload) => {
            void (async () => {
              try {
                const fresh = await callEngine("list_datasets");
                setDatasets(fresh);
                await handlers.current.handleLaunch(payload as LaunchRecord, fresh);
              } catch (e) {
                setNotice(errorNotice(`Error: ${rejectionText(e)}`));
              }
            })();
          }),
        );
        unlisten.push(
          listenShell("norvo://file-drop", (payload) => {
            const paths = ((payload as { paths?: unknown })?.paths ?? []) as string[];
            const path = droppedSchedule(Array.isArray(paths) ? paths : []);
            if (path === null) {
              setNotice(errorNotice("Drop a Primavera .xer or P6 .xml file to import it."));
              return;
            }
            handlers.current.importPath(path).catch((e: unknown) => {
              setNotice(errorNotice(`Error: ${rejectionText(e)}`));
            });
          }),
        );
      } catch (e) {
        if (!disposed) setEngineError(rejectionText(e));
      } finally {
        if (!disposed) setReady(true);
      }
    })();
    return () => {
      disposed = true;
      unlisten.forEach((u) => u());
    };
  }, []);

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
