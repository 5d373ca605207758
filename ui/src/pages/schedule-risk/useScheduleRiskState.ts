// The Schedule Risk page's state: the project's recorded runs, the ticked ones (at most four, the first the
// reference) with their results asked for once each, the before-and-after-response pair with one seed and
// the comparison's CSV.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { saveTextFile, toCsv } from "../../components";
import { useSimulationJob } from "../../shared/simulation/useSimulationJob";
import type { McResult } from "../../shared/simulation/mcModel";
import { useModuleLink } from "../../state/useModuleLink";
import { beforeAfterConfig, scheduleRiskCsvRows, tickedAfterList } from "./scheduleRiskModel";
import type { LoadedRun, McRunRecord } from "./scheduleRiskModel";

export function useScheduleRiskState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const navigate = useNavigate();
  const link = useModuleLink();
  const [params, setParams] = useSearchParams();
  const { job, running, start, stop } = useSimulationJob();
  const [runs, setRuns] = useState<McRunRecord[] | null>(null);
  const [ticked, setTicked] = useState<number[]>([]);
  const [results, setResults] = useState<Record<number, McResult>>({});
  const [error, setError] = useState<string | null>(null);
  // Only the latest list request of the project shown is taken: an answer for a project left behind (a slow
  // list, or the list after a before-vs-after pair that ended there) is dropped.
  const latestList = useRef(0);
  const shownKey = useRef("");
  shownKey.current = selection ? `${selection.datasetId}:${selection.projectId}` : "";

  const loadRuns = useCallback(
    async (linked: number | null, tick?: number[]) => {
      const forKey = selection ? `${selection.datasetId}:${selection.projectId}` : "";
      if (!selection || forKey !== shownKey.current) return;
      const request = ++latestList.current;
      const current = () => request === latestList.current && forKey === shownKey.current;
      try {
        const list = (await callEngine("mc_runs", { datasetId: selection.datasetId, projectId: selection.projectId })) as McRunRecord[];
        if (!current()) return;
        setRuns(list);
        setTicked((t) => tick ?? tickedAfterList(list, t, linked));
      } catch (e) {
        if (current()) setError(rejectionText(e));
      }
    },
    [selection],
  );

  useEffect(() => {
    const run = params.get("run");
    const linked = run !== null && /^\d+$/.test(run) ? Number(run) : null;
    if (linked !== null) setParams((p) => { p.delete("run"); return p; }, { replace: true });
    // another project: its runs are listed afresh and the previous project's ticks go
    setRuns(null);
    setTicked([]);
    setError(null);
    void loadRuns(linked);
  }, [loadRuns]);

  // Each ticked run's result is asked for once; a failed one is asked for again on the next change of ticks or results.
  const requested = useRef(new Set<number>());
  useEffect(() => {
    for (const id of ticked)
      if (!results[id] && !requested.current.has(id)) {
        requested.current.add(id);
        callEngine("mc_run_result", { runId: id }).then(
          (r) => setResults((m) => ({ ...m, [id]: (r as { result: McResult }).result })),
          (e: unknown) => {
            requested.current.delete(id);
            setError(rejectionText(e));
          },
        );
      }
  }, [ticked, results]);

  const beforeAfter = async () => {
    if (!selection) return;
    try {
      const saved = await callEngine("mc_config_get", { datasetId: selection.datasetId, projectId: selection.projectId }).catch(() => null);
      const seed = Math.floor(Math.random() * 1_000_000_000);
      const before = await start(selection.datasetId, selection.projectId, beforeAfterConfig(saved, false, seed));
      if (before.state !== "done") throw new Error(before.error || "Simulation failed");
      const after = await start(selection.datasetId, selection.projectId, beforeAfterConfig(saved, true, seed));
      if (after.state !== "done") throw new Error(after.error || "Simulation failed");
      await loadRuns(null, before.runId && after.runId ? [before.runId, after.runId] : undefined);
      setNotice({ kind: "success", text: "Ran the simulation before and after risk responses with the same seed." });
    } catch (e) {
      setNotice({ kind: "error", text: e instanceof Error ? e.message : rejectionText(e) });
    }
  };

  const loaded: LoadedRun[] = ticked.filter((id) => results[id]).map((id) => ({ id, result: results[id], run: runs?.find((r) => r.id === id) }));

  const exportCsv = async () => {
    if (loaded.length === 0) return;
    try {
      const path = await saveTextFile(`schedule-risk-${project?.shortName ?? "project"}.csv`, toCsv(scheduleRiskCsvRows(loaded)));
      if (path) setNotice({ kind: "success", text: `Exported the comparison to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const setUp = () => navigate(link("monte-carlo"));

  return { selection, job, running, stop, runs, ticked, setTicked, error, loaded, beforeAfter, exportCsv, setUp };
}
