// The Scenario Manager's state: the project's saved scenarios, the ticked ones and their comparison, the
// version history shown, the rename in progress and the delete awaiting confirmation, with the operations
// that change them, the links that open a scenario, and the comparison's CSV. An operation that fails
// shows an error notice; a comparison's failure stays on the page. Each panel takes its own slice: the
// list, the version history and the comparison.
import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { useModuleLink } from "../../state/useModuleLink";
import { scenarioPageFor } from "../../shared/scenario/scenarioModel";
import { useActions, useSelection } from "../../state/AppContext";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useCsvExport } from "../../components";
import { useScenarioList } from "../../shared/scenario/scenarioHooks";
import type { SavedScenario, SavedScenarioRow, ScenarioCompareReply } from "../../engine/scenarioTypes";
import { comparisonCsvRows, scenarioComparisonLink } from "./scenarioManagerModel";

export interface Renaming {
  id: number;
  name: string;
  description: string;
}

export function useScenarioManagerState() {
  const { selection, project } = useSelection();
  const { setNotice } = useActions();
  const { list, error, reload } = useScenarioList();
  const saveCsv = useCsvExport();
  const navigate = useNavigate();
  const link = useModuleLink();
  const [ticked, setTicked] = useState<Set<number>>(new Set());
  const [comparison, setComparison] = useState<ScenarioCompareReply | null>(null);
  const [compareError, setCompareError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [history, setHistory] = useState<SavedScenario | null>(null);
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [confirming, setConfirming] = useState<number | null>(null);

  const act = async (run: () => Promise<unknown>, notice: string, after?: () => void) => {
    try {
      await run();
      setNotice({ kind: "success", text: notice });
      reload();
      after?.();
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const toggle = (id: number) =>
    setTicked((t) => {
      const n = new Set(t);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });

  const rename = async () => {
    if (!renaming) return;
    await act(async () => {
      const s = await callEngine("scenario_get", { id: renaming.id });
      await callEngine("scenario_save", {
        id: s.id,
        datasetId: s.datasetId,
        projectId: s.projectId,
        kind: s.kind,
        name: renaming.name,
        description: renaming.description,
        edits: s.payload?.edits ?? [],
        events: s.payload?.events ?? [],
      });
    }, "Scenario renamed.", () => setRenaming(null));
  };

  const openHistory = async (id: number) => {
    try {
      setHistory(await callEngine("scenario_get", { id }));
    } catch (e) {
      setNotice({ kind: "error", text: rejectionText(e) });
    }
  };

  const compare = async () => {
    if (!selection) return;
    setBusy(true);
    try {
      setComparison(await callEngine("scenario_compare", { datasetId: selection.datasetId, projectId: selection.projectId, ids: [...ticked] }));
      setCompareError(null);
      reload();
    } catch (e) {
      setCompareError(rejectionText(e));
    }
    setBusy(false);
  };

  const duplicate = (id: number) => act(() => callEngine("scenario_duplicate", { id }), "Scenario duplicated.");
  const remove = (id: number) => act(() => callEngine("scenario_delete", { id }), "Scenario deleted.", () => setConfirming(null));
  const restore = (id: number, version: number) =>
    act(() => callEngine("scenario_restore", { id, version }), `Restored version ${version} as a new version.`, () => void openHistory(id));

  const exportComparison = () => {
    if (comparison) void saveCsv("scenario-comparison.csv", () => comparisonCsvRows(comparison));
  };

  const open = (sc: SavedScenarioRow) => navigate(link(scenarioPageFor(sc.kind), { params: { scenario: sc.id } }));
  const openComparison = (sc: SavedScenarioRow) => navigate(link("schedule-comparison", scenarioComparisonLink(sc)));

  return {
    selection,
    project,
    error,
    list: { list, ticked, toggle, busy, compare, renaming, setRenaming, rename, confirming, setConfirming, duplicate, remove, openHistory, open, openComparison },
    history: { history, close: () => setHistory(null), restore },
    comparison: { comparison, compareError, exportComparison },
  };
}

export type ScenarioManagerState = ReturnType<typeof useScenarioManagerState>;
