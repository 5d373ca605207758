// The Resource Optimization page's state: the limits, the activities and options of a levelling, the
// base scenario, the loading profile (asked 250 ms after the last change) and the levelling reply, each
// answer counted only when it is the newest of the current project.
import { useEffect, useRef, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useCsvExport } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { levelConfig, limitInForce, limitsToSend, loadingCsv } from "./resourceModel";
import type { LevellingReply, ResourceLoading } from "./resourceModel";

export function useResourceOptimizationState() {
  const { selection, project } = useSelection();
  const [limits, setLimits] = useState<Record<number, string>>({});
  const [ticked, setTicked] = useState<Set<number>>(new Set());
  const [withinFloat, setWithinFloat] = useState(false);
  const [neverMove, setNeverMove] = useState("");
  const [baseScenario, setBaseScenario] = useState<number | null>(null);
  const [selected, setSelected] = useState<number | null>(null);
  const [loading, setLoading] = useState<ResourceLoading | null>(null);
  const [reply, setReply] = useState<LevellingReply | null>(null);
  // The base scenario the shown reply was made on: its plan is saved on top of that one.
  const [replyBase, setReplyBase] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [tab, setTab] = useState<"delays" | "impact">("delays");
  const latest = useRef(0);
  const results = useRef<HTMLElement>(null);
  // Only the answer to the newest levelling of the current project counts.
  const latestLevel = useRef(0);
  const saveCsv = useCsvExport();
  const selectionKey = selection ? `${selection.datasetId}:${selection.projectId}` : "";

  // A change of project starts over.
  useEffect(() => {
    setLimits({});
    setTicked(new Set());
    setSelected(null);
    setReply(null);
    setLoading(null);
    setBaseScenario(null);
    ++latestLevel.current;
    setRunning(false);
  }, [selectionKey]);

  // The loading profile, 250 ms after the last change; only the newest reply is shown.
  const limitsKey = JSON.stringify(limitsToSend(limits));
  useEffect(() => {
    if (!selection) return;
    const request = ++latest.current;
    const timer = setTimeout(() => {
      callEngine("resource_loading", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        config: { limits: JSON.parse(limitsKey) as Record<string, number>, ...(baseScenario !== null ? { scenarioId: baseScenario } : {}) },
      }).then(
        (r) => {
          if (request !== latest.current) return;
          setLoading(r);
          setError(null);
          setSelected((s) => s ?? r.resources[0]?.id ?? null);
        },
        (e: unknown) => {
          if (request === latest.current) setError(rejectionText(e));
        },
      );
    }, 250);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectionKey, limitsKey, baseScenario]);
  useEffect(
    () => () => {
      ++latest.current;
      ++latestLevel.current;
    },
    [],
  );

  // A new levelling result comes into view: the button that asked for it is at the top of the page.
  useEffect(() => {
    if (reply) results.current?.scrollIntoView?.({ block: "start", behavior: "smooth" });
  }, [reply]);

  const sent = limitsToSend(limits);
  const anyLimit = (loading?.resources ?? []).some((r) => limitInForce(r, sent) !== null);

  const level = async () => {
    if (!selection) return;
    const request = ++latestLevel.current;
    setRunning(true);
    setError(null);
    try {
      const r = await callEngine("resource_level", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        config: levelConfig(limits, ticked, withinFloat, neverMove, baseScenario),
      });
      if (request !== latestLevel.current) return;
      setReply(r);
      setReplyBase(baseScenario);
    } catch (e) {
      if (request === latestLevel.current) setError(rejectionText(e));
    } finally {
      if (request === latestLevel.current) setRunning(false);
    }
  };

  const exportCsv = () => {
    if (loading) void saveCsv(`resources-${project?.shortName ?? "project"}.csv`, () => loadingCsv(loading, reply));
  };

  return {
    selection, loading, reply, replyBase, error, running, anyLimit, level, exportCsv,
    // The resources table: the limits typed, the resources ticked to level, the row selected.
    table: { limits, setLimits, ticked, setTicked, sent, selected, setSelected },
    // The levelling options.
    options: { withinFloat, setWithinFloat, neverMove, setNeverMove, baseScenario, setBaseScenario },
    // The results: where they start, for bringing them into view, and the tab shown.
    view: { results, tab, setTab },
  };
}
