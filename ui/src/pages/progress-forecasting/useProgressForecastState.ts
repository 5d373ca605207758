// The Progress and Forecasting page's state: the versions of the project, the baseline measured against
// (the default one once the versions are listed), the forecast for that pair (only the newest answer
// counts) and its CSV.
import { useEffect, useRef, useState } from "react";
import { useApp, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useCsvExport } from "../../components";
import { useVersions } from "../../shared/versions/useVersions";
import { defaultCompareRef } from "../../shared/versions/versions";
import { progressCsvRows } from "./progressModel";
import type { ProgressReply } from "./progressModel";

export function useProgressForecastState() {
  const { selection, project } = useSelection();
  const { compareRef, setCompareRef } = useApp();
  const saveCsv = useCsvExport();
  const versions = useVersions();
  const [reply, setReply] = useState<ProgressReply | null>(null);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);

  // With the versions loaded and no reference chosen, the default baseline is taken.
  useEffect(() => {
    if (versions.list && !compareRef) {
      const d = defaultCompareRef(versions.list);
      if (d) setCompareRef(d);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [versions.list]);

  useEffect(() => {
    const request = ++latest.current;
    setReply(null);
    setError(null);
    if (!selection || !compareRef) return;
    callEngine("progress_forecast", { datasetId: selection.datasetId, projectId: selection.projectId, baselineRef: compareRef }).then(
      (r) => {
        if (request === latest.current) setReply(r);
      },
      (e: unknown) => {
        if (request === latest.current) setError(rejectionText(e));
      },
    );
  }, [selection, compareRef]);
  useEffect(() => () => void ++latest.current, []);

  const exportCsv = async () => {
    if (reply && project) await saveCsv(`progress-${project.shortName}.csv`, () => progressCsvRows(reply), (saved) => `Exported the progress forecast to ${saved}`);
  };

  return { selection, project, compareRef, setCompareRef, versions, reply, error, exportCsv };
}
