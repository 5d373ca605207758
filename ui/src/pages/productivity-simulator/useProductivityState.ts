// The Productivity Simulator's state: the factors of the selected project (kept while the program
// runs), the run 300 ms after the last change (only the newest reply applies), the base scenario, the
// observed productivity of completed work, and the operations on the factors and the CSV export.
import { useEffect, useRef, useState } from "react";
import { useSelection } from "../../state/AppContext";
import { useCsvExport } from "../../components";
import { callEngine, rejectionText } from "../../engine/bridge";
import { useScenarioContext } from "../../shared/scenario/scenarioHooks";
import { allValid, factorFromInsight, newFactor, productivityCsv, remainingDays } from "./productivityModel";
import type { InsightRow, ProductivityFactor, ProductivityReply } from "./productivityModel";

// The factors of each project, for as long as the program runs.
const memory = new Map<string, ProductivityFactor[]>();

export function useProductivityState() {
  const { selection, project } = useSelection();
  const { context, error: contextError } = useScenarioContext();
  const key = selection ? `${selection.datasetId}:${selection.projectId}` : "";
  const [factors, setFactorsState] = useState<ProductivityFactor[]>(() => memory.get(key) ?? []);
  const [reply, setReply] = useState<ProductivityReply | null>(null);
  // The base scenario the shown reply was made on: its edits are saved on top of that one.
  const [replyBase, setReplyBase] = useState<number | null>(null);
  const [insights, setInsights] = useState<InsightRow[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const [baseScenario, setBaseScenario] = useState<number | null>(null);
  const latest = useRef(0);
  const saveCsv = useCsvExport();

  const setFactors = (next: ProductivityFactor[]) => {
    memory.set(key, next);
    setFactorsState(next);
  };
  useEffect(() => {
    setFactorsState(memory.get(key) ?? []);
    setReply(null);
    setInsights(null);
    setBaseScenario(null);
    if (!selection) return;
    // The insights of a project left before they came are dropped.
    let live = true;
    callEngine("productivity_insights", { datasetId: selection.datasetId, projectId: selection.projectId }).then(
      (rows) => live && setInsights(rows),
      () => live && setInsights([]),
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  // The run, 300 ms after the last change; only the newest request's reply is applied.
  const factorsKey = JSON.stringify(factors);
  const ready = !!selection && !!context && allValid(factors);
  useEffect(() => {
    const request = ++latest.current;
    if (!ready || !selection) return;
    const timer = setTimeout(() => {
      setRunning(true);
      callEngine("productivity_run", {
        datasetId: selection.datasetId,
        projectId: selection.projectId,
        config: { factors: JSON.parse(factorsKey) as ProductivityFactor[], scenarioId: baseScenario },
      }).then(
        (r) => {
          if (request !== latest.current) return;
          setReply(r);
          setReplyBase(baseScenario);
          setError(null);
          setRunning(false);
        },
        (e: unknown) => {
          if (request !== latest.current) return;
          setError(rejectionText(e));
          setRunning(false);
        },
      );
    }, 300);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [factorsKey, key, ready, baseScenario]);
  useEffect(() => () => void ++latest.current, []);

  const update = (id: string, change: Partial<ProductivityFactor>) => setFactors(factors.map((f) => (f.id === id ? { ...f, ...change } : f)));

  const exportCsv = () => {
    if (reply) void saveCsv(`productivity-${project?.shortName ?? "project"}.csv`, () => productivityCsv(reply));
  };
  const days = reply ? remainingDays(reply) : null;
  const costChange = reply ? reply.labourCostAfter - reply.labourCostBefore : 0;

  const addFactor = () => setFactors([...factors, newFactor()]);
  const removeFactor = (id: string) => setFactors(factors.filter((x) => x.id !== id));
  /** A factor at the rate completed work of this group achieved. */
  const applyInsight = (row: InsightRow) => setFactors([...factors, factorFromInsight(row)]);

  return {
    selection,
    context,
    contextError,
    factors,
    reply,
    replyBase,
    insights,
    error,
    running,
    baseScenario,
    setBaseScenario,
    update,
    addFactor,
    removeFactor,
    applyInsight,
    exportCsv,
    days,
    costChange,
  };
}
