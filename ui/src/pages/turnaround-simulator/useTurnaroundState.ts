// The Turnaround Simulator's state: the outage settings, the base schedule's context, the newest plan
// (an answer for a superseded request or another project is dropped), the tab shown and the CSV.
import { useEffect, useRef, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { saveTextFile, toCsv } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import { buildConfig, csvFileName, defaultSettings, turnaroundCsvRows } from "./turnaroundModel";
import type { TurnaroundReply, TurnaroundSettings, TurnaroundTab } from "./turnaroundModel";

/** The changes of the settings the panels make. */
export interface TurnaroundEdits {
  set: (part: Partial<TurnaroundSettings>) => void;
  setCritical: (part: Partial<TurnaroundSettings["critical"]>) => void;
  setEmergent: (part: Partial<TurnaroundSettings["emergent"]>) => void;
  setSpread: (i: number, text: string) => void;
  setUncertaintyOn: (on: boolean) => void;
}

export function useTurnaroundState() {
  const { selection, project } = useSelection();
  const { context, error: contextError } = useScenarioContext();
  const [settings, setSettings] = useState<TurnaroundSettings>(() => defaultSettings(null));
  const [reply, setReply] = useState<TurnaroundReply | null>(null);
  // The base scenario the shown plan was made on: its edits go in front of the plan's when saved.
  const [replyBase, setReplyBase] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [tab, setTab] = useState<TurnaroundTab>("shifts");
  const latest = useRef(0);

  // A new context (another project, a new import) starts the window again from its data date.
  useEffect(() => {
    if (!context) return;
    ++latest.current;
    setReply(null);
    setRunning(false);
    setTab("shifts");
    setSettings((s) => ({ ...s, windowStart: defaultSettings(context).windowStart, windowEnd: "" }));
  }, [context]);
  useEffect(() => () => void ++latest.current, []);

  const set = (part: Partial<TurnaroundSettings>) => setSettings((s) => ({ ...s, ...part }));
  const setCritical = (part: Partial<TurnaroundSettings["critical"]>) => setSettings((s) => ({ ...s, critical: { ...s.critical, ...part } }));
  const setEmergent = (part: Partial<TurnaroundSettings["emergent"]>) => setSettings((s) => ({ ...s, emergent: { ...s.emergent, ...part } }));
  const setSpread = (i: number, text: string) =>
    setSettings((s) => {
      const pct = [...s.uncertainty.pct] as [string, string, string];
      pct[i] = text;
      return { ...s, uncertainty: { ...s.uncertainty, pct } };
    });

  const setUncertaintyOn = (on: boolean) => setSettings((s) => ({ ...s, uncertainty: { ...s.uncertainty, on } }));

  const simulate = async () => {
    if (!selection) return;
    const built = buildConfig(settings);
    if ("problem" in built) {
      setError(built.problem);
      return;
    }
    const request = ++latest.current;
    setError(null);
    setRunning(true);
    try {
      const r = await callEngine("turnaround_run", { datasetId: selection.datasetId, projectId: selection.projectId, config: built.config });
      if (request !== latest.current) return;
      setReply(r);
      setReplyBase(built.config.scenarioId);
    } catch (e) {
      if (request === latest.current) setError(rejectionText(e));
    }
    if (request === latest.current) setRunning(false);
  };

  const exportCsv = () => {
    if (reply) void saveTextFile(csvFileName(project?.shortName), toCsv(turnaroundCsvRows(reply)));
  };

  const edits: TurnaroundEdits = { set, setCritical, setEmergent, setSpread, setUncertaintyOn };
  return { selection, context, contextError, settings, edits, reply, replyBase, error, running, tab, setTab, simulate, exportCsv };
}
