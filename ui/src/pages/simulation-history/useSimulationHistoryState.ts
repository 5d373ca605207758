// The Simulation History page's state: the run log, read when the page opens and after every validation,
// and the validation of the engine against P6's last calculation on the selected project.
import { useEffect, useState } from "react";
import { useSelection, useSession } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { ReconcileReply, RunRecord } from "./historyModel";

export function useSimulationHistoryState() {
  const { selection } = useSelection();
  const { datasets } = useSession();
  const [runs, setRuns] = useState<RunRecord[] | null>(null);
  const [validation, setValidation] = useState<ReconcileReply | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const loadRuns = () =>
    callEngine("list_runs", {}).then(
      (r) => setRuns(r as RunRecord[]),
      (e: unknown) => setError(`Error: ${rejectionText(e)}`),
    );
  useEffect(() => void loadRuns(), []);

  const validate = async () => {
    if (!selection) return;
    setBusy(true);
    setError(null);
    try {
      const reply = (await callEngine("cpm_reconcile", { datasetId: selection.datasetId, projectId: selection.projectId })) as ReconcileReply;
      setValidation(reply);
      await loadRuns();
    } catch (e) {
      setError(`Error: ${rejectionText(e)}`);
    } finally {
      setBusy(false);
    }
  };

  return { selection, datasets, runs, validation, busy, error, validate };
}
