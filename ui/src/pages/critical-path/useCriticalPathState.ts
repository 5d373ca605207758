// The critical path explorer's state: the target and the number of paths, the last reply of the
// paths (a reply for superseded arguments is dropped), the current view with the "Back" stack, the
// selected activity, the trace's settings, and the operations: tracing, moving between views, the CSV
// export and the hand-offs to the schedule explorer. Each panel takes its own slice: the target, the
// float paths, the diagram and the trace.
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { useSelection } from "../../state/AppContext";
import { useModuleLink } from "../../state/useModuleLink";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useCsvExport } from "../../components";
import { clampPaths, criticalCsvRows, traceTitle, viewContent } from "./criticalModel";
import type { CriticalPathReply, View, ViewContent } from "./criticalModel";

export function useCriticalPathState() {
  const { selection, project } = useSelection();
  const saveCsv = useCsvExport();
  const navigate = useNavigate();
  const link = useModuleLink();
  const [target, setTarget] = useState<number | null>(null);
  const [maxPaths, setMaxPaths] = useState(10);
  const [pathsText, setPathsText] = useState("10");
  const [reply, setReply] = useState<CriticalPathReply | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [view, setView] = useState<View>({ kind: "path", index: 1 });
  const [back, setBack] = useState<View[]>([]);
  const [selected, setSelected] = useState<number | null>(null);
  const [traceMax, setTraceMax] = useState(150);
  const [drivingOnly, setDrivingOnly] = useState(false);
  const [search, setSearch] = useState("");
  const latest = useRef(0);

  // A change of selection clears the target and the selected activity.
  useEffect(() => {
    setTarget(null);
    setSelected(null);
    setReply(null);
  }, [selection?.datasetId, selection?.projectId]);

  useEffect(() => {
    if (!selection) return;
    const request = ++latest.current;
    setBusy(true);
    setError(null);
    callEngine("critical_paths", { datasetId: selection.datasetId, projectId: selection.projectId, targetId: target, maxPaths }).then(
      (r) => {
        if (request !== latest.current) return;
        setReply(r);
        setView({ kind: "path", index: 1 });
        setBack([]);
        setBusy(false);
      },
      (e: unknown) => {
        if (request !== latest.current) return;
        setError(rejectionText(e));
        setBusy(false);
      },
    );
  }, [selection, target, maxPaths]);
  useEffect(() => () => void ++latest.current, []);

  const exportCsv = async () => {
    if (!reply) return;
    const shortName = project?.shortName ?? "project";
    await saveCsv(`${shortName}-critical-paths.csv`, () => criticalCsvRows(reply, shortName), (path) => `Exported float paths to ${path}`);
  };

  const content = reply ? viewContent(reply, view) : null;
  const active =
    selected === null || !reply ? null : (content?.activities.find((a) => a.id === selected) ?? reply.activities.find((a) => a.id === selected) ?? null);

  const trace = (direction: "pred" | "succ", driving: boolean) => {
    if (!selection || !active || !content) return;
    const code = active.code;
    callEngine("critical_trace", {
      datasetId: selection.datasetId,
      projectId: selection.projectId,
      activityId: active.id,
      direction,
      drivingOnly: driving,
      maxNodes: traceMax,
    }).then(
      (t) => {
        setBack((b) => [...b, view]);
        setView({ kind: "trace", title: traceTitle(driving, direction, code, t.truncated, traceMax), reply: t });
      },
      (e: unknown) => setError(rejectionText(e)),
    );
  };
  const showView = (v: View) => {
    setView(v);
    setBack([]);
  };
  const path1 = reply?.paths.find((p) => p.index === 1);
  const isCurrent = (v: View) => JSON.stringify(v) === JSON.stringify(view);

  const goBack = () => {
    setView(back[back.length - 1]);
    setBack(back.slice(0, -1));
  };
  /** "Paths to find" as entered, kept within its bounds. */
  const commitPaths = () => {
    const n = clampPaths(pathsText);
    setPathsText(String(n));
    setMaxPaths(n);
  };
  const showInExplorer = (c: ViewContent) => navigate(link("schedule-explorer", { handOff: { explorerFilter: { label: c.title, ids: c.activities.map((a) => a.id) } } }));
  const openInExplorer = (id: number) => navigate(link("schedule-explorer", { handOff: { selectedActivityId: id } }));

  return {
    selection,
    reply,
    error,
    content,
    exportCsv,
    path1,
    target: { search, setSearch, target, setTarget, pathsText, setPathsText, commitPaths, busy },
    paths: { view, isCurrent, showView },
    diagram: { back, goBack, drivingOnly, setDrivingOnly, showInExplorer, selected, setSelected },
    trace: { active, trace, traceMax, setTraceMax, setTarget, openInExplorer },
  };
}

export type CriticalPathState = ReturnType<typeof useCriticalPathState>;
