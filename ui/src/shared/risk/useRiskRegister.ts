// The project's risk register, read again whenever the selection changes or a reload is asked for. Only
// the answer to the latest request is taken, so a slow answer for the project left behind is dropped.
import { useCallback, useEffect, useRef, useState } from "react";
import { callEngine, rejectionText } from "../../engine/bridge";
import type { Risk } from "./riskModel";

export function useRiskRegister(datasetId: number | null, projectId: number | null) {
  const [risks, setRisks] = useState<Risk[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const reload = useCallback(() => {
    const request = ++latest.current;
    if (datasetId === null || projectId === null) return;
    callEngine("risk_list", { datasetId, projectId }).then(
      (r) => {
        if (request !== latest.current) return;
        setRisks(r as Risk[]);
        setError(null);
      },
      (e: unknown) => request === latest.current && setError(rejectionText(e)),
    );
  }, [datasetId, projectId]);
  useEffect(() => {
    setRisks(null);
    setError(null);
    reload();
  }, [reload]);
  return { risks, error, reload };
}
