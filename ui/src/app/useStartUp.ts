// The start-up sequence: the datasets, the launch record and the settings are read at once; the stored
// or saved theme and selection are restored, the launch is followed (a file to open, a project from P6,
// a module to show), and the shell's launch and file-drop messages are listened to from then on.
import { useCallback, useEffect, useRef } from "react";
import type { MutableRefObject } from "react";
import type { NavigateFunction } from "react-router-dom";
import { findModule } from "../catalogue/modules";
import type { ModuleId } from "../catalogue/modules";
import { callEngine, listenShell, rejectionText } from "../engine/bridge";
import { SELECTION_KEY, readJson } from "../state/storage";
import { moduleLink } from "../state/handOff";
import type { Address } from "../state/currentAddress";
import type { DatasetRecord, LaunchRecord, Notice, Selection, SettingsDocument, Theme } from "../state/types";
import { chooseSelection, droppedSchedule, errorNotice, isTheme, launchProjectId, matchLaunch } from "./startup";
import { applyTheme } from "./theme";

/** What the start-up sequence changes and the operations it uses, all of them stable. */
export interface StartUpParts {
  /** the latest router values */
  router: MutableRefObject<{ navigate: NavigateFunction; address: () => Address }>;
  /** the theme kept in local storage at start, if any */
  storedTheme: MutableRefObject<unknown>;
  setReady: (ready: boolean) => void;
  setEngineError: (error: string | null) => void;
  setDatasets: (list: DatasetRecord[]) => void;
  setSelectionState: (s: Selection | null) => void;
  setSelection: (s: Selection | null) => void;
  setLaunch: (record: LaunchRecord | null) => void;
  setThemeState: (theme: Theme) => void;
  setSettings: (doc: SettingsDocument | null) => void;
  setNotice: (n: Notice | null) => void;
  setPickerOpen: (open: boolean) => void;
  importPath: (path: string) => Promise<unknown>;
  openLive: (projectId: number, refresh: boolean) => Promise<unknown>;
}

export function useStartUp(parts: StartUpParts): void {
  const { router, storedTheme, setReady, setEngineError, setDatasets, setSelectionState, setSelection, setLaunch } = parts;
  const { setThemeState, setSettings, setNotice, setPickerOpen, importPath, openLive } = parts;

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
}
