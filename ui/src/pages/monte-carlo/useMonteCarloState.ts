// The Monte Carlo page's state: the project's simulation settings (read when the project is shown,
// stored with each run), the quick estimate, the running job and the result shown, which outlives the
// page for as long as the program runs.
import { useEffect, useRef, useState } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { saveTextFile, toCsv } from "../../components";
import { useScenarioContext, useScenarioList } from "../../shared/scenario/scenarioHooks";
import { useRiskRegister } from "../../shared/risk/useRiskRegister";
import { useSimulationJob } from "../../shared/simulation/useSimulationJob";
import { configToSend, mergeSettings } from "../../shared/simulation/mcModel";
import { addEstimate, estimableActivities, mcCsvRows, settingsProblem, toggleRiskId } from "./monteCarloModel";
import type { Estimate, McResult, SimulationSettings, UncertaintyRule } from "../../shared/simulation/mcModel";

// The last finished result per "{datasetId}:{projectId}", for as long as the program runs.
const resultMemory = new Map<string, { result: McResult; runId: number | null }>();

export function useMonteCarloState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { job, running, start, stop } = useSimulationJob();
  const { context, error: contextError } = useScenarioContext();
  const { list: scenarios } = useScenarioList();
  const { risks } = useRiskRegister(selection?.datasetId ?? null, selection?.projectId ?? null);
  const [estimateInput, setEstimateInput] = useState("");
  const [estimateMessage, setEstimateMessage] = useState<string | null>(null);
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

  function addEstimateFromInput() {
    if (!settings || !context) return;
    const added = addEstimate(settings, estimateInput, context.activities);
    setEstimateMessage(added.message ?? null);
    if (added.settings) {
      setSettings(added.settings);
      setEstimateInput("");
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

  const edit = (change: Partial<SimulationSettings>) => setSettings((s) => (s ? { ...s, ...change } : s));
  const editRule = (i: number, change: Partial<UncertaintyRule>) =>
    setSettings((s) => (s ? { ...s, rules: s.rules.map((r, j) => (j === i ? { ...r, ...change } : r)) } : s));
  const removeRule = (i: number) => setSettings((s) => (s ? { ...s, rules: s.rules.filter((_, j) => j !== i) } : s));
  const editEstimate = (i: number, change: Partial<Estimate>) =>
    setSettings((s) => (s ? { ...s, estimates: s.estimates.map((x, j) => (j === i ? { ...x, ...change } : x)) } : s));
  const removeEstimate = (i: number) => setSettings((s) => (s ? { ...s, estimates: s.estimates.filter((_, j) => j !== i) } : s));

  const result = shown?.result ?? null;
  const quantified = (risks ?? []).filter((r) => r.status !== "Closed" && r.quantify);
  const quantifiedIds = quantified.map((q) => q.id!);
  const toggleRisk = (id: number) => setSettings((s) => (s ? { ...s, riskIds: toggleRiskId(s.riskIds, id, quantifiedIds) } : s));
  const estimable = context ? estimableActivities(context.activities) : [];

  return {
    selection, job, running, stop, context, contextError, scenarios, estimateInput, setEstimateInput,
    estimateMessage, settings, problem, shown, exportCsv, addEstimateFromInput, run, edit, editRule, removeRule,
    editEstimate, removeEstimate, result, quantified, toggleRisk, estimable,
  };
}
