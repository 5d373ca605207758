// The Delay Impact page's state: the working delay analysis (its events and the changes they caused), the
// event chosen, the analysis reply (run once on opening when there is something to run), the cost per day
// and the tab shown, saving and the CSV.
import { useEffect, useRef, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import { costPerDay, delayCsvRows, editsToSend } from "./delayModel";
import { useWorkingScenarioSave } from "../../shared/scenario/scenarioHooks";
import { useScenarioPage } from "../../shared/scenario/useScenarioPage";
import { defaultScenarioName } from "../../shared/scenario/scenarioModel";
import type { DelayEvent, DelayReply, Edit } from "../../engine/scenarioTypes";

export type Tab = "events" | "milestones" | "propagation";

export function useDelayImpactState() {
  const { selection, setNotice, saveCsv, selectedActivityId, context, contextError, list, reload, working, setWorking } = useScenarioPage("delay", "delay");
  const [selected, setSelected] = useState<string | null>(null);
  const [reply, setReply] = useState<DelayReply | null>(null);
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [cost, setCost] = useState("");
  const [tab, setTab] = useState<Tab>("events");
  const autoRan = useRef<string | null>(null);

  const events = working.events;
  const chosen = events.find((e) => e.id === selected) ?? events[0] ?? null;
  const hasChanges = working.edits.length > 0 || events.length > 0;
  const perDay = costPerDay(cost);
  const defaultActivity = context?.activities.find((a) => a.id === selectedActivityId)?.code ?? null;

  const update = (edits: Edit[], evs: DelayEvent[] = events) => setWorking((w) => ({ ...w, edits, events: evs, dirty: true }));
  const setEvents = (evs: DelayEvent[]) => update(working.edits, evs);

  const run = async (record: boolean) => {
    if (!selection) return;
    setRunning(true);
    try {
      const r = await callEngine("delay_analysis", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        edits: editsToSend(working.edits, events),
        events,
        name: working.name.trim() || "Delay analysis",
        record,
      });
      setReply(r);
      setError(null);
      if (record) setNotice({ kind: "success", text: `Run #${r.runId} recorded in Simulation History.` });
    } catch (e) {
      setError(rejectionText(e));
    }
    setRunning(false);
  };

  // Once the context is there (or another scenario is opened): run when there is something to run.
  const autoKey = context ? `${working.scenarioId ?? "new"}` : null;
  useEffect(() => {
    if (!autoKey || autoRan.current === autoKey) return;
    autoRan.current = autoKey;
    if (hasChanges && !reply) void run(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoKey]);

  const save = useWorkingScenarioSave(working, setWorking, {
    kind: "delay",
    fallbackName: () => defaultScenarioName("Delay analysis", new Date(), false),
    reload,
    payload: () => ({ edits: editsToSend(working.edits, events), events }),
  });

  const exportCsv = async () => {
    if (reply) await saveCsv(`${working.name.trim() || "delay-impact"}.csv`, () => delayCsvRows(reply, perDay));
  };

  return {
    selection, context, contextError, list, working, setWorking, setSelected, reply, setReply, running, error,
    events, chosen, hasChanges, defaultActivity, update, setEvents, run, save, exportCsv,
    // What the analysis is shown with: the cost per day of delay and the tab.
    view: { perDay, cost, setCost, tab, setTab },
  };
}
