// The application context: datasets, selection, launch record, settings, theme, notices, imports and the
// opening of live P6 projects, shared by every component through `useApp`.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState } from "react";
import type { ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { callEngine, hasNativeDialogs, listenShell, rejectionText } from "../engine/bridge";
import { SCHEDULE_ACCEPT, chooseSchedulePath, pickFile, uploadSchedule } from "../engine/files";
import { formatNumber } from "../components/format";
import { SELECTION_KEY, THEME_KEY, readJson, writeJson } from "./storage";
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
import type {
  DatasetRecord,
  ImportReply,
  LaunchRecord,
  LiveOpenReply,
  Notice,
  Selection,
  SettingsDocument,
  Theme,
} from "./types";

export type ExplorerFilter = Record<string, unknown>;

export interface AppContextValue {
  ready: boolean;
  engineError: string | null;
  datasets: DatasetRecord[];
  selection: Selection | null;
  setSelection: (s: Selection | null) => void;
  launch: LaunchRecord | null;
  theme: Theme;
  setTheme: (t: Theme) => void;
  settings: SettingsDocument | null;
  saveSettings: (part: SettingsDocument) => Promise<SettingsDocument>;
  refreshDatasets: () => Promise<DatasetRecord[]>;
  importSchedule: (file?: File) => Promise<ImportReply | null>;
  importing: boolean;
  notice: Notice | null;
  setNotice: (n: Notice | null) => void;
  selectedActivityId: number | null;
  setSelectedActivityId: (id: number | null) => void;
  explorerFilter: ExplorerFilter | null;
  setExplorerFilter: (f: ExplorerFilter | null) => void;
  compareRef: string | null;
  setCompareRef: (r: string | null) => void;
  openLiveProject: (projectId: number, refresh?: boolean) => Promise<LiveOpenReply>;
  openRemoteProject: (kind: "eppm" | "java", projectObjectId: number, refresh?: boolean) => Promise<LiveOpenReply | null>;
  refreshDataset: (datasetId: number) => Promise<void>;
  pickerOpen: boolean;
  setPickerOpen: (open: boolean) => void;
  loadingLive: string | null;
}

const AppContext = createContext<AppContextValue | null>(null);

export function applyTheme(theme: Theme): void {
  if (typeof document !== "undefined") document.documentElement.setAttribute("data-theme", theme);
}

function messageOf(e: unknown): string {
  return rejectionText(e);
}

export function AppProvider({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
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
  const [selectedActivityId, setSelectedActivityId] = useState<number | null>(null);
  const [explorerFilter, setExplorerFilter] = useState<ExplorerFilter | null>(null);
  const [compareRef, setCompareRef] = useState<string | null>(null);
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
    setSelectedActivityId(null);
    setExplorerFilter(null);
    setCompareRef(null);
  }, []);

  const refreshDatasets = useCallback(async () => {
    const list = await callEngine<DatasetRecord[]>("list_datasets");
    setDatasets(list);
    return list;
  }, []);

  const saveSettings = useCallback(async (part: SettingsDocument) => {
    const doc = await callEngine<SettingsDocument>("settings_set", { settings: part });
    setSettings(doc);
    return doc;
  }, []);

  /** What follows an answered import: select the dataset's first project and tell the user. */
  const afterImport = useCallback(
    async (reply: ImportReply | null) => {
      if (reply === null || reply === undefined) return null;
      const list = await refreshDatasets();
      const sel = firstProjectOf(list, reply.datasetId);
      if (sel) setSelection(sel);
      setNotice({ kind: "success", text: importNotice(reply) });
      return reply;
    },
    [refreshDatasets, setSelection],
  );

  const importPath = useCallback(
    async (path: string) => {
      setImporting(true);
      try {
        return await afterImport(await callEngine<ImportReply>("import_xer_path", { path }));
      } finally {
        setImporting(false);
      }
    },
    [afterImport],
  );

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
          return await afterImport(await callEngine<ImportReply>("import_xer_path", { path }));
        }
        const f = file ?? (await chosen);
        if (!f) return null;
        setImporting(true);
        return await afterImport(await uploadSchedule<ImportReply>(f));
      } catch (e) {
        setNotice({ kind: "error", text: messageOf(e) });
        return null;
      } finally {
        setImporting(false);
      }
    },
    [afterImport],
  );

  const openLiveProject = useCallback(
    async (projectId: number, refresh = false) => {
      setLoadingLive(refresh ? "Refreshing from P6…" : "Opening project from P6…");
      try {
        const reply = await callEngine<LiveOpenReply>("p6_live_open", { projectId, refresh });
        await refreshDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        if (!reply.cached) setNotice({ kind: "success", text: liveOpenNotice(reply, "P6") });
        return reply;
      } finally {
        setLoadingLive(null);
      }
    },
    [refreshDatasets, setSelection],
  );

  const openRemoteProject = useCallback(
    async (kind: "eppm" | "java", projectObjectId: number, refresh = false) => {
      const label = kind === "eppm" ? "P6 EPPM" : "the P6 Integration API";
      setLoadingLive(`${refresh ? "Refreshing" : "Opening"} project from ${label}…`);
      try {
        const reply = await callEngine<LiveOpenReply>(kind === "eppm" ? "eppm_open" : "java_open", {
          projectObjectId,
          refresh,
        });
        await refreshDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        if (!reply.cached) setNotice({ kind: "success", text: liveOpenNotice(reply, label) });
        return reply;
      } catch (e) {
        setNotice({ kind: "error", text: messageOf(e) });
        return null;
      } finally {
        setLoadingLive(null);
      }
    },
    [refreshDatasets, setSelection],
  );

  const refreshDataset = useCallback(
    async (datasetId: number) => {
      setLoadingLive("Refreshing from source…");
      try {
        const reply = await callEngine<LiveOpenReply>("source_refresh", { datasetId });
        await refreshDatasets();
        setSelection({ datasetId: reply.datasetId, projectId: reply.projectId });
        setNotice({
          kind: "success",
          text: `Refreshed ${formatNumber(reply.activities ?? 0)} activities in ${formatNumber(Math.round(reply.loadMs ?? 0))} ms (read-only).`,
        });
      } catch (e) {
        setNotice({ kind: "error", text: messageOf(e) });
      } finally {
        setLoadingLive(null);
      }
    },
    [refreshDatasets, setSelection],
  );

  const handleLaunch = useCallback(
    async (record: LaunchRecord, list: DatasetRecord[]) => {
      setLaunch(record);
      if (record.openFile) {
        try {
          await importPath(record.openFile);
        } catch (e) {
          setNotice({ kind: "error", text: `Error: ${messageOf(e)}` });
        }
      } else if (record.launchedFromP6) {
        let opened = false;
        const id = launchProjectId(record);
        if (id !== null) {
          try {
            await openLiveProject(id, true);
            opened = true;
          } catch (e) {
            setNotice({
              kind: "info",
              text: `Could not read project ${id} from the P6 database (${messageOf(e)}). Choose a project or import an XER.`,
            });
          }
        }
        if (!opened) {
          const match = matchLaunch(record, list);
          if (match) setSelection(match);
          else setPickerOpen(true);
        }
      }
      if (record.module) navigate(`/${record.module}`);
    },
    [importPath, openLiveProject, setSelection, navigate],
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
          callEngine<DatasetRecord[]>("list_datasets"),
          callEngine<LaunchRecord>("launch_context"),
          callEngine<SettingsDocument>("settings_get"),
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
                const fresh = await callEngine<DatasetRecord[]>("list_datasets");
                setDatasets(fresh);
                await handlers.current.handleLaunch(payload as LaunchRecord, fresh);
              } catch (e) {
                setNotice({ kind: "error", text: `Error: ${messageOf(e)}` });
              }
            })();
          }),
        );
        unlisten.push(
          listenShell("norvo://file-drop", (payload) => {
            const paths = ((payload as { paths?: unknown })?.paths ?? []) as string[];
            const path = droppedSchedule(Array.isArray(paths) ? paths : []);
            if (path === null) {
              setNotice({ kind: "error", text: "Drop a Primavera .xer or P6 .xml file to import it." });
              return;
            }
            handlers.current.importPath(path).catch((e: unknown) => {
              setNotice({ kind: "error", text: `Error: ${messageOf(e)}` });
            });
          }),
        );
      } catch (e) {
        if (!disposed) setEngineError(messageOf(e));
      } finally {
        if (!disposed) setReady(true);
      }
    })();
    return () => {
      disposed = true;
      unlisten.forEach((u) => u());
    };
  }, []);

  const value = useMemo<AppContextValue>(
    () => ({
      ready,
      engineError,
      datasets,
      selection,
      setSelection,
      launch,
      theme,
      setTheme,
      settings,
      saveSettings,
      refreshDatasets,
      importSchedule,
      importing,
      notice,
      setNotice,
      selectedActivityId,
      setSelectedActivityId,
      explorerFilter,
      setExplorerFilter,
      compareRef,
      setCompareRef,
      openLiveProject,
      openRemoteProject,
      refreshDataset,
      pickerOpen,
      setPickerOpen,
      loadingLive,
    }),
    [
      ready, engineError, datasets, selection, setSelection, launch, theme, setTheme, settings, saveSettings,
      refreshDatasets, importSchedule, importing, notice, selectedActivityId, explorerFilter, compareRef,
      openLiveProject, openRemoteProject, refreshDataset, pickerOpen, loadingLive,
    ],
  );

  return <AppContext.Provider value={value}>{children}</AppContext.Provider>;
}

export function useApp(): AppContextValue {
  const ctx = useContext(AppContext);
  if (!ctx) throw new Error("useApp outside provider");
  return ctx;
}

export function useSelection() {
  const { datasets, selection } = useApp();
  const dataset = selection ? (datasets.find((d) => d.id === selection.datasetId) ?? null) : null;
  const project = dataset && selection ? (dataset.projects.find((p) => p.projectId === selection.projectId) ?? null) : null;
  return { dataset, project, selection };
}
