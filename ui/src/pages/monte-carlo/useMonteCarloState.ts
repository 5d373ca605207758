// The Monte Carlo page's state: the project's simulation settings (read when the project is shown,
// stored with each run), the running job and the result shown, which outlives the page for as long as
// the program runs. The estimate being typed is `useEstimateEntry`'s.
import { useEffect, useRef, useState } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { saveTextFile, toCsv } from "../../components";
import { useScenarioContext, useScenarioList } from "../../shared/scenario/scenarioHooks";
import { useRiskRegister } from "../../shared/risk/useRiskRegister";
import { useSimulationJob } from "../../shared/simulation/useSimulationJob";
import { configToSend, mergeSettings } from "../../shared/simulation/mcModel";
import { mcCsvRows, settingsProblem } from "./monteCarloModel";
import type { McResult, SimulationSettings } from "../../shared/simulation/mcModel";

/** A change of the settings shown, from the settings as they stand when it is made. */
export type SettingsUpdate = (change: (s: SimulationSettings) => SimulationSettings) => void;

// The last finished result per "{datasetId}:{projectId}", for as long as the program runs.
const resultMemory = new Map<string, { result: McResult; runId: number | null }>();

export function useMonteCarloState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { job, running, start, stop } = useSimulationJob();
  const { context, error: contextError } = useScenarioContext();
  const { list: scenarios } = useScenarioList();
  const { risks } = useRiskRegister(selection?.datasetId ?? null, selection?.projectId ?? null);
  const [settings, setSettings] = useState<SimulationSettings | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [shown, setShown] = useState<{ result: McResult; runId: number | null } | null>(null);
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  // The project shown now: a run that ends after the user moved to another project is only remembered.
  const shownKey = useRef(key);
  shownKey.current = key;

  useEffect(() => {
    if (!selection) return;
    let current = true;
    setSettings(null);
    setShown(resultMemory.get(`${selection.datasetId}:${selection.projectId}`) ?? null);
    callEngine("mc_config_get", { datasetId: selection.datasetId, projectId: selection.projectId }).then(
      (saved) => current && setSettings(mergeSettings(saved)),
      () => current && setSettings(mergeSettings(null)),
    );
    return () => {
      current = false;
    };
  }, [selection]);

  async function exportCsv() {
    if (!shown) return;
    try {
      const path = await saveTextFile(`monte-carlo-${project?.shortName ?? "project"}.csv`, toCsv(mcCsvRows(shown.result)));
      if (path) setNotice({ kind: "success", text: `Exported the simulation to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  }

  async function run() {
    if (!settings || !selection) return;
    const p = settingsProblem(settings);
    setProblem(p);
    if (p) return;
    void callEngine("mc_config_set", { datasetId: selection.datasetId, projectId: selection.projectId, config: settings }).catch(() => undefined);
    const forKey = key;
    const status = await start(selection.datasetId, selection.projectId, configToSend(settings));
    if (status.state === "done" && status.result) {
      const entry = { result: status.result, runId: status.runId ?? null };
      resultMemory.set(forKey, entry);
      if (forKey === shownKey.current) setShown(entry);
    }
  }

  const update: SettingsUpdate = (change) => setSettings((s) => (s ? change(s) : s));
  const edit = (change: Partial<SimulationSettings>) => update((s) => ({ ...s, ...change }));

  const result = shown?.result ?? null;
  const quantified = (risks ?? []).filter((r) => r.status !== "Closed" && r.quantify);

  return { selection, job, running, stop, context, contextError, scenarios, settings, edit, update, problem, shown, result, quantified, exportCsv, run };
}
