// The P6 connection page's state: the connection status (asked when the page appears and after every
// change), the standalone database path with its project list and ticks, the last registration reply,
// and the operations of the standalone panel and the Tools-menu registration, each panel's in a slice of
// its own. One operation runs at a time; its failure is shown on the page.
import { useCallback, useEffect, useState } from "react";
import { useActions, useSession } from "../../state/AppContext";
import { callEngine, isDesktop, rejectionText } from "../../engine/bridge";
import type { ConnectionStatus, DbProject } from "./p6ConnectionModel";
import { initiallyTicked, replyText, withTick } from "./p6ConnectionModel";

/** What is running: a standalone step or a registration command. */
export type P6Busy = "list" | "use" | "load" | "p6_register" | "p6_unregister";

export function useP6ConnectionState() {
  const { datasets } = useSession();
  const { saveSettings, refreshDatasets, setSelection, setNotice, setPickerOpen, importSchedule } = useActions();
  const desktop = isDesktop();
  const [status, setStatus] = useState<ConnectionStatus | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<P6Busy | null>(null);
  const [path, setPath] = useState("");
  const [projects, setProjects] = useState<DbProject[] | null>(null);
  const [ticked, setTicked] = useState<Set<number>>(new Set());
  const [registration, setRegistration] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    try {
      const s = await callEngine("connection_status");
      setStatus(s);
      setPath((p) => (p === "" && s.standaloneDbPath ? s.standaloneDbPath : p));
    } catch (e) {
      setError(rejectionText(e));
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  const run = async (label: P6Busy, work: () => Promise<void>) => {
    setBusy(label);
    setError(null);
    try {
      await work();
    } catch (e) {
      setError(rejectionText(e));
    } finally {
      setBusy(null);
    }
  };

  const listProjects = () =>
    run("list", async () => {
      const list = await callEngine("p6_db_projects", { path });
      setProjects(list);
      setTicked(initiallyTicked(list, status?.currentProjects.ids ?? []));
    });

  const chooseForLive = () =>
    run("use", async () => {
      if ((await saveSettings({ p6: { dbPath: path } })) !== null)
        setNotice({ kind: "success", text: "Live P6 database set. Open Project now reads from this file." });
    });

  const loadSelected = () =>
    run("load", async () => {
      const reply = await callEngine("p6_db_load", { path, projectIds: [...ticked] });
      const list = await refreshDatasets();
      const first = list?.find((d) => d.id === reply.datasetId)?.projects[0];
      if (first) setSelection({ datasetId: reply.datasetId, projectId: first.projectId });
      setNotice({ kind: "success", text: `Loaded ${reply.activities} activities read-only from the P6 standalone database.` });
      await refresh();
    });

  const register = (cmd: "p6_register" | "p6_unregister", dryRun: boolean) =>
    run(cmd, async () => {
      const reply = await callEngine(cmd, { target: "auto", dryRun });
      setRegistration(replyText(reply));
      await refresh();
    });

  const tick = (id: number, on: boolean) => setTicked((t) => withTick(t, id, on));
  const openPicker = () => setPickerOpen(true);

  return {
    desktop,
    datasetCount: datasets.length,
    status,
    error,
    refresh,
    importSchedule,
    standalone: { path, setPath, projects, ticked, tick, busy, listProjects, chooseForLive, loadSelected, openPicker },
    registration: { blocked: !desktop || busy !== null, register, reply: registration },
  };
}

export type P6ConnectionState = ReturnType<typeof useP6ConnectionState>;
