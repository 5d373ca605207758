// The application's state as widgets read it, in three parts so that a component re-renders only for
// what it reads:
//   - the session (`useSession`): start-up state, datasets, selection, launch record, settings, theme;
//   - the chrome (`useChrome`): the notice, the picker, import and live-load progress, read by the
//     layout's bars; a notice or the picker opening does not re-render the current page;
//   - the actions (`useActions`): operations whose identity never changes.
// What one page hands to another lives in the address (`useHandOff`), not here. The composition root
// (`app/AppProvider`) fills the three parts and hands them to `AppStateProvider`.
//
// Actions notify, they never reject: a failing action shows its failure as an error notice and resolves
// to null, so callers only check for null and never wrap an action in a catch. The one refinement:
// `openLiveProject` takes an optional `report`; a caller that shows the failure in a place of its own
// (the picker's red line, the launch's info notice) passes it and receives the message instead.
import { createContext, useContext } from "react";
import type { ReactNode } from "react";
import { useHandOff } from "./useHandOff";
import type { HandOffState } from "./useHandOff";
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

export type { ExplorerFilter } from "./handOff";

export interface SessionState {
  /** false until the start-up sequence has finished (successfully or not) */
  ready: boolean;
  /** the start-up failure text; when set, every route shows it */
  engineError: string | null;
  datasets: DatasetRecord[];
  selection: Selection | null;
  launch: LaunchRecord | null;
  theme: Theme;
  settings: SettingsDocument | null;
}

export interface ChromeState {
  notice: Notice | null;
  pickerOpen: boolean;
  /** true while an import runs */
  importing: boolean;
  /** progress text while a live project is being read */
  loadingLive: string | null;
}

export interface AppActions {
  /** sets the selection, stores it and clears the address's hand-off */
  setSelection: (s: Selection | null) => void;
  setTheme: (t: Theme) => void;
  /** sends `settings_set` with the changed part and keeps the reply */
  saveSettings: (part: SettingsDocument) => Promise<SettingsDocument | null>;
  /** sends `list_datasets`, keeps and returns the list */
  refreshDatasets: () => Promise<DatasetRecord[] | null>;
  importSchedule: (file?: File) => Promise<ImportReply | null>;
  setNotice: (n: Notice | null) => void;
  openLiveProject: (projectId: number, refresh?: boolean, report?: (message: string) => void) => Promise<LiveOpenReply | null>;
  openRemoteProject: (kind: "eppm" | "java", projectObjectId: number, refresh?: boolean) => Promise<LiveOpenReply | null>;
  refreshDataset: (datasetId: number) => Promise<LiveOpenReply | null>;
  setPickerOpen: (open: boolean) => void;
}

/** Everything at once, for components that need most of it; pages prefer the narrow hooks. */
export type AppContextValue = SessionState & ChromeState & AppActions & HandOffState;

const SessionContext = createContext<SessionState | null>(null);
const ChromeContext = createContext<ChromeState | null>(null);
const ActionsContext = createContext<AppActions | null>(null);

/** Hands the three parts to everything below it. */
export function AppStateProvider({ session, chrome, actions, children }: {
  session: SessionState;
  chrome: ChromeState;
  actions: AppActions;
  children: ReactNode;
}) {
  return (
    <ActionsContext.Provider value={actions}>
      <SessionContext.Provider value={session}>
        <ChromeContext.Provider value={chrome}>{children}</ChromeContext.Provider>
      </SessionContext.Provider>
    </ActionsContext.Provider>
  );
}

function required<T>(value: T | null): T {
  if (value === null) throw new Error("useApp outside provider");
  return value;
}

export function useSession(): SessionState {
  return required(useContext(SessionContext));
}

export function useChrome(): ChromeState {
  return required(useContext(ChromeContext));
}

export function useActions(): AppActions {
  return required(useContext(ActionsContext));
}

/** The whole context: session, chrome, actions and the address's hand-off. */
export function useApp(): AppContextValue {
  return { ...useSession(), ...useChrome(), ...useActions(), ...useHandOff() };
}

export function useSelection() {
  const { datasets, selection } = useSession();
  const dataset = selection ? (datasets.find((d) => d.id === selection.datasetId) ?? null) : null;
  const project = dataset && selection ? (dataset.projects.find((p) => p.projectId === selection.projectId) ?? null) : null;
  return { dataset, project, selection };
}
