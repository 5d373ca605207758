// The Cost Risk page's state: the project's simulation settings with their cost part, the target finish,
// one run of the integrated simulation (remembered per project while the program runs), the tab shown and
// the CSV of the cost figures.
import { useEffect, useRef, useState } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { saveTextFile, toCsv } from "../../components";
import { useSimulationJob } from "../../shared/simulation/useSimulationJob";
import { mergeSettings } from "../../shared/simulation/mcModel";
import type { McResult, SimulationSettings } from "../../shared/simulation/mcModel";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import { costConfigToSend, costCsvRows, labourRulesToAll, mergeCostSettings, savedConfig } from "./costRiskModel";
import type { CostRule, CostSettings, CostStats } from "./costRiskModel";

export type Tab = "curve" | "joint" | "breakdown";
const memory = new Map<string, McResult>();

export function useCostRiskState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { job, running, start, stop } = useSimulationJob();
  const { context } = useScenarioContext();
  const [settings, setSettings] = useState<SimulationSettings | null>(null);
  const [cost, setCost] = useState<CostSettings | null>(null);
  // set when the loaded settings held no cost part: labour rules may then still turn into "all" rules
  const [labourCheck, setLabourCheck] = useState(false);
  const [target, setTarget] = useState("");
  const [result, setResult] = useState<McResult | null>(null);
  const [tab, setTab] = useState<Tab>("curve");
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  // The project shown now: a run that ends after the user moved to another project is only remembered.
  const shownKey = useRef(key);
  shownKey.current = key;
  const costs = context?.costs ?? null;

  useEffect(() => {
    if (!selection) return;
    let current = true;
    setSettings(null);
    setResult(memory.get(`${selection.datasetId}:${selection.projectId}`) ?? null);
    const take = (saved: unknown) => {
      if (!current) return;
      const s = mergeSettings(saved);
      setSettings(s);
      setCost(mergeCostSettings(s.cost));
      setLabourCheck(s.cost === undefined || s.cost === null);
      setTarget(typeof s.target === "string" ? s.target : "");
    };
    callEngine("mc_config_get", { datasetId: selection.datasetId, projectId: selection.projectId }).then(take, () => take(null));
    return () => {
      current = false;
    };
  }, [selection]);

  // Once per loaded settings: a project with no labour cost starts from "all" rules instead of labour rules.
  useEffect(() => {
    if (!labourCheck || !cost || !costs) return;
    const changed = labourRulesToAll(cost, costs);
    if (changed) setCost(changed);
    setLabourCheck(false);
  }, [labourCheck, cost, costs]);

  const run = async () => {
    if (!selection || !settings || !cost) return;
    void callEngine("mc_config_set", { datasetId: selection.datasetId, projectId: selection.projectId, config: savedConfig(settings, cost, target) }).catch(() => undefined);
    const forKey = key;
    const status = await start(selection.datasetId, selection.projectId, costConfigToSend(settings, cost, target));
    if (status.state === "done" && status.result) {
      memory.set(forKey, status.result);
      if (forKey === shownKey.current) setResult(status.result);
    }
  };

  const c = result?.cost as CostStats | null | undefined;
  const exportCsv = async () => {
    if (!c) return;
    try {
      const path = await saveTextFile(`cost-risk-${project?.shortName ?? "project"}.csv`, toCsv(costCsvRows(c)));
      if (path) setNotice({ kind: "success", text: `Exported the cost risk analysis to ${path}` });
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const editCost = (change: Partial<CostSettings>) => setCost((x) => (x ? { ...x, ...change } : x));
  const editRule = (i: number, change: Partial<CostRule>) =>
    setCost((x) => (x ? { ...x, rules: x.rules.map((r, j) => (j === i ? { ...r, ...change } : r)) } : x));

  return { selection, job, running, stop, settings, cost, target, setTarget, result, c, tab, setTab, costs, run, exportCsv, editCost, editRule };
}
