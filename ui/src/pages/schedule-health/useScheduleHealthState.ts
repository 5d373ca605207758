// The schedule health page's state: the report of the selected project (only the newest reply counts),
// the thresholds being edited, the check drilled into with its filter, and the export and the saving
// of the thresholds as defaults.
import { useCallback, useEffect, useRef, useState } from "react";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useCsvExport } from "../../components";
import { criticalPathTestCard, drillRows, firstFailedCheck, healthCsvRows } from "./healthModel";
import type { HealthReport, Thresholds } from "./healthModel";

export function useScheduleHealthState() {
  const { selection, project } = useSelection();
  const { saveSettings, setNotice } = useActions();
  const saveCsv = useCsvExport();
  const [report, setReport] = useState<HealthReport | null>(null);
  const [working, setWorking] = useState<Thresholds | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [filter, setFilter] = useState("");
  const latest = useRef(0);
  const selectedRef = useRef<string | null>(null);
  selectedRef.current = selected;

  const run = useCallback(
    (thresholds: Thresholds | null) => {
      if (!selection) return;
      const request = ++latest.current;
      setError(null);
      setBusy(true);
      callEngine("schedule_health", { datasetId: selection.datasetId, projectId: selection.projectId, thresholds }).then(
        (r) => {
          if (request !== latest.current) return;
          setReport(r);
          setWorking(r.thresholds);
          if (selectedRef.current === null) setSelected(firstFailedCheck(r));
          setBusy(false);
        },
        (e: unknown) => {
          if (request !== latest.current) return;
          setError(rejectionText(e));
          setBusy(false);
        },
      );
    },
    [selection],
  );

  // A change of selection drops the reply and the selected check, then runs with the saved thresholds.
  useEffect(() => {
    setReport(null);
    setSelected(null);
    selectedRef.current = null;
    setWorking(null);
    run(null);
  }, [run]);
  useEffect(() => () => void ++latest.current, []);

  async function exportCsv() {
    if (!report) return;
    const shortName = project?.shortName ?? "project";
    await saveCsv(
      `${shortName}-schedule-health.csv`,
      () => healthCsvRows(report, { shortName, name: project?.name ?? "" }),
      (path) => `Exported schedule health report to ${path}`,
    );
  }

  async function saveDefaults() {
    if (!working) return;
    const saved = await saveSettings({ health: working });
    if (saved) setNotice({ kind: "success", text: "Thresholds saved as your defaults." });
    run(working);
  }

  const check = report?.checks.find((c) => c.id === selected) ?? null;
  const rows = report && check ? drillRows(report, check, filter) : [];
  const cpt = criticalPathTestCard(report?.criticalPathTest ?? null);
  const flaggedCount = report ? Object.keys(report.activities).length : 0;

  return {
    selection, project, report, working, setWorking, selected, setSelected, editorOpen, setEditorOpen, busy, error,
    filter, setFilter, run, exportCsv, saveDefaults, check, rows, cpt, flaggedCount,
  };
}
