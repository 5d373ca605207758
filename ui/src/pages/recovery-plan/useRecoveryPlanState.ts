// The recovery plan page's state: the planner's settings and the recovery options (the target emptied
// on a change of project and filled from the next context: its engine finish less two weeks), the run
// and its reply, and the plan picked from the ranking.
import { useEffect, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import { defaultCompressionSettings, defaultRecoveryOptions, defaultRecoveryTarget, recoveryConfig, recoveryCsv } from "../../shared/planner/compressionModel";
import type { CompressionSettings, RecoveryOptions } from "../../shared/planner/compressionModel";
import { usePlannerRun } from "../../shared/planner/usePlannerRun";

export function useRecoveryPlanState() {
  const { selection } = useSelection();
  const { context, error: contextError } = useScenarioContext();
  const [settings, setSettings] = useState<CompressionSettings>(defaultCompressionSettings);
  const [options, setOptions] = useState<RecoveryOptions>(defaultRecoveryOptions);
  const { reply, replyBase, error: runError, running, send, exportCsv } = usePlannerRun("recovery_run");
  const [picked, setPicked] = useState(0);
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  useEffect(() => setOptions((o) => ({ ...o, target: "" })), [key]);
  useEffect(() => {
    if (context) setOptions((o) => (o.target ? o : { ...o, target: defaultRecoveryTarget(context.baseFinish) }));
  }, [context]);

  const change = (c: Partial<CompressionSettings>) => setSettings((s) => ({ ...s, ...c }));
  const option = (c: Partial<RecoveryOptions>) => setOptions((o) => ({ ...o, ...c }));

  const generate = async () => {
    if (await send(recoveryConfig(settings, options), settings.scenarioId)) setPicked(0);
  };
  const exportPlans = () => {
    if (reply) void exportCsv("recovery", () => recoveryCsv(reply));
  };

  return {
    selection, context, contextError, settings, change, options, option, reply, replyBase, runError, running, generate,
    exportPlans, picked, setPicked, plan: reply?.strategies[picked] ?? null, currency: context?.costs.currency ?? null,
  };
}
