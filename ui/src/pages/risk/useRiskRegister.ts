// The project's risk register, read again whenever the selection changes or a reload is asked for.
import { useCallback, useEffect, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { Risk } from "./riskModel";

export function useRiskRegister(datasetId: number | null, projectId: number | null) {
  const [risks, setRisks] = useState<Risk[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const reload = useCallback(() => {
    if (datasetId === null || projectId === null) return;
    callEngine("risk_list", { datasetId, projectId }).then(
      (r) => {
        setRisks(r as Risk[]);
        setError(null);
      },
      (e: unknown) => setError(rejectionText(e)),
    );
  }, [datasetId, projectId]);
  useEffect(() => {
    setRisks(null);
    reload();
  }, [reload]);
  return { risks, error, reload };
}
